/*
 * Exercises ScrollView through its public calls and a recording delegate: paging strips moved by
 * simulated drags, wheel notches and trackpad strokes; taps that reach a Button inside;
 * content-size changes that pull the offset back; and wheel routing between a sideways strip and a
 * form or table around it. Recorder logs each delegate callback as a string, so a test can compare
 * the exact order of callbacks. PagingFixture builds a five-page strip in a shown window before
 * each test. The wheel-run test sets the Clock to manual so it can step the end of a run
 * millisecond by millisecond.
 */
#include "Button.h"
#include "Clock.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TouchTracker.h"
#include "WheelSupport.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// Everything a scroll view tells its delegate, in order.
struct Recorder : ScrollViewDelegate {
    // Callback names in the order they arrived; tests clear it before the step they check, then
    // compare it whole or by its tail.
    QStringList events;
    Point velocity;
    std::optional<double> moveTargetTo;
    void scrollViewDidScroll(ScrollView*) override {
        // Back-to-back scroll callbacks fold into one entry, so the expected lists do not depend
        // on how many frames an animation took; a scroll that follows any other event is still
        // logged.
        if (events.isEmpty() || events.last() != "scroll") events << "scroll";
    }
    void scrollViewWillBeginDragging(ScrollView*) override { events << "begin"; }
    void scrollViewWillEndDragging(ScrollView*, Point v, Point* target) override {
        events << "willEnd";
        velocity = v;
        // When set, this replaces only the x of the proposed resting point and leaves y as
        // proposed, so tests can check that the view goes where the delegate says.
        if (moveTargetTo) target->x = *moveTargetTo;
    }
    void scrollViewDidEndDragging(ScrollView*, bool decelerate) override {
        // "endDrag+" marks a drag that goes on moving after the lift; "endDrag" marks one that
        // stops where the finger left it.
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
        // Five pages of 320 give offsets from 0 to 1280. With bounces off, the end-page cases
        // expect the strip to rest exactly at either end.
        strip->setContentSize({320 * 5, 100});
        strip->setPagingEnabled(true);
        strip->setBounces(false);
        strip->setDelegate(&recorder);
        window.addSubview(strip);
        window.show();
    }
};
} // namespace

// Worked case: {0, 300, 100, 1000, 1} moves the finger 200 points left over a second; 200 is more
// than half of 320, so the strip rests at offset 320.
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
        // Each case resets the offset and the log, so no case depends on where the one before it
        // left the strip.
        strip->setContentOffset({c.startPage * 320, 0});
        recorder.events.clear();
        strip->simulateDrag({c.fromX, 50}, {c.toX, 50}, c.ms);
        // The Point is wrapped in parentheses because the macro would otherwise split its braces
        // at the comma.
        EXPECT_EQ(strip->contentOffset(), (Point{c.restPage * 320, 0}))
            << "from page " << c.startPage << " dragging " << c.fromX << "->" << c.toX;
        EXPECT_FALSE(strip->isDragging());
    }
}

TEST_F(PagingFixture, TheDelegateHearsADragFromStartToRest) {
    // Starts on page 0; the finger moves 40 points in 20 ms, which is 2 points per millisecond, so
    // the reported x velocity clears 1.5 and the strip turns to page 1.
    strip->simulateDrag({300, 50}, {260, 50}, 20);
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll", "willEnd", "endDrag+", "scroll", "rest"}));
    EXPECT_GT(recorder.velocity.x, 1.5) << "points per millisecond, positive as the content moves left";
    EXPECT_EQ(recorder.velocity.y, 0);

    // A drag that ends exactly where it rests does not decelerate.
    recorder.events.clear();
    // From page 1 (offset 320), a slow drag of exactly 320 points lands on 640, page 2 itself.
    // Nothing is left to travel, so the log ends with a plain endDrag.
    strip->simulateDrag({300, 50}, {300 - 320, 50}, 2000);
    EXPECT_EQ(strip->contentOffset(), (Point{640, 0}));
    EXPECT_EQ(recorder.events.mid(recorder.events.size() - 2), (QStringList{"willEnd", "endDrag"}));
}

