// The yardstick of startup_bench: the least a Qt Widgets program does to show one window
// (the app's size), reporting its milestones the way `torvask --self-test` does:
// main, the application object, the window shown, and its first frame, on the system's
// monotonic clock in nanoseconds, with the shared libraries mapped and the resident size at
// the first frame.
//
// With `--label`, the window also shows one line of text in the app's font, the home
// screen's query hint: what the first text of any screen costs (the system's font
// configuration read, a font matched and loaded, glyphs shaped and drawn), which the bare
// window never pays.
#include "StartupProbe.h"

#include <QApplication>
#include <QLabel>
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
    if (QCoreApplication::arguments().contains(QStringLiteral("--label"))) {
        // The app's font as it sets it up: the family, a pixel size, drawn unhinted.
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(15);
        font.setHintingPreference(QFont::PreferNoHinting);
        auto* label = new QLabel(QStringLiteral("请输入运单号"), &window);
        label->setFont(font);
        label->move(40, 30);
    }
    new StartupProbe::FirstFrame(&window, [](qint64 frame) {
        std::printf("start-up main=%lld application=%lld launched=%lld frame=%lld libraries=%d rss=%ld\n",
                    (long long)mainNs, (long long)applicationNs, (long long)shownNs, (long long)frame,
                    mappedLibraries(), StartupProbe::residentKb());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    });
    window.show();
    shownNs = monotonicNs();
    return app.exec();
}
