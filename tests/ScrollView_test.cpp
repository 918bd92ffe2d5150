#include "Button.h"
#include "ScrollView.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// Everything a scroll view tells its delegate, in order.
struct Recorder : ScrollViewDelegate {
    QStringList events;
    Point velocity;
    std::optional<double> moveTargetTo;
    void scrollViewDidScroll(ScrollView*) override {
        if (events.isEmpty() || events.last() != "scroll") events << "scroll";
    }
    void scrollViewWillBeginDragging(ScrollView*) override { events << "begin"; }
    void scrollViewWillEndDragging(ScrollView*, Point v, Point* target) override {
        events << "willEnd";
        velocity = v;
        if (moveTargetTo) target->x = *moveTargetTo;
    }
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override {
        events << (decelerate ? "endDrag+" : "endDrag");
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { events << "rest"; }
};

// A strip of five pages 320 wide, like the home carousel.
struct PagingFixture : ::testing::Test {
    View window{Rect{0, 0, 320, 568}};
    ScrollView* strip = new ScrollView(Rect{0, 0, 320, 100});
    Recorder recorder;
    void SetUp() override {
        strip->setContentSize({320 * 5, 100});
        strip->setPagingEnabled(true);
        strip->setBounces(false);
        strip->setDelegate(&recorder);
        window.addSubview(strip);
        window.show();
    }
};
} // namespace

TEST_F(PagingFixture, ADragEndsOnAWholePage) {
    struct Case {
        double startPage, fromX, toX, ms, restPage;
    };
    // Slow drags rest on the nearest page; a quick flick turns one page whatever the distance,
    // never more than one, and never past either end.
    const Case cases[] = {
        {0, 300, 100, 1000, 1}, // 200 of 320 points, slowly: over half a page
        {1, 300, 200, 1000, 1}, // 100 points, slowly: springs back
        {1, 300, 260, 20, 2},   // 40 points, quickly: the next page
        {2, 100, 160, 20, 1},   // quickly the other way
        {0, 20, 310, 20, 0},    // at the first page, pulled further
        {4, 300, 10, 20, 4},    // at the last page, pushed further
        {1, 310, 10, 5, 2},     // a long quick flick still turns only one page
    };
    for (const Case& c : cases) {
        strip->setContentOffset({c.startPage * 320, 0});
        recorder.events.clear();
        strip->simulateDrag({c.fromX, 50}, {c.toX, 50}, c.ms);
        EXPECT_EQ(strip->contentOffset(), (Point{c.restPage * 320, 0}))
            << "from page " << c.startPage << " dragging " << c.fromX << "->" << c.toX;
        EXPECT_FALSE(strip->isDragging());
    }
}

TEST_F(PagingFixture, TheDelegateHearsADragFromStartToRest) {
    strip->simulateDrag({300, 50}, {260, 50}, 20);
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll", "willEnd", "endDrag+", "scroll", "rest"}));
    EXPECT_GT(recorder.velocity.x, 1.5) << "points per millisecond, positive as the content moves left";
    EXPECT_EQ(recorder.velocity.y, 0);

    // A drag that ends exactly where it rests does not decelerate.
    recorder.events.clear();
    strip->simulateDrag({300, 50}, {300 - 320, 50}, 2000);
    EXPECT_EQ(strip->contentOffset(), (Point{640, 0}));
    EXPECT_EQ(recorder.events.mid(recorder.events.size() - 2), (QStringList{"willEnd", "endDrag"}));
}

TEST_F(PagingFixture, TheDelegateMayMoveWhereADragComesToRest) {
    strip->setPagingEnabled(false);
    recorder.moveTargetTo = 123;
    strip->simulateDrag({300, 50}, {250, 50}, 500);
    EXPECT_EQ(strip->contentOffset(), (Point{123, 0}));
    EXPECT_EQ(recorder.events.last(), "rest");
}

TEST_F(PagingFixture, TheWheelTurnsOnePagePerNotch) {
    strip->setContentOffset({320, 0});
    recorder.events.clear();
    const QPointF at(160, 50);
    QWheelEvent down(at, strip->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &down);
    EXPECT_EQ(strip->contentOffset(), (Point{640, 0}));
    EXPECT_EQ(recorder.events, (QStringList{"scroll", "rest"}));
}

