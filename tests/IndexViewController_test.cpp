/*
 * Drives the home screen through an AppHarness and checks what a user sees and reaches: its layout
 * on the 568 and 480 point screen heights, wheel paging of the carousel and the first-start guide,
 * search mode, the query history store, queries that open the detail screen, notice signals, caret
 * drawing, gating of the item buttons by sign-in, and the activity buttons. Each test builds its
 * own harness, takes the screen with home(h), then taps or types and asserts. The Home fixture
 * runs before every test: it starts FirmServices, stubs billQuery.do with a three-step answer and
 * empties the SystemSound history. The small helpers read the navigation stack, the top title and
 * the history table, or save a sign-in record.
 */
#include "ExpressDetailViewController.h"
#include "ExpressTableViewCellThree.h"
#include "FirmServices.h"
#include "HomeSupport.h"
#include "ImageView.h"
#include "NotificationCenter.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "SearchTableViewCell.h"
#include "SignInRecord.h"
#include "SubScrollView.h"
#include "SystemSound.h"
#include "TestEnv.h"
#include "UserDefaults.h"
#include "WheelSupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace HomeSupport;

namespace {
// Saves a sign-in record with an Id and a Mobile. Keys in extra replace those defaults or add to
// them. Tests use this to add the Vibrate and Sound flags. Calling it after the screen is up, as
// NoticeButtonNeedsAMember does, makes the next tap see a member.
void signIn(const QMap<QString, QString>& extra = {}) {
    QMap<QString, QString> record{{"Id", "42"}, {"Mobile", "13912345678"}};
    record.insert(extra);
    SignInRecord::save(record);
}

// Returns an empty string when navOne has no top controller, so a gated tap that pushes nothing
// never matches a non-empty expected title.
QString topTitle(AppHarness& h) {
    ViewController* top = h.app()->navOne->topViewController();
    return top ? top->title() : QString();
}

// A size of 1 means only the home screen is on navOne's stack.
size_t stackSize(AppHarness& h) { return h.app()->navOne->viewControllers().size(); }

// Each row is a map; the tests read its "code" and "searchTime" keys.
QList<QMap<QString, QString>> history(AppHarness& h) { return h.app()->queryDb->selectCodeHistoryFromTable(); }

// The steps are listed oldest first. The detail screen lists them newest first, so its row 0 shows
// the last Step and row 2 the first.
QByteArray trackingAnswer() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResponse><Orders><Order><Steps>"
           "<Step><AcceptTime>2026-12-01 08:00:00</AcceptTime><Remark>已揽收</Remark></Step>"
           "<Step><AcceptTime>2026-12-02 09:30:45</AcceptTime><Remark>到达转运中心</Remark></Step>"
           "<Step><AcceptTime>2026-12-03 10:10:10</AcceptTime><Remark>已签收</Remark></Step>"
           "</Steps></Order></Orders></QueryResponse>";
}

// The detail's answer arrives before the screen is left behind: every query a test starts ends inside it.
bool detailAnswered(AppHarness& h) {
    // This is false when no detail screen is visible, or when its data source never reaches the
    // three rows of trackingAnswer.
    auto* detail = h.visible<ExpressDetailViewController>();
    return detail && h.waitFor([detail] { return detail->dataSourceArray.size() == 3; });
}

class Home : public ::testing::Test {
protected:
    // The fixture member services is built before SetUp runs, so SetUp can only check that it
    // started. A failure there ends the test before any harness exists.
    void SetUp() override {
        ASSERT_TRUE(services.started());
        // Any query in any test that reaches billQuery.do gets a 200 text/xml reply with the same
        // three steps.
        services.tracking.reply("billQuery.do", 200, "text/xml", trackingAnswer());
        // Cleared so that each test's sound and vibration record starts empty.
        SystemSound::clearHistory();
    }
    FirmServices services;
};
} // namespace