TEST_F(PagingFixture, TheDelegateMayMoveWhereADragComesToRest) {
    // Paging is off so that the delegate's 123, which is not a page boundary, is kept as it is.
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
    // An angle delta of -120 is one standard wheel notch; the arguments are position, global
    // position, pixel delta, angle delta, buttons, modifiers, phase and inverted.
    QWheelEvent down(at, strip->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(strip, &down);
    EXPECT_EQ(strip->contentOffset(), (Point{640, 0}));
    // A single notch moves straight from page 1 to page 2 and is reported as scroll then rest,
    // with no begin or willEnd.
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
    // Subviews added to the scroll view end up under its content container, and that container is
    // what moves.
    EXPECT_EQ(button->parentWidget(), form->contentContainer());

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(taps, 1);

    // A finger that lands on the button and moves scrolls the form instead.
    form->simulateDrag({100, 100}, {100, 20}, 1000);
    // The drag starts at (100, 100), inside the button's frame (x 20 to 300, y 50 to 110). The
    // button still gets its TouchDown, but the move cancels the tap and clears the highlight.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_GT(form->contentOffset().y, 80);
    // The button keeps frame y 50 in content coordinates; its place in the window is 50 minus the
    // rounded offset.
    EXPECT_EQ(button->mapTo(&window, QPoint(0, 0)).y(), 50 - int(std::lround(form->contentOffset().y)));

    // A move within a finger's slop is still a tap.
    form->setContentOffset({0, 0});
    // A move of 4 points across and 4 up within 100 ms stays inside the slop, so it counts as a
    // second tap and the form does not scroll.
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
    // The container's geometry covers the child even past the content size, so the child is not
    // cut off.
    EXPECT_TRUE(view.contentContainer()->geometry().contains(
        child->geometry().translated(view.contentContainer()->pos())));

    // scrollRectToVisible moves only as far as needed, within the content.
    view.setContentSize({320, 1000});
    view.setContentOffset({0, 0});
    view.scrollRectToVisible({0, 300, 320, 100}, true);
    // A rect from y 300 to 400 in a 200-high view needs an offset of at least 400 - 200 = 200, and
    // it moves no further than that.
    EXPECT_EQ(view.contentOffset(), (Point{0, 200}));
    view.scrollRectToVisible({0, 950, 320, 100}, true);
    // A rect from y 950 to 1050 would need 850, but the content ends at 1000, so the offset stops
    // at 1000 - 200 = 800.
    EXPECT_EQ(view.contentOffset(), (Point{0, 800}));
}

TEST(ScrollView, WidgetsMadeStraightIntoItScrollWithTheContent) {
    // Interface files make a scroll view's children with the scroll view as their parent.
    ScrollView view(Rect{0, 0, 320, 200});
    view.setContentSize({320, 400});
    // The label is made with the scroll view as its parent, yet it still moves into the container
    // with its frame unchanged; at offset 200 it shows at y 300 - 200 = 100.
    auto* label = new View(Rect{10, 300, 100, 20}, &view);
    view.setContentOffset({0, 200});
    EXPECT_EQ(label->parentWidget(), view.contentContainer());
    EXPECT_EQ(label->frame(), (Rect{10, 300, 100, 20}));
    EXPECT_EQ(label->mapTo(&view, QPoint(0, 0)), QPoint(10, 100));
}

// Worked case: content 500 high in a 200-high view ends at 500 - 200 = 300, so an offset of 700
// comes back to 300. A width of 960 in a 320-wide view ends at 640. Growth, or a negative pull,
// leaves the offset untouched.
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
        // A scroll callback is expected exactly when the offset changed, and never when it stayed.
        EXPECT_EQ(recorder.events.contains("scroll"), !(c.kept == c.offset)) << c.why;
    }
}

namespace {
// Rows of 44 points, as many as asked for.
struct PlainRows : TableViewDataSource {
    int count = 0;
    int numberOfRowsInSection(TableView*, int) override { return count; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath) override {
        auto* cell = table->dequeueReusableCellWithIdentifier("Row");
        // Reuses a cell with identifier "Row" when the table has one, and otherwise makes a new
        // one.
        return cell ? cell : new TableViewCell(TableViewCellStyle::Default, "Row");
    }
};
} // namespace