TEST(ScrollView, TapsReachButtonsInsideButADragCancelsThem) {
    View window(Rect{0, 0, 320, 568});
    auto* form = new ScrollView(Rect{0, 0, 320, 200});
    form->setContentSize({320, 600});
    auto* button = new Button(Rect{20, 50, 280, 60});
    int taps = 0, downs = 0;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control*) { ++taps; });
    button->addTarget(ControlEvent::TouchDown, [&](Control*) { ++downs; });
    form->addSubview(button);
    window.addSubview(form);
    window.show();
    EXPECT_EQ(button->parentWidget(), form->contentContainer());

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);

    // A finger that lands on the button and moves scrolls the form instead.
    form->simulateDrag({100, 100}, {100, 20}, 1000);
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_GT(form->contentOffset().y, 80);
    EXPECT_EQ(button->mapTo(&window, QPoint(0, 0)).y(), 50 - int(std::lround(form->contentOffset().y)));

    // A move within a finger's slop is still a tap.
    form->setContentOffset({0, 0});
    form->simulateDrag({100, 100}, {104, 96}, 100);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(form->contentOffset(), (Point{0, 0}));
}

TEST(ScrollView, ContentBeyondTheContentSizeStaysVisibleAndOffsetsAreKeptAsSet) {
    ScrollView view(Rect{0, 0, 320, 200});
    auto* child = new View(Rect{0, 400, 320, 50});
    view.addSubview(child);
    // Screens set offsets beyond the content size (a form moved up for the keyboard).
    view.setContentOffset({0, 300});
    EXPECT_EQ(view.contentOffset(), (Point{0, 300}));
    const QRect shown = QRect(child->mapTo(&view, QPoint(0, 0)), child->size());
    EXPECT_EQ(shown, QRect(0, 100, 320, 50));
    EXPECT_TRUE(view.contentContainer()->geometry().contains(
        child->geometry().translated(view.contentContainer()->pos())));

    // scrollRectToVisible moves only as far as needed, within the content.
    view.setContentSize({320, 1000});
    view.setContentOffset({0, 0});
    view.scrollRectToVisible({0, 300, 320, 100}, true);
    EXPECT_EQ(view.contentOffset(), (Point{0, 200}));
    view.scrollRectToVisible({0, 950, 320, 100}, true);
    EXPECT_EQ(view.contentOffset(), (Point{0, 800}));
}

TEST(ScrollView, WidgetsMadeStraightIntoItScrollWithTheContent) {
    // Interface files make a scroll view's children with the scroll view as their parent.
    ScrollView view(Rect{0, 0, 320, 200});
    view.setContentSize({320, 400});
    auto* label = new View(Rect{10, 300, 100, 20}, &view);
    view.setContentOffset({0, 200});
    EXPECT_EQ(label->parentWidget(), view.contentContainer());
    EXPECT_EQ(label->frame(), (Rect{10, 300, 100, 20}));
    EXPECT_EQ(label->mapTo(&view, QPoint(0, 0)), QPoint(10, 100));
}

TEST(ScrollView, ContentThatShrinksTakesTheOffsetBackWithinIt) {
    ScrollView view(Rect{0, 0, 320, 200});
    Recorder recorder;
    view.setDelegate(&recorder);
    const struct {
        const char* why;
        Size before;
        Point offset;
        Size after;
        Point kept;
    } cases[] = {
        {"shorter, still longer than the view: its end", {320, 1000}, {0, 700}, {320, 500}, {0, 300}},
        {"shorter than the view: its top", {320, 1000}, {0, 700}, {320, 120}, {0, 0}},
        {"shorter, but the offset is still within it", {320, 1000}, {0, 100}, {320, 500}, {0, 100}},
        {"narrower: its right end", {1600, 200}, {1280, 0}, {960, 200}, {640, 0}},
        {"longer: an offset set beyond the end stays", {320, 400}, {0, 600}, {320, 500}, {0, 600}},
        {"a pull past the top stays", {320, 1000}, {0, -30}, {320, 100}, {0, -30}},
    };
    for (const auto& c : cases) {
        view.setContentSize(c.before);
        view.setContentOffset(c.offset);
        recorder.events.clear();
        view.setContentSize(c.after);
        EXPECT_EQ(view.contentOffset(), c.kept) << c.why;
        EXPECT_EQ(recorder.events.contains("scroll"), !(c.kept == c.offset)) << c.why;
    }
}
