#include "ActivityIndicatorView.h"
#include "Clock.h"
#include "Label.h"
#include "RefreshFooterView.h"
#include "RefreshHeaderView.h"
#include "TableView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {
// Rows of 44 points, as many as the test wants.
struct Rows : TableViewDataSource, TableViewDelegate {
    int count = 20;
    int numberOfRowsInSection(TableView*, int) override { return count; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath path) override {
        auto* cell = table->dequeueReusableCellWithIdentifier("Row");
        if (!cell) cell = new TableViewCell(TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(QString::number(path.row));
        return cell;
    }
};

// One finger on the window, moved step by step as the mouse moves it, lifted when the test says.
class Finger {
public:
    explicit Finger(QWidget* window) : window_(window) {}
    void press(QPointF at) {
        QWidget* hit = window_->childAt(at.toPoint());
        target_ = hit ? hit : window_;
        time_ += 100000;
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    }
    // Moves in small steps, slowly, so that letting go flicks nothing.
    void moveTo(QPointF to) {
        const QPointF from = last_;
        for (int i = 1; i <= 10; ++i) {
            time_ += 50;
            send(QEvent::MouseMove, from + (to - from) * (i / 10.0), Qt::NoButton, Qt::LeftButton);
        }
        time_ += 500; // resting before the finger lifts
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    }
    void release() { send(QEvent::MouseButtonRelease, last_, Qt::LeftButton, Qt::NoButton); }
    void drag(QPointF from, QPointF to) {
        press(from);
        moveTo(to);
        release();
    }

private:
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        last_ = at;
        if (!target_) return;
        QMouseEvent e(type, QPointF(target_->mapFrom(window_, at)), window_->mapToGlobal(at), button, buttons,
                      Qt::NoModifier);
        e.setTimestamp(time_);
        QApplication::sendEvent(target_, &e);
    }
    QWidget* window_;
    QPointer<QWidget> target_;
    QPointF last_;
    quint64 time_ = quint64(1) << 41;
};

struct Pull : ::testing::Test {
    Rows rows;
    View window{Rect{0, 0, 320, 568}};
    TableView* table = new TableView(Rect{0, 100, 320, 400});
    RefreshHeaderView* header = nullptr;
    RefreshFooterView* footer = nullptr;
    int headerActions = 0, footerActions = 0;
    Finger finger{&window};

    void SetUp() override {
        Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        window.addSubview(table);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        header = new RefreshHeaderView(table, [this] { ++headerActions; });
        header->setPullToRefreshText("下拉可以刷新");
        header->setReleaseToRefreshText("松开马上刷新");
        header->setRefreshingText("正在帮你刷新中");
        footer = new RefreshFooterView(table, [this] { ++footerActions; });
        footer->setPullToRefreshText("上拉可以加载更多数据");
        footer->setReleaseToRefreshText("松开马上加载更多数据");
        footer->setRefreshingText("正在帮你加载中");
        window.show();
        table->reloadData();
    }
    void reload(int count) {
        rows.count = count;
        table->reloadData();
    }
    double offset() const { return table->contentOffset().y; }
    void wheel(int notches) {
        const QPointF at(160, 200);
        QWheelEvent e(at, table->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table, &e);
    }
    // Where the control is drawn in the table's viewport.
    static double shownAt(const RefreshBaseView* control) { return control->frame().y; }
};
} // namespace

