/*
 * Tests a swipeable table cell that slides its content over a right-hand strip of utility buttons,
 * all driven through a real table view. Screen is the table's data source, its delegate and each
 * cell's delegate at once: it builds the reusable cells and records every selection, state report
 * and strip press in order. CellFixture shows a 320×250 table of 100-high rows in a window and
 * switches the clock to manual, so highlight and settle timers move only on Clock::advance. Drags,
 * taps, wheel turns and trackpad strokes are aimed at rows through onRow, and each test then
 * compares the cell's state, the sliding panel's horizontal offset and what Screen heard.
 */
#include "Clock.h"
#include "DravTableViewCell.h"
#include "DravUtilityButtonView.h"
#include "DravUtilityButtons.h"
#include "TestEnv.h"
#include "TouchTracker.h"
#include "WheelSupport.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A screen's side of a table of swipeable cells (one row per section, as the address book
// has them): every report, button press and selection it hears of.
struct Screen : TableViewDataSource, TableViewDelegate, DravTableViewCellDelegate {
    // Tests change this and then call reloadData; every section holds exactly one row.
    int sections = 3;
    QList<IndexPath> selected;
    // One entry per scrollingToState call, kept even when the state did not change, so a test can
    // count the reports.
    QList<std::pair<DravTableViewCell*, qint32>> states;
    // The index is the button's position in the right list given to the cell: 0 for the first
    // button, 1 for the second.
    QList<std::pair<DravTableViewCell*, qint64>> buttons;

    int numberOfSectionsInTableView(TableView*) override { return sections; }
    int numberOfRowsInSection(TableView*, int) override { return 1; }
    // A new cell is built only when the table has none to reuse. It gets its two right buttons and
    // its delegate once, while the label text and tag are set on every call, so a reused cell
    // shows the row it now stands for.
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath path) override {
        auto* cell = static_cast<DravTableViewCell*>(table->dequeueReusableCellWithIdentifier("Cell"));
        if (!cell) {
            QList<Button*> right;
            addUtilityButtonWithColor(right, QColor(249, 159, 8), "编辑");
            addUtilityButtonWithColor(right, QColor(205, 60, 62), "删除");
            cell = new DravTableViewCell(TableViewCellStyle::Default, "Cell", table, {}, right);
            cell->delegate = this;
        }
        cell->nameLabel->setText(QString("row %1").arg(path.section));
        cell->setTag(path.section);
        return cell;
    }
    void didSelectRowAtIndexPath(TableView*, IndexPath path) override { selected << path; }
    void scrollingToState(DravTableViewCell* cell, qint32 state) override { states.append({cell, state}); }
    void didTriggerRightUtilityButtonWithIndex(DravTableViewCell* cell, qint64 index) override {
        buttons.append({cell, index});
    }
    // Drops the cell pointers so a test can compare only the sequence of states, such as {1, 0}.
    QList<qint32> reportedStates() const {
        QList<qint32> out;
        for (const auto& s : states)
            out << s.second;
        return out;
    }
};

struct CellFixture : ::testing::Test {
    Screen screen;
    View window{Rect{0, 0, 320, 568}};
    // 250 points high over 100-point rows, so two and a half rows show and three rows give a list
    // that can scroll.
    TableView* table = new TableView(Rect{0, 0, 320, 250});

    void SetUp() override {
        // A fixed time that moves only on Clock::advance, so timed steps such as the 150 ms
        // highlight can be checked to the millisecond.
        Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        table->setRowHeight(100);
        window.addSubview(table);
        table->setDataSource(&screen);
        table->setDelegate(&screen);
        window.show();
        // Loads the rows only after the data source, delegate and window are in place.
        table->reloadData();
    }
    // The cast holds because Screen is the only source of cells.
    DravTableViewCell* cell(int section) {
        return static_cast<DravTableViewCell*>(table->cellForRowAtIndexPath({section, 0}));
    }
    // A point on a row, in the table's coordinates.
    QPointF onRow(int section, double x, double dy = 30) {
        // Works in content coordinates, then subtracts the vertical scroll. For example, row 1
        // starts at y 100, so with dy 30 the point is y 130 unscrolled and y 50 after a scroll of
        // 80.
        const Rect r = table->rectForRowAtIndexPath({section, 0});
        return {x, r.y - table->contentOffset().y + dy};
    }
    void drag(int section, double fromX, double toX, double durationMs) {
        TouchTracker::simulateDrag(table, onRow(section, fromX), onRow(section, toX), durationMs, 10);
    }
    void tap(int section, double x = 160) { TouchTracker::simulateTap(table, onRow(section, x)); }
    // 0 means closed; 180 means the content has slid fully over the two 90-point buttons.
    double offset(int section) { return cell(section)->cellScrollView->contentOffset().x; }
    void open(int section) {
        // A slow 200-point drag to the left, well past half the 180-point strip, so the row
        // settles open.
        drag(section, 300, 100, 2000);
        ASSERT_EQ(cell(section)->cellState(), DravTableViewCell::kCellStateRight);
        // Clears the opening report so later checks see only what the step under test reports.
        screen.states.clear();
    }
};

} // namespace

