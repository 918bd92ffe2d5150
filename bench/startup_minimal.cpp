// The yardstick of startup_bench: the least a Qt Widgets program does to show one window
// (the app's size, offscreen), reporting its milestones the way `torvask --self-test` does:
// main, the application object, the window shown, and its first frame, on the system's
// monotonic clock in nanoseconds, with the shared libraries mapped at the first frame.
#include "StartupProbe.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {
using StartupProbe::mappedLibraries;
using StartupProbe::monotonicNs;

qint64 mainNs = 0, applicationNs = 0, shownNs = 0;
} // namespace

int main(int argc, char** argv) {
    mainNs = monotonicNs();
    QApplication app(argc, argv);
    applicationNs = monotonicNs();
    QWidget window;
    window.resize(320, 568);
    new StartupProbe::FirstFrame(&window, [](qint64 frame) {
        std::printf("start-up main=%lld application=%lld launched=%lld frame=%lld libraries=%d\n",
                    (long long)mainNs, (long long)applicationNs, (long long)shownNs, (long long)frame,
                    mappedLibraries());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    });
    window.show();
    shownNs = monotonicNs();
    return app.exec();
}