TEST_F(Pull, AHeaderPulledPastItsHeightAndLetGoRefreshes) {
    EXPECT_EQ(RefreshHeaderView::of(table), header);
    EXPECT_EQ(RefreshFooterView::of(table), footer);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新");
    EXPECT_EQ(shownAt(header), -64) << "out of sight above the content";
    EXPECT_EQ(header->height(), RefreshBaseView::kHeight);

    // The content follows the finger at half speed past its top.
    finger.press({160, 200});
    finger.moveTo({160, 300});
    EXPECT_EQ(offset(), -50);
    EXPECT_EQ(header->state(), RefreshState::Normal);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新");
    EXPECT_TRUE(header->arrowPointsDown());
    EXPECT_EQ(shownAt(header), 50 - 64) << "the header comes down with the content";

    finger.moveTo({160, 350});
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_EQ(header->statusLabel()->text(), "松开马上刷新");
    EXPECT_FALSE(header->arrowPointsDown());

    // Back short of the height: no longer a refresh.
    finger.moveTo({160, 320});
    EXPECT_EQ(header->state(), RefreshState::Normal);
    EXPECT_TRUE(header->arrowPointsDown());
    finger.moveTo({160, 360});
    EXPECT_EQ(headerActions, 0) << "nothing before the finger lifts";
    finger.release();

    EXPECT_EQ(headerActions, 1);
    EXPECT_EQ(header->state(), RefreshState::Refreshing);
    EXPECT_EQ(header->statusLabel()->text(), "正在帮你刷新中");
    EXPECT_FALSE(header->isArrowVisible());
    EXPECT_TRUE(header->activityView()->isAnimating());
    EXPECT_TRUE(header->activityView()->isVisible());
    EXPECT_EQ(offset(), -64) << "the header rests in sight above the content";
    EXPECT_EQ(shownAt(header), 0);
    EXPECT_EQ(table->contentInset().top, 64);

    // The spinner turns with the clock.
    const int phase = header->activityView()->phase();
    Clock::advance(250);
    EXPECT_EQ(header->activityView()->phase(), (phase + 3) % ActivityIndicatorView::kSpokes);

    // Pulling again while it refreshes only scrolls; the content comes back to rest under it.
    finger.drag({160, 200}, {160, 380});
    EXPECT_EQ(headerActions, 1);
    EXPECT_EQ(offset(), -64);
    // Scrolled into the rows while refreshing, the content stays where it is at the end.
    table->setContentOffset({0, 200});
    header->endRefreshing();
    EXPECT_EQ(offset(), 200);
    EXPECT_EQ(table->contentInset().top, 0);
    EXPECT_EQ(header->state(), RefreshState::Normal);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新");
    EXPECT_FALSE(header->activityView()->isAnimating());
    EXPECT_FALSE(header->activityView()->isVisible());
    EXPECT_TRUE(header->isArrowVisible());
    EXPECT_EQ(Clock::activeTimerCount(), 0) << "no spinner left turning";

    header->beginRefreshing();
    EXPECT_EQ(headerActions, 2);
    EXPECT_EQ(offset(), -64);
    header->beginRefreshing();
    EXPECT_EQ(headerActions, 2) << "beginning while refreshing calls nothing";
    header->endRefreshing();
    EXPECT_EQ(offset(), 0) << "back within the content's ends";
    header->endRefreshing();
    EXPECT_EQ(offset(), 0);
}

TEST_F(Pull, APullShortOfTheHeightSpringsBackAndRefreshesNothing) {
    finger.drag({160, 200}, {160, 320}); // 60 of 64 points
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(header->state(), RefreshState::Normal);
    EXPECT_EQ(headerActions + footerActions, 0);
    // A drag through the rows scrolls them and pulls nothing either.
    finger.drag({160, 400}, {160, 200});
    EXPECT_EQ(offset(), 200);
    EXPECT_EQ(headerActions + footerActions, 0);
}

TEST_F(Pull, AFooterPulledUpPastTheEndOfLongContentRefreshes) {
    // 20 rows of 44 are 880 points in a view 400 high.
    table->setContentOffset({0, 480});
    EXPECT_EQ(shownAt(footer), 400) << "just below the view";
    finger.press({160, 450});
    finger.moveTo({160, 300});
    EXPECT_EQ(footer->state(), RefreshState::Pulling);
    EXPECT_EQ(footer->statusLabel()->text(), "松开马上加载更多数据");
    EXPECT_TRUE(footer->arrowPointsDown());
    EXPECT_EQ(header->state(), RefreshState::Normal);
    finger.release();
    EXPECT_EQ(footerActions, 1);
    EXPECT_EQ(headerActions, 0);
    EXPECT_EQ(footer->statusLabel()->text(), "正在帮你加载中");
    EXPECT_EQ(offset(), 480 + 64);
    EXPECT_EQ(shownAt(footer), 400 - 64) << "in sight at the bottom of the view";

    // The next page arrives: the rows come in under the footer, and the content stays put.
    reload(40);
    EXPECT_EQ(shownAt(footer), 40 * 44 - 544);
    footer->endRefreshing();
    EXPECT_EQ(offset(), 544);
    EXPECT_EQ(table->contentInset().bottom, 0);
    EXPECT_EQ(footer->statusLabel()->text(), "上拉可以加载更多数据");
    EXPECT_FALSE(footer->arrowPointsDown()) << "pointing up, the way to pull";
}

