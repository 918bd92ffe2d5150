#include "StartupProbe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
class PaintedChild : public QWidget {
public:
    using QWidget::QWidget;
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override { painted = true; }
};
} // namespace

// The first frame counts as drawn only once the window's children have painted too: the
// window hears of its paint first, so a frame reported from there would leave out all that
// the children draw (the home screen's pictures and text).
TEST(StartupProbe, TheFirstFrameIncludesTheChildren) {
    QWidget window;
    window.resize(320, 200);
    auto* child = new PaintedChild(&window);
    child->setGeometry(10, 10, 100, 50);
    bool done = false, childPaintedFirst = false;
    new StartupProbe::FirstFrame(&window, [&](qint64 when) {
        done = true;
        childPaintedFirst = child->painted;
        EXPECT_GT(when, 0);
    });
    window.show();
    const QDeadlineTimer bound(10000);
    while (!done && !bound.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(done);
    EXPECT_TRUE(childPaintedFirst);
}