TEST_F(Home, LaysOutItsTopBarBodyAndCarousel) {
    // A fresh harness is built for each height, so no state carries over from the first pass.
    for (double height : {568.0, 480.0}) {
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        IndexViewController* s = home(h);
        ASSERT_NE(s, nullptr);
        // Without Options.firstStart, no guide is built.
        EXPECT_EQ(s->guideScrollview, nullptr);
        EXPECT_EQ(h.visibleScreen(), s);
        EXPECT_TRUE(s->view()->findChild<Button*>("leftBtn")->isHidden());
        EXPECT_TRUE(h.app()->navOne->isNavigationBarHidden());
        EXPECT_EQ(s->searchView->frame().origin(), (Point{60, 20}));
        EXPECT_EQ(s->scanBtn->frame(), (Rect{0, 20, 56, 43}));
        EXPECT_EQ(s->noticeBtn->frame(), (Rect{264, 20, 56, 43}));
        EXPECT_EQ(s->noticeBtn->tag(), 1);
        EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateNormal), "notice-normal.png");
        EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateHighlighted), "notice-selected.png");
        // Outside search mode the background panel has zero height and sits just below the search
        // bar.
        EXPECT_EQ(s->backgroundView->frame(), (Rect{0, s->searchView->frame().maxY(), 320, 0}));
        EXPECT_EQ(s->searchTableView->tableFooterView(), s->footView);
        EXPECT_EQ(s->carousel->frame(), (Rect{0, 0, 320, 100}));
        EXPECT_EQ(s->carousel->parentWidget(), s->scrollview->contentContainer());
        EXPECT_EQ(s->carousel->pageControl()->backgroundColor(), QColor(170, 170, 170));
        EXPECT_EQ(s->carousel->pageControl()->numberOfPages(), 5);
        // Only the 480 screen gets a scrollable content size, 528 tall. The 568 screen leaves it
        // empty, so the page never scrolls there.
        EXPECT_EQ(s->scrollview->contentSize(), height == 480 ? (Size{320, 528}) : (Size{}));
        // Nothing of the top bar or body may be lost under the tab bar or off screen.
        EXPECT_LE(s->scrollview->frame().maxY(), height - 49);
        EXPECT_TRUE(h.reachable(s->searchTextFd));
        EXPECT_TRUE(h.reachable(s->queryBtn));
        EXPECT_FALSE(s->searchTextFd->isFirstResponder()) << "search mode only begins with a touch";
        // The tags run 0 to 5 and match the index, because itemBtnAction chooses the screen by
        // tag.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(s->itemButtons.at(i)->tag(), i);
    }
}

