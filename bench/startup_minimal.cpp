// The yardstick of start_up_bench: the least a Qt Widgets program does to show one window
// (the app's size, offscreen), reporting its milestones the way `torvask --self-test` does:
// main, the application object, the window shown, and its first frame, on the system's
// monotonic clock in nanoseconds, with the shared libraries mapped at the first frame.
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {
qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int mappedLibraries() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0) continue;
        const QByteArray path = line.mid(slash);
        if (path.endsWith(".so") || path.contains(".so.")) paths.insert(path);
    }
    return int(paths.size());
}

qint64 mainNs = 0, applicationNs = 0, shownNs = 0;

class FirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const qint64 frame = monotonicNs();
            watched->removeEventFilter(this);
            std::printf("start-up main=%lld application=%lld launched=%lld frame=%lld libraries=%d\n",
                        (long long)mainNs, (long long)applicationNs, (long long)shownNs, (long long)frame,
                        mappedLibraries());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    mainNs = monotonicNs();
    QApplication app(argc, argv);
    applicationNs = monotonicNs();
    QWidget window;
    window.resize(320, 568);
    window.installEventFilter(new FirstFrame(&app));
    window.show();
    shownNs = monotonicNs();
    return app.exec();
}
