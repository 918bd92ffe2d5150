// What a web page costs, and what comes back after it. Starts the app and either quits once
// its first frame is drawn, or (with --web) first opens the about page, a web page, and quits
// once the page has loaded; timing the whole process both ways shows what the first page
// costs and that start-up itself does not pay for the browser engine.
//
// With --memory it opens the about page once the home screen has settled, goes back once the
// page has loaded, and prints the resident size before the page, with it, and 10 s after
// leaving it: the app's own process (with its anonymous and file-backed parts), the engine's
// helper processes, and the proportional size of all of them (pages they share counted once).
//
//   TORVASK_HOME=$(mktemp -d) QT_QPA_PLATFORM=offscreen build-rel/bench/web_start_bench [--web|--memory]
//
// Prints the milliseconds from main() to the end point and whether the engine was loaded.
#include "AppDelegate.h"
#include "Application.h"
#include "ResourcePageViewController.h"
#include "Storyboard.h"
#include "UserDefaults.h"
#include "WebView.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <unistd.h>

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

// A field of /proc/<pid>/<file> in kilobytes, 0 when the process or field is not there.
long statusKb(const QString& pid, const QByteArray& field, const char* file = "status") {
    QFile status("/proc/" + pid + "/" + file);
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ":")) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

QString parentOf(const QString& pid) {
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) return {};
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? QString::fromLatin1(fields.at(1)) : QString();
}

// Every process below this one (the engine's zygotes and the renderers they fork).
QStringList helpers() {
    const QString self = QString::number(getpid());
    QStringList out;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (QString p = parentOf(pid); !p.isEmpty() && p != "0" && p != "1"; p = parentOf(p))
            if (p == self) {
                out << pid;
                break;
            }
    }
    return out;
}

void sample(const char* when) {
    const QString self = QString::number(getpid());
    long helperKb = 0, pssKb = statusKb(self, "Pss", "smaps_rollup");
    const QStringList others = helpers();
    for (const QString& pid : others) {
        helperKb += statusKb(pid, "VmRSS");
        pssKb += statusKb(pid, "Pss", "smaps_rollup");
    }
    std::printf("%-24s app %6.1f MiB (anonymous %5.1f, files %5.1f); engine helpers: %d, %6.1f MiB; "
                "all, proportional: %6.1f MiB\n",
                when, statusKb(self, "VmRSS") / 1024.0, statusKb(self, "RssAnon") / 1024.0,
                statusKb(self, "RssFile") / 1024.0, int(others.size()), helperKb / 1024.0, pssKb / 1024.0);
    std::fflush(stdout);
}

// Runs `step` after `ms` milliseconds of the event loop.
void after(int ms, std::function<void()> step) { QTimer::singleShot(ms, qApp, std::move(step)); }

} // namespace

int main(int argc, char** argv) {
    sinceMain.start();
    QApplication qt(argc, argv);
    const bool web = QCoreApplication::arguments().contains(QStringLiteral("--web"));
    const bool memory = QCoreApplication::arguments().contains(QStringLiteral("--memory"));
    // A returning user: the first-start guide does not cover the app.
    UserDefaults::standard().setBool(true, "firstLogin");

    auto delegate = std::make_shared<AppDelegate>();
    if (!web && !memory) Window::shared()->installEventFilter(new FirstFrame(qApp));
    Application::shared()->launch(delegate);
    QTimer::singleShot(90000, qApp, [] { finish(1, "gave up"); });

    std::shared_ptr<ResourcePageViewController> about;
    auto openAbout = [&] {
        about = std::dynamic_pointer_cast<ResourcePageViewController>(
            Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("aboutTorvaskVC"));
        if (!about || !delegate->navOne) return false;
        delegate->navOne->pushViewController(about, false);
        return true;
    };
    // Calls `then` once the about page has loaded.
    auto whenLoaded = [&about](std::function<void()> then) {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [&about, poll, then] {
            if (about->webView && about->webView->finishedLoads() > 0) {
                poll->stop();
                poll->deleteLater();
                then();
            }
        });
        poll->start(1);
    };
    if (web) {
        if (!openAbout()) return 2;
        whenLoaded([&about] { finish(about->webView->lastLoadSucceeded() ? 0 : 1, "web page loaded"); });
    }
    if (memory) {
        after(2000, [&] {
            sample("home screen, settled");
            if (!openAbout()) {
                finish(2, "no about page");
                return;
            }
            whenLoaded([&] {
                after(1000, [&] {
                    sample("about page shown");
                    delegate->navOne->popViewControllerAnimated(false);
                    about.reset();
                    after(1000, [] { sample("1 s after leaving it"); });
                    after(10000, [] {
                        sample("10 s after leaving it");
                        finish(0, "measured");
                    });
                });
            });
        });
    }
    const int status = qt.exec();
    Application::reset();
    return status;
}