TEST_F(Home, APlainWheelTurnsTheCarouselUnlessThePageAroundItScrolls) {
    // The page under the carousel scrolls up and down only on the 3.5-inch screen.
    const struct {
        double height;
        int page;
        double pageScrolled;
    } cases[] = {{568, 1, 0}, {480, 0, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        AppHarness::Options o;
        o.screenHeight = c.height;
        AppHarness h(o);
        IndexViewController* s = home(h);
        ASSERT_NE(s, nullptr);
        SubScrollView* carousel = s->carousel;
        WheelSupport::wheelDown(carousel, {160, 50});
        EXPECT_EQ(carousel->scrollView()->contentOffset().x, 320.0 * c.page);
        EXPECT_EQ(carousel->pageControl()->currentPage(), c.page) << "the dots follow the wheel";
        EXPECT_EQ(s->scrollview->contentOffset().y, c.pageScrolled);
        if (c.page == 1) {
            // With -1 as the third argument, the same call brings the carousel back to offset 0
            // and its dots back to page 0.
            WheelSupport::wheelDown(carousel, {160, 50}, -1);
            EXPECT_EQ(carousel->scrollView()->contentOffset().x, 0);
            EXPECT_EQ(carousel->pageControl()->currentPage(), 0);
        }
    }
    // The first-start guide over the whole shell leafs by the wheel too.
    AppHarness::Options o;
    o.firstStart = true;
    AppHarness h(o);
    ScrollView* guide = home(h)->guideScrollview;
    ASSERT_NE(guide, nullptr);
    WheelSupport::wheelDown(guide, {160, 300});
    // 320 is exactly one guide page wide.
    EXPECT_EQ(guide->contentOffset().x, 320);
}

TEST_F(Home, SearchModeWidensTheFieldAndRereadsTheHistory) {
    AppHarness h;
    IndexViewController* s = home(h);
    // The frames are kept from before search mode, so the widening by 50 and the restore after
    // cancelling can be checked against them.
    const Rect view = s->searchView->frame(), bg = s->searchBackgroundImageView->frame(),
               field = s->searchTextFd->frame(), logo = s->searchLogoImageView->frame();
    // The second row is the newer of the two, so it must come out first in the list.
    h.app()->queryDb->insertIntoCodeHistoryTable("7700000001", "2026-12-13 08:05");
    h.app()->queryDb->insertIntoCodeHistoryTable("7700000002", "2026-12-14 09:10");

    h.tap(s->searchTextFd);
    ASSERT_TRUE(s->searchTextFd->isFirstResponder());
    // Entering search mode moves the bar to x 10 and widens it by 50, the room freed by hiding the
    // scan button.
    EXPECT_EQ(s->searchView->frame(), (Rect{10, view.y, view.width + 50, view.height}));
    EXPECT_EQ(s->searchBackgroundImageView->frame(), (Rect{bg.x, bg.y, bg.width + 50, bg.height}));
    EXPECT_EQ(s->searchTextFd->frame(), (Rect{field.x, field.y, field.width + 50, field.height}));
    // The logo follows the widened field, so its x equals the field's new maxX.
    EXPECT_EQ(s->searchLogoImageView->frame(), (Rect{s->searchTextFd->frame().maxX(), logo.y, logo.width, logo.height}));
    EXPECT_TRUE(s->scanBtn->isHidden());
    // Tag 2 marks the notice button in its cancel role. Tag 1 is its normal notice role.
    EXPECT_EQ(s->noticeBtn->tag(), 2);
    EXPECT_EQ(s->noticeBtn->titleForState(ControlStateNormal), "取消");
    EXPECT_TRUE(s->noticeBtn->imageNameForState(ControlStateNormal).isEmpty());
    // The list fills the panel down to the tab bar.
    EXPECT_EQ(s->searchTableView->frame(), (Rect{0, 0, 320, 568 - 49 - s->searchView->frame().maxY()}));
    // The background panel grows to the screen height less 20.
    EXPECT_EQ(s->backgroundView->frame(), (Rect{0, s->searchView->frame().maxY(), 320, 568 - 20}));

    // Newest first, with the header, 60-point rows and the time from its sixth character.
    ASSERT_EQ(s->searchTableView->numberOfRowsInSection(0), 2);
    auto* first = qobject_cast<SearchTableViewCell*>(s->searchTableView->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->orderLabel->text(), "7700000002");
    // The time label drops the first five characters of the stored time, the year and its dash.
    EXPECT_EQ(first->timeLabel->text(), "12-14 09:10");
    EXPECT_EQ(first->backgroundColor(), QColor(250, 250, 250));
    EXPECT_EQ(s->searchTableView->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height, 60);
    QWidget* header = s->searchTableView->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(ViewGeometry::frame(header).height, 40);
    EXPECT_EQ(header->findChild<Label*>()->text(), "查件历史");

    // "取消" leaves search mode and keeps what was typed.
    QTest::keyClicks(s->searchTextFd->lineEdit(), "77");
    h.tap(s->noticeBtn);
    EXPECT_FALSE(s->searchTextFd->isFirstResponder());
    EXPECT_EQ(s->searchTextFd->text(), "77");
    EXPECT_EQ(s->searchView->frame(), view);
    EXPECT_EQ(s->searchTextFd->frame(), field);
    EXPECT_EQ(s->searchLogoImageView->frame(), logo);
    EXPECT_FALSE(s->scanBtn->isHidden());
    EXPECT_EQ(s->noticeBtn->tag(), 1);
    EXPECT_EQ(s->noticeBtn->titleForState(ControlStateNormal), "");
    EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateNormal), "notice-normal.png");
    // Leaving search mode collapses the list to zero height.
    EXPECT_EQ(s->searchTableView->frame(), (Rect{0, 0, 320, 0}));
    EXPECT_EQ(s->backgroundView->frame().height, 0);
    // Cancelling pushes nothing.
    EXPECT_EQ(stackSize(h), 1u);
}