// One notch moves 40 points and a pixel delta moves by its own size, as the expected values show.
// A tall form (1200 in 400) can scroll and a short one (400 in 400) cannot. A 40-row table can
// scroll, while in a 2-row table a vertical notch moves nothing at all.
TEST(ScrollViewWheel, APlainWheelOverASidewaysStripMovesTheViewThatScrollsUpAndDownAroundIt) {
    // A strip that only scrolls sideways (two screens wide), alone or inside another view.
    enum class Around { Nothing, TallForm, ShortForm, LongTable, ShortTable };
    const struct {
        const char* why;
        Around around;
        QPoint angle, pixels;
        double stripX, outerY;
    } cases[] = {
        {"alone, a plain wheel turns it sideways", Around::Nothing, {0, -120}, {}, 40, 0},
        {"in a form taller than its view, the form scrolls", Around::TallForm, {0, -120}, {}, 0, 40},
        {"in a form that cannot scroll, the strip turns", Around::ShortForm, {0, -120}, {}, 40, 0},
        {"as a long list's header, the list scrolls", Around::LongTable, {0, -120}, {}, 0, 40},
        {"as a short list's header, nothing moves", Around::ShortTable, {0, -120}, {}, 0, 0},
        {"a sideways trackpad stroke turns the strip", Around::TallForm, {-90, 12}, {-30, 4}, 30, 0},
        {"a stroke up the form that strays sideways scrolls the form", Around::TallForm, {9, -90}, {3, -30}, 0,
         30},
        {"a sideways stroke in a short list turns the strip", Around::ShortTable, {-90, 0}, {-30, 0}, 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        View window(Rect{0, 0, 320, 568});
        auto* strip = new ScrollView(Rect{0, 0, 320, 100});
        strip->setContentSize({640, 100});
        PlainRows rows;
        ScrollView* outer = nullptr;
        if (c.around == Around::LongTable || c.around == Around::ShortTable) {
            auto* table = new TableView(Rect{0, 50, 320, 400});
            rows.count = c.around == Around::LongTable ? 40 : 2;
            table->setDataSource(&rows);
            table->setTableHeaderView(strip);
            outer = table;
        } else if (c.around != Around::Nothing) {
            outer = new ScrollView(Rect{0, 50, 320, 400});
            outer->setContentSize({320, c.around == Around::TallForm ? 1200.0 : 400.0});
            outer->addSubview(strip);
        }
        // The window holds the outer view, or the strip itself when there is none.
        window.addSubview(outer ? static_cast<QWidget*>(outer) : strip);
        window.show();
        // The table is filled from rows only after the window is shown.
        if (auto* table = qobject_cast<TableView*>(outer)) table->reloadData();

        // Sends the angle and pixel deltas at (160, 50) in the strip's own coordinates.
        WheelSupport::turn(strip, {160, 50}, c.angle, c.pixels);
        EXPECT_EQ(strip->contentOffset(), (Point{c.stripX, 0}));
        if (outer) {
            EXPECT_EQ(outer->contentOffset(), (Point{0, c.outerY}));
        }
    }
}

TEST(ScrollViewWheel, ARunOfTurnsEndsLikeADragOnceTheWheelRests) {
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
    View window(Rect{0, 0, 320, 568});
    auto* strip = new ScrollView(Rect{0, 0, 320, 100});
    strip->setContentSize({640, 100});
    Recorder recorder;
    strip->setDelegate(&recorder);
    window.addSubview(strip);
    window.show();
    // Each stroke is sideways only; a negative dx moves the content offset forward by the same
    // amount.
    auto stroke = [&](int dx, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        WheelSupport::stroke(strip, {160, 50}, {dx, 0}, phase);
    };

    // The delegate hears of the run as of a drag, and the resting place is its to move.
    stroke(-30);
    stroke(-30);
    // Two strokes of -30 give offset 60. The run is still open, so only begin and scroll have been
    // heard.
    EXPECT_EQ(strip->contentOffset(), (Point{60, 0}));
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll"}));
    Clock::advance(249);
    stroke(-10);
    Clock::advance(249);
    // 249 ms after the last stroke the run is still open: the quiet period restarts with each
    // stroke.
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll"})) << "each turn restarts the rest";
    // The target is set before the run ends, so the willEnd that comes at 250 ms moves the rest to
    // 123.
    recorder.moveTargetTo = 123;
    Clock::advance(1);
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll", "willEnd", "endDrag+", "scroll", "rest"}));
    EXPECT_EQ(recorder.velocity, (Point{0, 0})) << "a wheel at rest leaves no speed";
    EXPECT_EQ(strip->contentOffset(), (Point{123, 0}));
    EXPECT_FALSE(strip->isDragging()) << "dragging stays a finger's";

    // A trackpad that reports its lift ends the run there, with or without a last move.
    recorder.moveTargetTo.reset();
    recorder.events.clear();
    stroke(-10, Qt::ScrollUpdate);
    stroke(0, Qt::ScrollEnd);
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll", "willEnd", "endDrag"}));
    recorder.events.clear();
    stroke(20, Qt::ScrollEnd);
    EXPECT_EQ(recorder.events, (QStringList{"begin", "scroll", "willEnd", "endDrag"}));
    // From 123: -10 gives 133, which the ScrollEnd ends at once without waiting. A ScrollEnd that
    // also carries +20 opens and closes a run in one event, giving 113.
    EXPECT_EQ(strip->contentOffset(), (Point{113, 0}));

    // A finger that takes over from a turning wheel ends the run: its own drag settles.
    recorder.events.clear();
    stroke(-10);
    // The wheel stroke opens a run; the finger's drag must close it, so only one willEnd appears.
    strip->simulateDrag({200, 50}, {150, 50}, 1000);
    const QStringList afterDrag = recorder.events;
    EXPECT_EQ(afterDrag.count("willEnd"), 1);
    // A full second later, no wheel rest timer fires a second ending.
    Clock::advance(1000);
    EXPECT_EQ(recorder.events, afterDrag);
}
