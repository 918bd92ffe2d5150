// A launch of the app in which a thread beside main, like the start-up warm-up's, makes
// its Qt calls before main makes any and is still running while the application object is
// made (Qt forgets a first thread that has ended, which is what made this a race). At the
// first frame it checks that Qt's main thread is the thread that ran main, and that
// input sent to the window through the platform reaches its widgets. Exits 0 when both
// hold; 3, with the reason on stderr, when not.
#include "AppDelegate.h"
#include "Application.h"
#include "Storyboard.h"
#include "Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <dlfcn.h>
#include <pthread.h>

namespace {
pthread_t mainThread;
std::atomic<bool> wrongThreadWarned{false};
QtMessageHandler previous = nullptr;

// The thread beside main: reads the storyboard as the warm-up does, then waits to be let go.
struct Beside {
    std::mutex lock;
    std::condition_variable changed;
    bool touched = false, release = false;
    std::thread thread;
};
Beside beside;

void letBesideGo() {
    {
        std::lock_guard guard(beside.lock);
        beside.release = true;
    }
    beside.changed.notify_all();
    if (beside.thread.joinable()) beside.thread.join();
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("not created in the main() thread"))) wrongThreadWarned = true;
    if (previous) previous(type, context, message);
}

// Qt's own record of its main thread; not public API, so it is looked up by name.
QThread* qtMainThread() {
    using Fn = QThread* (*)();
    auto fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "_ZN23QCoreApplicationPrivate10mainThreadEv"));
    return fn ? fn() : nullptr;
}

class MouseCounter : public QObject {
public:
    int releases = 0;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) ++releases;
        return false;
    }
};

class ProbeDelegate : public AppDelegate {
public:
    void applicationDidDrawFirstFrame(Application* application) override {
        AppDelegate::applicationDidDrawFirstFrame(application);
        letBesideGo();
        QStringList faults;
        if (!pthread_equal(pthread_self(), mainThread)) faults << "the first frame was not handled on main's thread";
        if (QThread* qtMain = qtMainThread(); qtMain && qtMain != QThread::currentThread())
            faults << "Qt's main thread is not the thread that ran main";
        if (wrongThreadWarned) faults << "Qt warned that the application object is not on its main thread";
        // A click as the window system delivers it: through the window, not to a widget directly.
        auto* counter = new MouseCounter;
        qApp->installEventFilter(counter);
        QTest::mouseClick(Window::shared()->windowHandle(), Qt::LeftButton, {}, QPoint(160, 300));
        QCoreApplication::processEvents();
        if (counter->releases == 0) faults << "a click on the window reached no widget";
        qApp->removeEventFilter(counter);
        delete counter;
        for (const QString& f : faults) std::fprintf(stderr, "fault: %s\n", qPrintable(f));
        const int status = faults.isEmpty() ? 0 : 3;
        QTimer::singleShot(0, qApp, [status] { qApp->exit(status); });
    }
};
} // namespace

int main(int argc, char** argv) {
    mainThread = pthread_self();
    previous = qInstallMessageHandler(handler);
    beside.thread = std::thread([] {
        Storyboard::storyboardWithName(QStringLiteral("Main"));
        std::unique_lock guard(beside.lock);
        beside.touched = true;
        beside.changed.notify_all();
        beside.changed.wait(guard, [] { return beside.release; });
    });
    {
        std::unique_lock guard(beside.lock);
        beside.changed.wait(guard, [] { return beside.touched; });
    }
    const int status = Application::main(argc, argv, [] { return std::make_shared<ProbeDelegate>(); });
    letBesideGo();
    return status;
}