// Under content shorter than the view the footer sits right below the last row: out of
// sight at rest, there as soon as the content is pulled up, its arrow turning once letting go
// would load.
TEST_F(Pull, AFooterUnderShortContentComesRightBelowTheLastRow) {
    reload(2); // 88 points of rows in a view 400 high
    EXPECT_EQ(shownAt(footer), 88);
    EXPECT_TRUE(footer->isHidden()) << "in sight under rows at rest";
    finger.press({160, 300});
    finger.moveTo({160, 240});
    ASSERT_GT(offset(), 0);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(shownAt(footer), 88 - offset()) << "right below the last row";
    EXPECT_EQ(footer->state(), RefreshState::Normal);
    EXPECT_EQ(footer->statusLabel()->text(), "上拉可以加载更多数据");
    EXPECT_FALSE(footer->arrowPointsDown()) << "pointing up, the way to pull";
    finger.moveTo({160, 100});
    EXPECT_EQ(shownAt(footer), 88 - offset());
    EXPECT_EQ(footer->state(), RefreshState::Pulling);
    EXPECT_EQ(footer->statusLabel()->text(), "松开马上加载更多数据");
    EXPECT_TRUE(footer->arrowPointsDown()) << "turned round: letting go loads";
    finger.release();
    EXPECT_EQ(footerActions, 1);
    // Loading, the rows go back to the top with the footer in sight right below them.
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(shownAt(footer), 88);
    EXPECT_FALSE(footer->isHidden());
    EXPECT_EQ(footer->statusLabel()->text(), "正在帮你加载中");
    EXPECT_TRUE(footer->activityView()->isAnimating());
    // Nothing came: the footer ends and goes out of sight.
    footer->endRefreshing();
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(shownAt(footer), 88);
    EXPECT_TRUE(footer->isHidden());
    EXPECT_EQ(table->contentInset().bottom, 0);
}

TEST_F(Pull, TheWheelPullsPastEitherEndAndCountsAsLetGoWhenItRests) {
    // One notch is 40 points, followed at half speed past the end.
    wheel(1);
    EXPECT_EQ(offset(), -20);
    EXPECT_EQ(header->state(), RefreshState::Normal);
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay);
    EXPECT_EQ(offset(), 0) << "a short pull springs back";
    EXPECT_EQ(headerActions, 0);

    wheel(2);
    wheel(2);
    EXPECT_EQ(offset(), -80);
    EXPECT_EQ(header->statusLabel()->text(), "松开马上刷新");
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay / 2);
    wheel(-1); // turned back a little, still past the height
    EXPECT_EQ(offset(), -60);
    EXPECT_EQ(header->statusLabel()->text(), "下拉可以刷新");
    wheel(1);
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay / 2);
    EXPECT_EQ(headerActions, 0) << "the wheel has not rested long enough";
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay);
    EXPECT_EQ(headerActions, 1);
    EXPECT_EQ(offset(), -64);
    header->endRefreshing();

    // Within the content the wheel only scrolls; at the end it pulls the footer.
    wheel(-3);
    EXPECT_EQ(offset(), 120);
    table->setContentOffset({0, 480});
    wheel(-4);
    EXPECT_EQ(offset(), 480 + 80);
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay);
    EXPECT_EQ(footerActions, 1);
    EXPECT_EQ(offset(), 480 + 64);
}

TEST_F(Pull, OnlyOneEndRefreshesAtATime) {
    reload(2);
    header->beginRefreshing();
    finger.drag({160, 300}, {160, 100});
    wheel(-4);
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay);
    EXPECT_EQ(footerActions, 0);
    EXPECT_EQ(footer->state(), RefreshState::Normal);
    header->endRefreshing();
    footer->beginRefreshing();
    finger.drag({160, 200}, {160, 400});
    wheel(4);
    Clock::advanceSeconds(RefreshBaseView::kWheelReleaseDelay);
    EXPECT_EQ(headerActions, 1);
    EXPECT_EQ(footerActions, 1);
}