TEST_F(Home, TypedQueryStoresARowAndOpensTheSteps) {
    AppHarness h;
    IndexViewController* s = home(h);
    h.type(s->searchTextFd, "7700123456");
    h.tap(s->queryBtn);

    const auto rows = history(h);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).value("code"), "7700123456");
    // searchTime is stored to the minute, with no seconds.
    EXPECT_EQ(rows.at(0).value("searchTime"), "2026-12-14 09:30");
    // A query that goes through empties the field and leaves search mode, so the notice button is
    // back at tag 1.
    EXPECT_EQ(s->searchTextFd->text(), "");
    EXPECT_FALSE(s->searchTextFd->isFirstResponder());
    EXPECT_EQ(s->noticeBtn->tag(), 1);

    auto* detail = h.visible<ExpressDetailViewController>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->expressOrder(), std::optional<QString>("7700123456"));
    ASSERT_TRUE(services.tracking.waitForRequests("billQuery.do"));
    // The typed code reaches the tracking service as the billCode query item.
    EXPECT_EQ(services.tracking.lastRequest().queryItems.value("billCode"), "7700123456");
    ASSERT_TRUE(h.waitFor([detail] { return detail->dataSourceArray.size() == 3; }));
    auto cell = [detail](int r) {
        return qobject_cast<ExpressTableViewCellThree*>(detail->expressTableView->cellForRowAtIndexPath(IndexPath::forRow(r, 0)));
    };
    ASSERT_TRUE(cell(0) && cell(2));
    // Row 0 shows the last Step of trackingAnswer. Its time label is cut to minutes, so a time
    // ending 10:10:10 shows as 10:10.
    EXPECT_EQ(cell(0)->stateContentLabel->text(), "已签收");
    EXPECT_EQ(cell(0)->stateImageView->imageName(), "hork.png");
    EXPECT_EQ(cell(0)->stateTimeLabel->text(), "2026-12-03 10:10");
    EXPECT_EQ(cell(2)->stateContentLabel->text(), "已揽收");
    // Row 2 is the oldest step and gets the other icon.
    EXPECT_EQ(cell(2)->stateImageView->imageName(), "up-arrow.png");
}

TEST_F(Home, QueryNeedsSixCharactersOfAnyKind) {
    AppHarness h;
    IndexViewController* s = home(h);
    // Five characters are one too few: the query is refused with a HUD notice and nothing is
    // stored or pushed.
    h.type(s->searchTextFd, "77001");
    h.tap(s->queryBtn);
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:请输入运单号"});
    EXPECT_TRUE(history(h).isEmpty());
    EXPECT_EQ(stackSize(h), 1u);
    EXPECT_TRUE(s->searchTextFd->isFirstResponder()) << "a refused query stays in search mode";
    EXPECT_EQ(s->searchTextFd->text(), "77001");

    s->searchTextFd->setText(QString());
    // Six spaces are accepted as they stand. The check counts characters and does not trim, and
    // the spaces themselves are stored and queried.
    QTest::keyClicks(s->searchTextFd->lineEdit(), "      ");
    h.tap(s->queryBtn);
    ASSERT_EQ(history(h).size(), 1);
    EXPECT_EQ(history(h).at(0).value("code"), "      ");
    ASSERT_NE(h.visible<ExpressDetailViewController>(), nullptr);
    EXPECT_EQ(h.visible<ExpressDetailViewController>()->expressOrder(), std::optional<QString>("      "));
    // Waiting here makes the query started by this test end before the harness goes away.
    EXPECT_TRUE(detailAnswered(h));
}

TEST_F(Home, RepeatedQueriesKeepTwoRowsAndARowTapAddsNone) {
    AppHarness h;
    IndexViewController* s = home(h);
    // The same code is queried twice, and both rows are kept.
    for (int i = 0; i < 2; ++i) {
        h.type(s->searchTextFd, "7700999999");
        h.tap(s->queryBtn);
        ASSERT_EQ(stackSize(h), 2u);
        ASSERT_TRUE(detailAnswered(h));
        // Popping without animation and settling brings the home screen back before the next round
        // types.
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.settle();
    }
    EXPECT_EQ(history(h).size(), 2);

    h.tap(s->searchTextFd);
    // Entering search mode rereads the store into queryArray.
    ASSERT_EQ(s->queryArray.size(), 2);
    // Tapping a history row opens the detail for that code without writing another row.
    s->searchTableView->simulateTapOnRow(IndexPath::forRow(1, 0));
    h.settle();
    EXPECT_EQ(history(h).size(), 2);
    auto* detail = h.visible<ExpressDetailViewController>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->expressOrder(), std::optional<QString>("7700999999"));
    ASSERT_TRUE(detailAnswered(h));
    EXPECT_FALSE(s->searchTextFd->isFirstResponder());
    // The tapped row is deselected as the detail opens.
    EXPECT_FALSE(s->searchTableView->indexPathForSelectedRow().has_value());

    // Clearing empties store and list; clearing again leaves them empty.
    h.app()->navOne->popToRootViewControllerAnimated(false);
    h.settle();
    h.tap(s->searchTextFd);
    // The second pass checks that clearing an empty history keeps everything empty.
    for (int i = 0; i < 2; ++i) {
        h.tap(s->clearBtn);
        EXPECT_TRUE(history(h).isEmpty());
        EXPECT_TRUE(s->queryArray.isEmpty());
        EXPECT_EQ(s->searchTableView->numberOfRowsInSection(0), 0);
    }
}