// The cases follow min(90, 260 / count) for each button: one or two buttons get 90 each, three get
// 260/3 (about 86.7) and four get 65, so the strip never exceeds 260.
TEST(DravUtilityButtons, ButtonsShareTheStripUpTo260Points) {
    const struct {
        int count;
        double each, strip;
    } cases[] = {{1, 90, 90}, {2, 90, 180}, {3, 260.0 / 3, 260}, {4, 65, 260}};
    for (const auto& c : cases) {
        QList<Button*> buttons;
        for (int i = 0; i < c.count; ++i)
            addUtilityButtonWithColor(buttons, QColor(10 * i, 0, 0), QString("b%1").arg(i));
        // The strip is given the width the case expects, so the check is on how the buttons divide
        // it.
        DravUtilityButtonView strip(buttons, nullptr, {});
        strip.setFrame(Rect{0, 0, c.strip, 100});
        strip.populateUtilityButtons();
        EXPECT_DOUBLE_EQ(strip.calculateUtilityButtonWidth(), c.each) << c.count;
        EXPECT_DOUBLE_EQ(strip.utilityButtonsWidth(), c.strip) << c.count;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(buttons[i]->tag(), i);
            EXPECT_EQ(buttons[i]->titleForState(ControlStateNormal), QString("b%1").arg(i));
            EXPECT_EQ(buttons[i]->titleColorForState(ControlStateNormal), QColor(Qt::white));
            EXPECT_EQ(buttons[i]->backgroundColor(), QColor(10 * i, 0, 0));
            // One point of slack because a width of 260/3 does not fall on whole points.
            EXPECT_NEAR(buttons[i]->frame().x, i * c.each, 1);
            EXPECT_EQ(buttons[i]->frame().height, 100);
        }
    }
}

TEST_F(CellFixture, AddressLabelsAndTheContentSlideOnOnePanelAboveTheStrip) {
    DravTableViewCell* c = cell(0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->height, 100);
    EXPECT_EQ(c->nameLabel->frame(), (Rect{20, 14, 71, 24}));
    EXPECT_EQ(c->phoneLabel->frame(), (Rect{100, 14, 155, 24}));
    EXPECT_EQ(c->contentLabel->frame(), (Rect{20, 43, 268, 41}));
    EXPECT_EQ(c->contentLabel->numberOfLines(), 0);
    EXPECT_EQ(c->belowView->frame(), (Rect{0, 99, 320, 1}));
    EXPECT_EQ(c->upView->backgroundColor(), QColor(227, 227, 229));
    // The content view (and so every label) lies on the sliding panel.
    EXPECT_TRUE(c->scrollViewContentView->isAncestorOf(c->nameLabel));
    EXPECT_TRUE(c->scrollViewContentView->isAncestorOf(c->contentView()));
    // 500 is the 320-point visible width plus the 180-point strip that sits beyond it.
    EXPECT_EQ(c->cellScrollView->contentSize(), (Size{500, 100}));
    EXPECT_EQ(c->scrollViewButtonViewRight->frame(), (Rect{320, 0, 180, 100}));
    EXPECT_EQ(c->scrollViewContentView->backgroundColor(), QColor(Qt::white));
}

