// Start-up with and without a web page: starts the app offscreen, and either quits once its
// first frame is drawn, or (with --web) first opens the about page, a web page, and quits
// once the page has loaded. Timing the whole process both ways shows what the first web
// page costs and that start-up itself does not pay for the browser engine.
//
//   TORVASK_HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen build/bench/web_start_bench [--web]
//
// As root the engine needs QTWEBENGINE_DISABLE_SANDBOX=1. Prints the milliseconds from
// main() to the end point and whether the engine was loaded.
#include "AppDelegate.h"
#include "Application.h"
#include "ResourcePageViewController.h"
#include "Storyboard.h"
#include "UserDefaults.h"
#include "WebView.h"
#include "Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {
QElapsedTimer sinceMain;

void finish(int status, const char* what) {
    std::printf("%s after %.1f ms; engine loaded: %s\n", what, double(sinceMain.nsecsElapsed()) / 1e6,
                WebView::engineLoaded() ? "yes" : "no");
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, [status] { qApp->exit(status); });
}

class FirstFrame : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            finish(0, "first frame");
        }
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    sinceMain.start();
    QApplication qt(argc, argv);
    const bool web = QCoreApplication::arguments().contains(QStringLiteral("--web"));
    // A returning user: the first-start guide does not cover the app.
    UserDefaults::standard().setBool(true, "firstLogin");

    auto delegate = std::make_shared<AppDelegate>();
    if (!web) Window::shared()->installEventFilter(new FirstFrame(qApp));
    Application::shared()->launch(delegate);
    QTimer::singleShot(60000, qApp, [] { finish(1, "gave up"); });

    std::shared_ptr<ResourcePageViewController> about;
    if (web) {
        about = std::dynamic_pointer_cast<ResourcePageViewController>(
            Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("aboutTorvaskVC"));
        if (!about || !delegate->navOne) return 2;
        delegate->navOne->pushViewController(about, false);
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [about, poll] {
            if (about->webView && about->webView->finishedLoads() > 0) {
                poll->stop();
                finish(about->webView->lastLoadSucceeded() ? 0 : 1, "web page loaded");
            }
        });
        poll->start(1);
    }
    const int status = qt.exec();
    Application::reset();
    return status;
}