TEST_F(Home, ClearingAHistoryScrolledDownLeavesThePanelInView) {
    AppHarness h;
    IndexViewController* s = home(h);
    // Codes run from 7700000000 to 7700000029; arg pads i to two digits with zeros.
    for (int i = 0; i < 30; ++i)
        h.app()->queryDb->insertIntoCodeHistoryTable(QString("77000000%1").arg(i, 2, 10, QChar('0')),
                                                      "2026-12-13 08:05");
    h.tap(s->searchTextFd);
    TableView* table = s->searchTableView;
    ASSERT_EQ(table->numberOfRowsInSection(0), 30);
    // Down to the clear button at the end of the list, with the finger.
    for (int i = 0; i < 8 && !h.reachable(s->clearBtn); ++i)
        table->simulateDrag({160, 200}, {160, 20}, 1000);
    ASSERT_TRUE(h.reachable(s->clearBtn));
    // The list must really have been scrolled far down before the clear.
    ASSERT_GT(table->contentOffset().y, 1000);

    h.tap(s->clearBtn);
    // Clearing resets the list's offset to 0, so the header and the clear button come back into
    // view.
    EXPECT_EQ(table->contentOffset().y, 0);
    QWidget* header = table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(h.reachable(header));
    EXPECT_TRUE(h.reachable(s->clearBtn));
    // And so it stays after "取消" and a new search.
    h.tap(s->noticeBtn);
    h.tap(s->searchTextFd);
    EXPECT_TRUE(h.reachable(table->headerViewForSection(0)));
    EXPECT_TRUE(h.reachable(s->clearBtn));
}

TEST_F(Home, TheHistoryListFillsThePanelOnBothHeights) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        IndexViewController* s = home(h);
        for (int i = 0; i < 3; ++i)
            h.app()->queryDb->insertIntoCodeHistoryTable(QString("770000000%1").arg(i), "2026-12-13 08:05");
        h.tap(s->searchTextFd);
        // The list's rectangle is taken in window coordinates so its bottom can be compared with
        // the screen height.
        const QRect list(s->searchTableView->mapTo(h.window(), QPoint(0, 0)), s->searchTableView->size());
        // QRect::bottom() is inclusive, hence the +1. On 568 the list must end at 519, just above
        // the 49-point tab bar.
        EXPECT_EQ(list.bottom() + 1, height - 49) << "down to the tab bar";
        // Three rows and the clear button fit on both screens.
        EXPECT_TRUE(h.reachable(s->searchTableView->cellForRowAtIndexPath(IndexPath::forRow(2, 0))));
        EXPECT_TRUE(h.reachable(s->clearBtn));
    }
}

TEST_F(Home, NoticeArrivalSignalsByTheRecord) {
    struct Case {
        const char* name;
        std::optional<QMap<QString, QString>> record;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"no record", std::nullopt, {}},
        {"vibrate only", QMap<QString, QString>{{"Vibrate", "1"}, {"Sound", "0"}}, {"vibrate"}},
        {"both", QMap<QString, QString>{{"Vibrate", "1"}, {"Sound", "1"}}, {"vibrate", "颤音.mp3"}},
        {"sound only", QMap<QString, QString>{{"Vibrate", "0"}, {"Sound", "1"}}, {"颤音.mp3"}},
        {"flags missing", QMap<QString, QString>{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppHarness h;
        // The no-record case saves nothing, so no member is signed in.
        if (c.record) signIn(*c.record);
        // Cleared again after sign-in and before the screen is built, so only the notification's
        // signals are heard.
        SystemSound::clearHistory();
        IndexViewController* s = home(h);
        NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
        QStringList heard;
        // Entries other than "vibrate" carry a prefix and a colon; section(':', 1) keeps what
        // follows the first colon, the sound file name.
        for (const QString& e : SystemSound::history()) heard << (e == "vibrate" ? e : e.section(':', 1));
        EXPECT_EQ(heard, c.expected);
        // Whatever the flags say, and even with no record, the button shows the unread image and
        // newNotice is set.
        EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateNormal), "unKnown-notice.png");
        EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateHighlighted), "unKnown-notice.png");
        EXPECT_TRUE(UserDefaults::standard().boolForKey("newNotice"));
    }
}