TEST_F(CellFixture, ADragSettlesOpenOrClosedByDistanceAndSpeed) {
    // From the centre; the strip is 180 wide, so half of it (90) decides a slow drag.
    const struct {
        const char* why;
        double fromX, toX, ms;
        qint32 state;
        double offset;
    } cases[] = {
        {"slow, past half the strip", 300, 180, 2000, 2, 180},
        {"slow, short of half the strip springs back", 300, 240, 2000, 0, 0},
        {"a fast short flick to the left opens", 300, 260, 50, 2, 180},
        {"pulling to the right does not move the content", 100, 250, 2000, 0, 0},
        {"a fast flick to the right reports left, content in place", 100, 140, 50, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Reloading returns the cell to closed, so every case starts from offset 0.
        table->reloadData();
        screen.states.clear();
        drag(0, c.fromX, c.toX, c.ms);
        EXPECT_EQ(cell(0)->cellState(), c.state);
        EXPECT_EQ(offset(0), c.offset);
        // A closed cell reports once per drag, even when it settles back where it started.
        EXPECT_EQ(screen.reportedStates(), QList<qint32>{c.state})
            << "one report per drag, also for no change";
        EXPECT_TRUE(screen.selected.isEmpty());
        EXPECT_EQ(table->contentOffset().y, 0) << "a sideways drag leaves the table where it was";
    }
    // Open, the strip sits at the visible right edge under the content.
    drag(0, 300, 100, 2000);
    EXPECT_EQ(cell(0)->scrollViewButtonViewRight->frame(), (Rect{320, 0, 180, 100}));
    EXPECT_TRUE(cell(0)->cellScrollView->rect().intersects(
        cell(0)->scrollViewButtonViewRight->geometry().translated(-180, 0)));
}

// Unlike a closed cell, an open cell sends no report at all for a fast flick further left. Slow
// drags back close it only past half the strip: a 50-point drag stays open and a 120-point drag
// closes.
TEST_F(CellFixture, AnOpenCellClosesOnAFlickBackOrALongDragOnly) {
    const struct {
        const char* why;
        double fromX, toX, ms;
        qint32 state;
        QList<qint32> reports;
    } cases[] = {
        {"a fast flick to the right closes", 100, 140, 50, 0, {0}},
        {"a fast flick further left changes nothing", 200, 160, 50, 2, {}},
        {"a slow short drag back stays open", 100, 150, 2000, 2, {2}},
        {"a slow long drag back closes", 100, 220, 2000, 0, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        open(0);
        drag(0, c.fromX, c.toX, c.ms);
        EXPECT_EQ(cell(0)->cellState(), c.state);
        EXPECT_EQ(offset(0), c.state == 2 ? 180 : 0);
        EXPECT_EQ(screen.reportedStates(), c.reports);
        // Closes the cell at once, without animation, so the next case's open starts from closed.
        cell(0)->hideUtilityButtonsAnimated(false);
    }
}

TEST_F(CellFixture, ATapSelectsAClosedRowButOnlyClosesAnOpenOne) {
    // Tapping a closed row only passes the selection on to Screen; the table keeps no selected
    // row.
    tap(1);
    EXPECT_EQ(screen.selected, (QList<IndexPath>{IndexPath{1, 0}}));
    EXPECT_FALSE(table->indexPathForSelectedRow()) << "the table's own selection stays as it was";
    // Highlighted for 0.15 s, with the strip out of sight meanwhile.
    EXPECT_TRUE(cell(1)->isHighlighted());
    EXPECT_TRUE(cell(1)->scrollViewButtonViewRight->isHidden());
    EXPECT_EQ(cell(1)->scrollViewContentView->backgroundColor(), QColor(217, 217, 217));
    // At 149 ms the highlight is still on and at 150 ms it is gone, which pins its length to
    // exactly 0.15 s.
    Clock::advance(149);
    EXPECT_TRUE(cell(1)->isHighlighted());
    Clock::advance(1);
    EXPECT_FALSE(cell(1)->isHighlighted());
    EXPECT_FALSE(cell(1)->scrollViewButtonViewRight->isHidden());
    EXPECT_EQ(cell(1)->scrollViewContentView->backgroundColor(), QColor(Qt::white));

    screen.selected.clear();
    open(1);
    // x 60 lies on the part of the content still in view, since an open panel shows content only
    // from x 0 to 140. The tap closes the row and selects nothing.
    tap(1, 60);
    EXPECT_TRUE(screen.selected.isEmpty());
    EXPECT_EQ(cell(1)->cellState(), 0);
    EXPECT_EQ(offset(1), 0);
    EXPECT_EQ(screen.reportedStates(), QList<qint32>{0});

    // Left (after a flick to the right) counts as not closed: the next tap closes.
    screen.states.clear();
    // A fast flick to the right leaves the content in place but sets state 1. A tap still only
    // closes it, reporting 0, and only the second tap selects.
    drag(2, 100, 140, 50);
    ASSERT_EQ(cell(2)->cellState(), 1);
    tap(2);
    EXPECT_TRUE(screen.selected.isEmpty());
    EXPECT_EQ(screen.reportedStates(), (QList<qint32>{1, 0}));
    tap(2);
    EXPECT_EQ(screen.selected, (QList<IndexPath>{IndexPath{2, 0}}));
}

TEST_F(CellFixture, StripButtonsActOnTouchDownAndLeaveTheCellOpen) {
    open(0);
    Button* remove = cell(0)->rightUtilityButtons.at(1);
    ASSERT_TRUE(remove->isVisible());
    // The press alone reaches the delegate with index 1; the release adds nothing and leaves the
    // cell open with nothing selected.
    QTest::mousePress(remove, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(screen.buttons.size(), 1);
    EXPECT_EQ(screen.buttons.value(0).first, cell(0));
    EXPECT_EQ(screen.buttons.value(0).second, 1);
    QTest::mouseRelease(remove, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(screen.buttons.size(), 1);
    EXPECT_EQ(cell(0)->cellState(), 2);
    EXPECT_TRUE(screen.selected.isEmpty());
}

TEST_F(CellFixture, AnUpDownDragScrollsTheTableNotTheCell) {
    // Twenty rows make the list tall enough to scroll by the 80 points the drag covers.
    screen.sections = 20;
    table->reloadData();
    // Moves 80 points up and only 5 sideways, so the table takes the drag and the cell neither
    // moves nor reports.
    TouchTracker::simulateDrag(table, onRow(1, 160, 80), onRow(1, 165, 0), 2000);
    EXPECT_NEAR(table->contentOffset().y, 80, 1);
    EXPECT_EQ(offset(1), 0);
    EXPECT_TRUE(screen.states.isEmpty());
    EXPECT_TRUE(screen.selected.isEmpty());
}

TEST_F(CellFixture, AReusedCellComesBackClosed) {
    open(0);
    open(1);
    // Both cells were open; after the reload each shows at offset 0, and a tap selects, as on any
    // closed row.
    table->reloadData();
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(cell(s)->cellState(), 0);
        EXPECT_EQ(offset(s), 0);
    }
    tap(0);
    EXPECT_EQ(screen.selected, (QList<IndexPath>{IndexPath{0, 0}}));
}

TEST_F(CellFixture, APlainWheelOverARowMovesTheListNeverTheRow) {
    // Three rows of 100 under a 250-point table scroll; two fit and cannot.
    const struct {
        const char* why;
        int sections;
        double tableY;
    } cases[] = {{"a list that scrolls", 3, 40}, {"a list that fits", 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        screen.sections = c.sections;
        table->reloadData();
        table->setContentOffset({0, 0});
        screen.states.clear();
        WheelSupport::wheelDown(table, onRow(0, 160));
        // Time passes so that any delayed scrolling or settling has happened before the checks.
        Clock::advance(1000);
        EXPECT_EQ(table->contentOffset().y, c.tableY);
        EXPECT_EQ(offset(0), 0);
        EXPECT_EQ(cell(0)->cellState(), 0);
        EXPECT_TRUE(screen.states.isEmpty()) << "the row never moved, so it reports nothing";
    }
}

// Three strokes add up to 3 × dx. For example, -40 gives 120 to the left, past the strip's half of
// 90, so the row opens; -20 gives only 60 and the row springs back. From open, +10 (30) keeps it
// open, while +40 (120) closes it.
TEST_F(CellFixture, ATrackpadStrokeSettlesTheRowOpenOrClosedAsADragWould) {
    // The strip is 180 wide: a stroke that leaves the row past half of it opens it.
    const struct {
        const char* why;
        bool startOpen;
        int dx; // per stroke, three strokes
        qint32 state;
        double offset;
    } cases[] = {
        {"past half the strip opens", false, -40, 2, 180},
        {"short of half springs back", false, -20, 0, 0},
        {"to the right from the centre stays closed", false, 30, 0, 0},
        {"a little back from open stays open", true, 10, 2, 180},
        {"far back from open closes", true, 40, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        table->reloadData();
        if (c.startOpen) open(0);
        screen.states.clear();
        for (int i = 0; i < 3; ++i)
            WheelSupport::stroke(table, onRow(0, 160), {c.dx, 1});
        // 100 ms after the last stroke nothing has settled, and by 250 ms the row has settled and
        // reported exactly once.
        Clock::advance(100);
        EXPECT_TRUE(screen.states.isEmpty()) << "nothing settles while the stroke goes on";
        Clock::advance(150);
        EXPECT_EQ(cell(0)->cellState(), c.state);
        EXPECT_EQ(offset(0), c.offset);
        EXPECT_EQ(screen.reportedStates(), QList<qint32>{c.state});
        EXPECT_EQ(table->contentOffset().y, 0);
    }

    // A trackpad that reports its lift settles the row at once.
    table->reloadData();
    screen.states.clear();
    // A move of 120 followed by an explicit end phase settles the row open at once, with no clock
    // advance.
    WheelSupport::stroke(table, onRow(1, 160), {-120, 0}, Qt::ScrollUpdate);
    WheelSupport::stroke(table, onRow(1, 160), {0, 0}, Qt::ScrollEnd);
    EXPECT_EQ(cell(1)->cellState(), 2);
    EXPECT_EQ(offset(1), 180);
    EXPECT_EQ(screen.reportedStates(), QList<qint32>{2});
}