TEST_F(Home, NoticeInSearchModeOnlyMarksItUnread) {
    AppHarness h;
    signIn({{"Vibrate", "1"}, {"Sound", "1"}});
    IndexViewController* s = home(h);
    h.tap(s->searchTextFd);
    // In search mode the notice plays nothing, and the button keeps its cancel title with no
    // image.
    NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
    EXPECT_TRUE(SystemSound::history().isEmpty());
    EXPECT_TRUE(s->noticeBtn->imageNameForState(ControlStateNormal).isEmpty());
    EXPECT_EQ(s->noticeBtn->titleForState(ControlStateNormal), "取消");
    EXPECT_TRUE(UserDefaults::standard().boolForKey("newNotice"));
    h.tap(s->noticeBtn);
    // Leaving search mode brings up the unread image that arrived during search.
    EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateNormal), "unKnown-notice.png");
}

TEST_F(Home, NoticeButtonNeedsAMember) {
    AppHarness::Options o;
    // A launch with a remote notification payload marks the notice unread from the start.
    o.launchOptions = {{Application::kLaunchOptionsRemoteNotificationKey, QVariantMap{{"aps", QVariantMap{{"alert", "x"}}}}}};
    AppHarness h(o);
    IndexViewController* s = home(h);
    EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateNormal), "unKnown-notice.png");

    // Without a member the tap presents the login stack and leaves the unread flag set.
    h.tap(s->noticeBtn);
    EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);
    EXPECT_TRUE(UserDefaults::standard().boolForKey("newNotice"));
    h.tabs()->dismissViewControllerAnimated(false);
    h.settle();

    signIn();
    h.tap(s->noticeBtn);
    // With a member the tap clears the unread flag, restores the normal images and pushes
    // noticeVC.
    EXPECT_FALSE(UserDefaults::standard().boolForKey("newNotice"));
    EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateNormal), "notice-normal.png");
    EXPECT_EQ(s->noticeBtn->imageNameForState(ControlStateHighlighted), "notice-selected.png");
    EXPECT_EQ(h.app()->navOne->topViewController()->sceneIdentifier(), "noticeVC");
}

namespace {
// Whether the field draws a caret: its picture changes once its editor is told, for sure,
// that it has lost the focus (which hides a caret and nothing else).
bool showsCaret(TextField* field) {
    // The event goes straight to the line edit and stays there afterwards, so the field is left as
    // if it had lost focus.
    const QImage shown = field->grab().toImage();
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(field->lineEdit(), &out);
    return field->grab().toImage() != shown;
}
} // namespace

TEST_F(Home, OnlyAnEditingQueryFieldShowsACaret) {
    AppHarness h;
    IndexViewController* s = home(h);
    // Settling first lets the screen's first show complete before the caret is checked.
    h.settle();
    EXPECT_FALSE(s->searchTextFd->isFirstResponder());
    EXPECT_FALSE(showsCaret(s->searchTextFd)) << "on first show";

    h.tap(s->searchTextFd);
    ASSERT_TRUE(s->searchTextFd->isFirstResponder());
    // The check must see a caret when the field is editing, otherwise its false results would
    // prove nothing.
    EXPECT_TRUE(showsCaret(s->searchTextFd)) << "the check sees a caret where there is one";
    h.tap(s->noticeBtn);
    EXPECT_FALSE(showsCaret(s->searchTextFd)) << "after editing ends";

    // The login stack comes and goes over the home screen.
    h.tap(s->noticeBtn);
    ASSERT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);
    h.tabs()->dismissViewControllerAnimated(false);
    h.settle();
    EXPECT_FALSE(s->searchTextFd->isFirstResponder());
    // Dismissing the login stack must not give focus back to the query field.
    EXPECT_FALSE(s->searchTextFd->lineEdit()->hasFocus());
    EXPECT_FALSE(showsCaret(s->searchTextFd)) << "after the login stack is dismissed";
}

TEST_F(Home, ItemButtonsGateAndOpenTheirScreens) {
    struct Case {
        int tag;
        bool signedIn;
        QString title; // empty: the login stack comes up, nothing is pushed
    };
    const QList<Case> cases = {
        {0, false, ""},        {1, false, ""},        {0, true, "状态查询"}, {1, true, "在线下单"},
        {2, false, "服务网点"}, {4, false, "工具"},     {5, false, "扩展服务"}, {3, true, "运费查询"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        AppHarness h;
        if (c.signedIn) signIn();
        IndexViewController* s = home(h);
        h.tap(s->itemButtons.at(c.tag));
        if (c.title.isEmpty()) {
            EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);
            EXPECT_EQ(stackSize(h), 1u);
        } else {
            EXPECT_EQ(h.tabs()->presentedViewController(), nullptr);
            EXPECT_EQ(topTitle(h), c.title);
        }
    }
    // The freight screen hangs on item 3 in the scene; the screen's own action does nothing for it.
    AppHarness h;
    IndexViewController* s = home(h);
    // Calling itemBtnAction with tag 3, 6 or -1 pushes and presents nothing.
    for (int tag : {3, 6, -1}) {
        // A throwaway button on the stack is enough, since only its tag is read.
        Button other;
        other.setTag(tag);
        s->itemBtnAction(&other);
    }
    EXPECT_EQ(stackSize(h), 1u);
    EXPECT_EQ(h.tabs()->presentedViewController(), nullptr);
}

TEST_F(Home, ActivityButtonsHandTheirTypeOn) {
    AppHarness h;
    IndexViewController* s = home(h);
    for (int i = 0; i < 3; ++i) {
        h.tap(s->activityButtons.at(i));
        ViewController* page = h.app()->navOne->topViewController();
        EXPECT_EQ(page->sceneIdentifier(), "activeNewsVC");
        // Button i hands on a type of i + 1 as a string, so the three buttons give "1" to "3".
        EXPECT_EQ(page->property("type").toString(), QString::number(i + 1));
        // Going back to the root between taps keeps each check on a single pushed page.
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.settle();
    }
}

TEST_F(Home, GuideShowsOnceOverTheWholeShell) {
    struct Case {
        double height;
        QStringList images;
        Rect button;
    };
    const QList<Case> cases = {
        {568, {"guide-one.png", "guide-two.png", "guide-three.png", "guide-four-normal.png"}, {55, 440, 210, 42}},
        {480, {"guide3.5-1.png", "guide3.5-2.png", "guide3.5-3.png", "guide3.5-4.png"}, {55, 382, 210, 42}},
    };
    for (const Case& c : cases) {
        AppHarness::Options o;
        o.screenHeight = c.height;
        o.firstStart = true;
        AppHarness h(o);
        IndexViewController* s = home(h);
        ScrollView* guide = s->guideScrollview;
        ASSERT_NE(guide, nullptr);
        EXPECT_EQ(guide->parentWidget(), h.tabs()->view());
        EXPECT_EQ(guide->frame(), (Rect{0, 0, 320, c.height}));
        // Four pages of 320 make the content 1280 wide.
        EXPECT_EQ(guide->contentSize(), (Size{1280, c.height}));
        EXPECT_TRUE(guide->isPagingEnabled());
        QStringList shown;
        // Only direct children are read, so the result lists the page images in order.
        for (auto* page : guide->contentContainer()->findChildren<ImageView*>(Qt::FindDirectChildrenOnly)) {
            shown << page->imageName();
            // Each page must have loaded its picture, not just its name.
            EXPECT_FALSE(page->pixmap().isNull());
        }
        EXPECT_EQ(shown, c.images);
        auto* button = guide->findChild<Button*>("guideButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->frame(), c.button);
        // It covers both tabs and their bar.
        EXPECT_FALSE(h.reachable(h.tabs()->buttons().at(1)));
        EXPECT_FALSE(h.reachable(s->scanBtn));

        // After passGuide the screen drops its guide pointer and the tab buttons can be reached
        // again.
        passGuide(h);
        EXPECT_EQ(s->guideScrollview, nullptr);
        EXPECT_TRUE(h.reachable(h.tabs()->buttons().at(1)));
        UserDefaults::reload(); // what was written to disk
        EXPECT_TRUE(UserDefaults::standard().boolForKey("firstLogin"));
    }
    // A start after the guide was passed shows none.
    AppHarness::Options o;
    o.firstStart = true;
    // The launch is held back so the firstLogin flag can be written before the app starts.
    o.launch = false;
    AppHarness h(o);
    UserDefaults::standard().setBool(true, "firstLogin");
    h.launch();
    // With firstLogin already true, the launch builds no guide even though firstStart is set.
    EXPECT_EQ(home(h)->guideScrollview, nullptr);
}
