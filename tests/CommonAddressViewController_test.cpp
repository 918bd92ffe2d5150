/*
 * Drives the common-address book screen through a harness with a fake server: the list load on
 * opening and on each refresh notification, the rows' text and layout, odd or failed list answers,
 * deleting through a swiped-open row, and choosing an entry by tapping. The BookTest fixture
 * extends the signed-in fixture and collects every address posted under the chosen-address
 * notification, so a test can tell whether a tap chose anything. open() queues the list answer
 * before pushing the book and waits until that single request has been answered. Wheel and
 * trackpad input must scroll the list and keep at most one row open, tracked in the book's
 * tempCell.
 */
#include "AccountSupport.h"
#include "AddAddressViewController.h"
#include "AddressSupport.h"
#include "CommonAddressViewController.h"
#include "DravUtilityButtonView.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "SignInRecord.h"
#include "TestEnv.h"
#include "TouchTracker.h"
#include "UserDefaults.h"
#include "WheelSupport.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

using namespace AddressSupport;
using AccountSupport::waitForHud;

namespace {

// Endpoint paths as the fake server keys them: list, delete and set-default.
const QString kList = QStringLiteral("MA/List.ashx");
const QString kDel = QStringLiteral("MA/Del.ashx");
const QString kSet = QStringLiteral("MA/Set.ashx");

// Each test gets a signed-in app; `book` stays null until open() or openBook() is called.
struct BookTest : SignedInTest {
    CommonAddressViewController* book = nullptr;
    QList<AddressModel> chosen;

    void SetUp() override {
        SignedInTest::SetUp();
        // Registered under the fixture's own `observer` object; an object that is not an
        // AddressModel fails the any_cast and is ignored.
        NotificationCenter::defaultCenter().addObserver(
            &observer, CommonAddressViewController::chosenAddressNotification,
            [this](const std::any& object) {
                if (const auto* m = std::any_cast<AddressModel>(&object)) chosen << *m;
            });
    }
    // Opens the book on a list of `entries` and waits for it to show them.
    void open(const QJsonArray& entries, const QString& identify = QString()) {
        services.main.replyJson(kList, listAnswer(entries));
        book = openBook(h, identify);
        ASSERT_NE(book, nullptr);
        // Both conditions are needed: exactly one list request was sent, and the HUD has left its
        // status state, meaning the answer has been handled; settle() then lets the layout finish
        // before the test looks at rows.
        ASSERT_TRUE(h.waitFor([&] {
            return services.main.requestCount(kList) == 1 && h.hudKind() != ProgressHUD::Kind::Status;
        }));
        h.settle();
    }
    // Ids in the book's own array order, with "?" for an entry that has no id, so the case tables
    // can compare the shown list directly.
    QStringList shownIds() const {
        QStringList ids;
        for (const AddressModel& m : book->commonAddressArray)
            ids << m.addressId.value_or("?");
        return ids;
    }
    // Owner object for the chosen-address observer registered in SetUp.
    QObject observer;
};

// Keeps what the window shows at this point, for a look, when screenshots are asked for.
void look(AppHarness& h, const QString& name) {
    // Without the environment variable this does nothing, so ordinary runs take no screenshots.
    const QString dir = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) h.screenshot(dir + "/" + name + ".png");
}

QJsonArray threeEntries() {
    // The third argument of entry() is the county (it is "西湖区" for the long-text test); a2 has an
    // empty one, so its address shows three parts instead of four.
    return QJsonArray{entry("a1", "林汐"), entry("a2", "周岚", ""), entry("a3", "陈默")};
}

} // namespace

TEST_F(BookTest, LoadsTheMembersListAndReloadsOnEachSaveWithTheRefreshText) {
    open(threeEntries());
    // The first load shows its own status text, different from the refresh text checked in the
    // loop below.
    EXPECT_EQ(h.hudHistory().first(), "status:加载中...");
    const WireRequest list = services.main.lastRequest(kList);
    EXPECT_EQ(list.form, (QMap<QString, QString>{{"token", kToken}, {"mid", kMemberId}}));
    // The form is the same map either way; only the body shows the order on the wire, where "mid"
    // sorts before "token".
    EXPECT_EQ(list.body, "mid=1024&token=tk-1024") << "keys go out sorted";

    View* v = book->view();
    EXPECT_EQ(v->findChild<Label*>("titleLabel")->text(), "常用地址");
    EXPECT_EQ(book->addBtn->frame(), (Rect{262, 22, 58, 39}));
    EXPECT_TRUE(h.reachable(book->addBtn)) << "the add button lies over the drawn bar";
    // The table starts just under the 65-point bar and fills the rest of a 568-point-high window.
    EXPECT_EQ(book->commonADTableView->frame(), (Rect{0, 65, 320, 568 - 65}));
    EXPECT_EQ(book->commonADTableView->numberOfSections(), 3);
    // Each entry is its own section: 20 gap + 100 row + 20 gap puts section 1's row at y = 140.
    EXPECT_EQ(book->commonADTableView->rectForRowAtIndexPath({1, 0}), (Rect{0, 140, 320, 100}))
        << "rows 100 high under 20-point gaps";

    // Four parts with a county, three without.
    EXPECT_EQ(bookCell(book, 0)->nameLabel->text(), "林汐");
    EXPECT_EQ(bookCell(book, 0)->phoneLabel->text(), "13900139000");
    EXPECT_EQ(bookCell(book, 0)->contentLabel->text(), "浙江省/杭州市/西湖区/文三路 90 号");
    EXPECT_EQ(bookCell(book, 1)->contentLabel->text(), "浙江省/杭州市/文三路 90 号");

    // Each refresh notification sends one more list request, so after the initial load the totals
    // reach 2 and then 3.
    for (int n = 2; n <= 3; ++n) {
        ProgressHUD::clearHistory();
        NotificationCenter::defaultCenter().postNotificationName(
            CommonAddressViewController::refreshNotification);
        EXPECT_EQ(h.hudHistory().value(0), "status:刷新中...");
        ASSERT_TRUE(services.main.waitForRequests(kList, n));
    }
    // Lets the last reload's answer be handled before the fixture tears down.
    TestEnv::waitUntil([&] { return h.hudKind() != ProgressHUD::Kind::Status; });
}

TEST_F(BookTest, OddListAnswersShowANoticeOrTheFailureAndNeverCrash) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString hud;     // the last HUD entry
        QStringList ids; // entries shown afterwards ("?" for one without an id)
    };
    // A known two-entry list that is loaded before each case, so the cases that keep the shown
    // list have something to keep.
    const QByteArray twoEntries =
        QJsonDocument(listAnswer({entry("k1", "甲"), entry("k2", "乙")})).toJson(QJsonDocument::Compact);
    const Case cases[] = {
        {"an empty book", 200, R"({"IsSuccess":true,"data":[]})", "notice:暂无常用地址信息", {}},
        {"no data at all", 200, R"({"IsSuccess":true})", "notice:暂无常用地址信息", {}},
        {"data that is not a list",
         200,
         R"({"IsSuccess":true,"data":{"id":"x"}})",
         "notice:暂无常用地址信息",
         {}},
        {"null fields and a missing id",
         200,
         R"({"IsSuccess":true,"data":[{"name":null,"id":null},7]})",
         "",
         {"?"}},
        {"a refusal keeps what was shown",
         200,
         R"({"IsSuccess":false,"Code":103,"Msg":"系统繁忙"})",
         "error:系统繁忙",
         {"k1", "k2"}},
        {"a server error", 500, "oops", "error:加载失败", {"k1", "k2"}},
        {"not JSON", 200, "<html>", "error:加载失败", {"k1", "k2"}},
    };
    // Starts on an empty book; each case then drives two refreshes of its own.
    open({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Two one-shot answers are queued: the first refresh receives the two entries, the second
        // receives the case's answer.
        services.main.replyOnce(kList, 200, "application/json", twoEntries);
        services.main.replyOnce(kList, c.status, "application/json", c.body);
        NotificationCenter::defaultCenter().postNotificationName(
            CommonAddressViewController::refreshNotification);
        ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        ProgressHUD::clearHistory();
        NotificationCenter::defaultCenter().postNotificationName(
            CommonAddressViewController::refreshNotification);
        ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        const QStringList history = h.hudHistory();
        // An empty expected HUD means the case only checks the rows, not the last HUD entry.
        if (!c.hud.isEmpty()) {
            EXPECT_EQ(history.last(), c.hud);
        }
        EXPECT_EQ(shownIds(), c.ids);
        // One section per shown entry, so an empty list leaves no sections at all.
        EXPECT_EQ(book->commonADTableView->numberOfSections(), c.ids.size());
        // A null name shows as empty text, and the bare 7 in that answer produces no row, leaving
        // one id-less entry.
        if (c.ids == QStringList{"?"}) {
            EXPECT_EQ(bookCell(book, 0)->nameLabel->text(), "");
        }
        h.advance(2);
    }
}

TEST_F(BookTest, AnExpiredSignInEndsOnTheListAndTheLoginStackComesUp) {
    // A refusal with code 102 ends the sign-in as soon as the list answer arrives.
    services.main.replyJson(kList, AccountSupport::refusal("登录已过期", 102));
    book = openBook(h);
    ASSERT_TRUE(waitForHud(h, "error:登录已过期"));
    // The stored sign-in record is removed from user defaults.
    EXPECT_FALSE(UserDefaults::standard().objectForKey(SignInRecord::key).isValid());
    EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);

    // Closed without signing in: the book sends nothing for nobody.
    h.app()->loginNv->dismissViewControllerAnimated(false);
    h.settle();
    ProgressHUD::clearHistory();
    NotificationCenter::defaultCenter().postNotificationName(
        CommonAddressViewController::refreshNotification);
    h.settle();
    // Still only the first request: without a sign-in the refresh sends nothing and shows a notice
    // instead of a status.
    EXPECT_EQ(services.main.requestCount(kList), 1);
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:加载失败"});
    // The refresh without a sign-in brings the login stack up again.
    EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);
}

TEST_F(BookTest, DeletingRemovesExactlyThatEntryAndOnlyOnSuccess) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString hud;
        QStringList ids;
    };
    const Case cases[] = {
        {"accepted", 200, R"({"IsSuccess":true,"Msg":"删除成功"})", "", {"a1", "a3"}},
        {"refused",
         200,
         R"({"IsSuccess":false,"Code":0,"Msg":"地址不存在"})",
         "error:地址不存在",
         {"a1", "a2", "a3"}},
        {"dropped", 200, "", "error:删除失败", {"a1", "a2", "a3"}},
        {"server error", 502, "bad gateway", "error:删除失败", {"a1", "a2", "a3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        services.main.clearRequests();
        // An empty body stands for a connection cut partway through an otherwise successful
        // answer.
        if (c.body.isEmpty())
            services.main.closeMidAnswer(kDel, 200, "application/json", R"({"IsSuccess":true})");
        else
            services.main.reply(kDel, c.status, "application/json", c.body);
        // Opening again each round queues a fresh three-entry list, so every case deletes from the
        // same starting rows.
        open(threeEntries());
        // Dragging row 1 from x 300 to x 100 opens it; state 2 is the open state these tests use,
        // and it shows the right-hand buttons, where index 1 deletes and index 0 edits.
        dragBookRow(book, 1, 300, 100);
        ASSERT_EQ(bookCell(book, 1)->cellState(), 2);
        ProgressHUD::clearHistory();
        h.tap(bookCell(book, 1)->rightUtilityButtons.at(1));
        EXPECT_EQ(h.hudHistory().value(0), "status:删除中...");
        ASSERT_TRUE(services.main.waitForRequests(kDel));
        // The request names the dragged row's id together with the sign-in token and member id.
        EXPECT_EQ(services.main.lastRequest(kDel).form,
                  (QMap<QString, QString>{{"token", kToken}, {"mid", kMemberId}, {"id", "a2"}}));
        ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        if (!c.hud.isEmpty()) {
            EXPECT_EQ(h.hudHistory().last(), c.hud);
        }
        // On success only a2 is gone; a refusal, a cut answer or a server error leaves all three
        // entries.
        EXPECT_EQ(shownIds(), c.ids);
        EXPECT_EQ(book->commonADTableView->numberOfSections(), c.ids.size());
        EXPECT_EQ(services.main.requestCount(kDel), 1) << "sent once";
        // Deleting never chooses an entry.
        EXPECT_TRUE(chosen.isEmpty());
        // Pops back to the root so the next open() pushes a new book.
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.advance(2);
    }
}

// Unlike an empty list answer, which shows a notice, removing the last entry locally just empties
// the table.
TEST_F(BookTest, TheLastEntryDeletedLeavesAnEmptyTableWithoutTheNotice) {
    services.main.replyJson(kDel, QJsonObject{{"IsSuccess", true}});
    open({entry("only", "林汐")});
    ProgressHUD::clearHistory();
    dragBookRow(book, 0, 300, 100);
    h.tap(bookCell(book, 0)->rightUtilityButtons.at(1));
    ASSERT_TRUE(h.waitFor([&] { return book->commonAddressArray.isEmpty(); }));
    EXPECT_EQ(book->commonADTableView->numberOfSections(), 0);
    EXPECT_FALSE(h.hudHistory().contains("notice:暂无常用地址信息"));
}

// An entry without an id cannot be deleted or made the default; the book shows a notice instead of
// sending anything.
TEST_F(BookTest, AnEntryWithoutAnIdIsNeverNamedInARequest) {
    services.main.replyJson(kList, listAnswer({QJsonObject{{"name", "无号"}}}));
    book = openBook(h, CommonAddressViewController::sendOnlineOrder);
    ASSERT_TRUE(h.waitFor([&] { return book->commonAddressArray.size() == 1; }));
    h.settle();
    dragBookRow(book, 0, 300, 100);
    ProgressHUD::clearHistory();
    h.tap(bookCell(book, 0)->rightUtilityButtons.at(1));
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:删除失败"});
    h.advance(2);
    // Chosen for the sender, it is still handed to the order form; only the default is not set.
    TouchTracker::simulateTap(h.window(), onBookRow(book, 0, 100));
    h.settle();
    EXPECT_EQ(chosen.size(), 1);
    // Neither the delete nor the set-default endpoint was asked, even though the entry was chosen.
    EXPECT_EQ(services.main.requestCount(kDel) + services.main.requestCount(kSet), 0);
}

// The opener's identify string decides what a tap does: the sender mode chooses and sets the
// default, the receiver mode only chooses, and no identify does neither.
TEST_F(BookTest, ATapChoosesTheEntryAsItsOpenerAsked) {
    struct Case {
        QString identify;
        bool chooses, setsDefault;
    };
    const Case cases[] = {
        {CommonAddressViewController::sendOnlineOrder, true, true},
        {CommonAddressViewController::receiveOnlineOrder, true, false},
        {QString(), false, false},
    };
    // The set-default answer carries a Msg that is expected in the log below.
    services.main.replyJson(kSet, QJsonObject{{"IsSuccess", true}, {"Msg", "设置成功"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identify.toStdString());
        chosen.clear();
        services.main.clearRequests();
        open(threeEntries(), c.identify);
        ProgressHUD::clearHistory();
        // Taps the third row, entry a3.
        TouchTracker::simulateTap(h.window(), onBookRow(book, 2, 100));
        h.settle();
        EXPECT_EQ(chosen.size(), c.chooses ? 1 : 0);
        if (c.chooses) {
            EXPECT_EQ(chosen.value(0).addressId, "a3");
            EXPECT_EQ(chosen.value(0).name, "陈默");
            // The province holds the code that entry() writes, not the province name shown in the
            // row.
            EXPECT_EQ(chosen.value(0).province, "33");
        }
        // A choosing tap pops the book, so it is no longer on top; otherwise it stays.
        EXPECT_EQ(h.app()->navOne->topViewController() == book, !c.chooses)
            << "the book closes when it chose";
        // When nothing is chosen, the tapped row is not left selected.
        EXPECT_FALSE(book && !c.chooses && book->commonADTableView->indexPathForSelectedRow());
        if (c.setsDefault) {
            ASSERT_TRUE(services.main.waitForRequests(kSet));
            EXPECT_EQ(services.main.lastRequest(kSet).form,
                      (QMap<QString, QString>{{"token", kToken}, {"mid", kMemberId}, {"id", "a3"}}));
            // The set-default result goes to the log, not to the HUD.
            EXPECT_TRUE(AccountSupport::waitForLog(h, "设置成功"));
        }
        h.settle();
        EXPECT_EQ(services.main.requestCount(kSet), c.setsDefault ? 1 : 0);
        // The set-default request runs without any HUD entry, as the empty history shows.
        EXPECT_TRUE(h.hudHistory().isEmpty()) << "the default is set without the HUD";
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.advance(1);
    }
}

TEST_F(BookTest, ATapOnAnOpenRowOnlyClosesItEvenWhenOpenedForTheSender) {
    open(threeEntries(), CommonAddressViewController::sendOnlineOrder);
    // A short drag springs back, a long one opens.
    dragBookRow(book, 0, 300, 250);
    EXPECT_EQ(bookCell(book, 0)->cellState(), 0);
    dragBookRow(book, 0, 300, 150);
    ASSERT_EQ(bookCell(book, 0)->cellState(), 2);
    // The book remembers the open cell in tempCell.
    EXPECT_EQ(book->tempCell, bookCell(book, 0));

    // Even in sender mode, a tap on the open row only closes it and scrolls its content back to 0.
    TouchTracker::simulateTap(h.window(), onBookRow(book, 0, 60));
    h.settle();
    EXPECT_EQ(bookCell(book, 0)->cellState(), 0);
    EXPECT_EQ(bookCell(book, 0)->cellScrollView->contentOffset().x, 0);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(services.main.requestCount(kSet), 0);
    EXPECT_EQ(h.app()->navOne->topViewController(), book);

    // One open at a time: a touch anywhere closes the open row first.
    dragBookRow(book, 0, 300, 100);
    ASSERT_EQ(bookCell(book, 0)->cellState(), 2);
    // Starting to drag row 1 closes row 0 before row 1 opens.
    dragBookRow(book, 1, 300, 100);
    EXPECT_EQ(bookCell(book, 0)->cellState(), 0);
    EXPECT_EQ(bookCell(book, 1)->cellState(), 2);
    look(h, "book-swiped-open");
    EXPECT_TRUE(chosen.isEmpty());

    // An up-down drag scrolls the list, not the row.
    h.tap(book->view()->findChild<Label*>("titleLabel"));
    const double before = book->commonADTableView->contentOffset().y;
    // A mostly vertical drag over row 2 (x moves 2 points, y moves 60) must go to the table, not
    // the row.
    TouchTracker::simulateDrag(h.window(), onBookRow(book, 2, 160, 80), onBookRow(book, 2, 162, 20), 2000);
    EXPECT_EQ(book->commonADTableView->contentOffset().y, before) << "three rows fit: nothing to scroll";
    EXPECT_EQ(bookCell(book, 2)->cellState(), 0);
}

TEST_F(BookTest, AWheelOverAnEntryScrollsTheListAndLeavesTheEntryClosed) {
    // Three entries (360 points) fit under the bar; eight (960) do not.
    const struct {
        const char* why;
        int entries;
        double scrolled;
    } cases[] = {{"a list that fits stays", 3, 0}, {"a long list scrolls", 8, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QJsonArray entries;
        for (int i = 0; i < c.entries; ++i)
            entries << entry(QString("w%1").arg(i), QString("联系人%1").arg(i));
        services.main.clearRequests();
        open(entries);
        TableView* table = book->commonADTableView;
        // Two wheel steps down over row 1.
        WheelSupport::wheelDown(h.window(), onBookRow(book, 1, 160), 2);
        h.advance(1);
        EXPECT_EQ(table->contentOffset().y, c.scrolled);
        // A wheel over a row never opens it: every visible row stays closed at offset 0.
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(bookCell(book, s)->cellState(), 0) << s;
            EXPECT_EQ(bookCell(book, s)->cellScrollView->contentOffset().x, 0) << s;
        }
        // No row was opened, so tempCell stays null.
        EXPECT_EQ(book->tempCell, nullptr);
        look(h, QString("book-wheel-%1").arg(c.entries));
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.advance(2);
    }
}

TEST_F(BookTest, ATrackpadOpensOneEntryAtATimeAndATouchClosesIt) {
    open(threeEntries());
    // Three horizontal wheel strokes of dx over a row, then a wait of the rest delay so the row
    // settles.
    auto stroke = [&](int section, int dx) {
        for (int i = 0; i < 3; ++i)
            WheelSupport::stroke(h.window(), onBookRow(book, section, 160), {dx, 0});
        h.advance(ScrollView::kWheelRestDelay);
    };
    // Left half open, the entry settles open and the book knows it.
    stroke(0, -40);
    EXPECT_EQ(bookCell(book, 0)->cellState(), 2);
    // Three strokes of 40 carry the row 120 points, more than half of its 180-point open offset,
    // so it settles fully open; three strokes of 20 (60 points) fall short and spring back below.
    EXPECT_EQ(bookCell(book, 0)->cellScrollView->contentOffset().x, 180);
    EXPECT_EQ(book->tempCell, bookCell(book, 0));

    // A stroke over another entry closes the open one as it begins, as a touch would.
    stroke(1, -40);
    EXPECT_EQ(bookCell(book, 0)->cellState(), 0);
    EXPECT_EQ(bookCell(book, 0)->cellScrollView->contentOffset().x, 0);
    EXPECT_EQ(bookCell(book, 1)->cellState(), 2);
    EXPECT_EQ(book->tempCell, bookCell(book, 1));
    look(h, "book-trackpad-open");

    // A short stroke springs back closed and still reports.
    stroke(2, -20);
    EXPECT_EQ(bookCell(book, 1)->cellState(), 0);
    EXPECT_EQ(bookCell(book, 2)->cellState(), 0);
    EXPECT_EQ(bookCell(book, 2)->cellScrollView->contentOffset().x, 0);
    // A stroke that springs back still reports its cell, so tempCell points at the closed row 2.
    EXPECT_EQ(book->tempCell, bookCell(book, 2));

    // A touch anywhere closes what is open.
    stroke(0, -40);
    ASSERT_EQ(bookCell(book, 0)->cellState(), 2);
    // A tap on the title closes the open row and clears tempCell.
    h.tap(book->view()->findChild<Label*>("titleLabel"));
    EXPECT_EQ(bookCell(book, 0)->cellState(), 0);
    EXPECT_EQ(book->tempCell, nullptr);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(bookCell(book, s)->cellScrollView->contentOffset().x, 0) << s;
}

TEST_F(BookTest, EditAndAddOpenTheEditorWithTheirMode) {
    // Answers the address-detail endpoint with an entry whose Id is a1.
    services.main.replyJson("MA/Show.ashx",
                            QJsonObject{{"IsSuccess", true}, {"Data", QJsonObject{{"Id", "a1"}}}});
    open(threeEntries());
    dragBookRow(book, 0, 300, 100);
    h.tap(bookCell(book, 0)->rightUtilityButtons.at(0));
    auto* editor = dynamic_cast<AddAddressViewController*>(h.app()->navOne->topViewController());
    ASSERT_NE(editor, nullptr);
    // isEdit is a text flag, "YES" for edit and "NO" for add, not a bool.
    EXPECT_EQ(editor->isEdit(), "YES");
    EXPECT_EQ(editor->addressId(), "a1");
    EXPECT_EQ(editor->provinceName(), "浙江省");
    EXPECT_EQ(editor->cityName(), "杭州市");
    EXPECT_EQ(editor->countryName(), "西湖区");
    EXPECT_EQ(bookCell(book, 0)->cellState(), 0) << "the row closes behind the editor";
    h.app()->navOne->popViewControllerAnimated(false);
    // Waits until no status HUD remains before the add button is tapped.
    ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
    h.advance(2);

    // Add opens the same editor in "NO" mode with no id or place names.
    h.tap(book->addBtn);
    editor = dynamic_cast<AddAddressViewController*>(h.app()->navOne->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->isEdit(), "NO");
    EXPECT_EQ(editor->addressId(), "");
    EXPECT_EQ(editor->provinceName(), "");
}

TEST_F(BookTest, ASlowListAnswerAfterTheBookClosedIsHarmless) {
    // The list answer is delayed by 300, so the book is popped while its request is still open.
    services.main.reply(kList, 200, "application/json",
                        QJsonDocument(listAnswer(threeEntries())).toJson(QJsonDocument::Compact), 300);
    std::weak_ptr<ViewController> alive;
    {
        book = openBook(h);
        // A weak pointer tracks the book's lifetime without keeping it alive.
        alive = book->sharedFromThis();
        h.app()->navOne->popViewControllerAnimated(false);
        h.settle();
    }
    // The pending request still holds the book after the pop; it is freed only once the answer has
    // been handled.
    EXPECT_FALSE(alive.expired()) << "the request keeps the book until its answer";
    ASSERT_TRUE(h.waitFor([&] { return alive.expired(); }));
    EXPECT_EQ(services.main.requestCount(kList), 1);
    // The late answer neither sent a second request nor left a status HUD behind.
    EXPECT_NE(h.hudKind(), ProgressHUD::Kind::Status);
}

TEST_F(BookTest, FiveHundredEntriesAndVeryLongTextsStayInTheirRows) {
    QJsonArray entries;
    // Entry 0 gets a 40-character name and an address of 30 characters plus 200 letters; the other
    // entries are short.
    for (int i = 0; i < 500; ++i)
        entries << entry(QString("n%1").arg(i),
                         i == 0 ? QString(40, QChar(0x6797)) : QString("联系人%1").arg(i), "西湖区",
                         i == 0 ? QString(30, QChar(0x8DEF)) + QString(200, 'x') : QString("地址%1").arg(i));
    open(entries);
    ASSERT_EQ(book->commonADTableView->numberOfSections(), 500);
    // Only the rows in view get cells, not one cell per entry.
    EXPECT_LE(book->commonADTableView->findChildren<DravTableViewCell*>().size(), 12)
        << "cells for the rows in view";
    DravTableViewCell* first = bookCell(book, 0);
    // Long text keeps to fixed frames, so the name cannot run into the phone label or the address.
    EXPECT_EQ(first->nameLabel->frame(), (Rect{20, 14, 71, 24}));
    EXPECT_EQ(first->contentLabel->frame(), (Rect{20, 43, 268, 41}));
    EXPECT_FALSE(first->nameLabel->geometry().intersects(first->phoneLabel->geometry()));
    EXPECT_FALSE(first->contentLabel->geometry().intersects(first->nameLabel->geometry()));
    look(h, "book-long-texts");

    // The far end is reached by scrolling, and its row swipes like the first.
    TableView* table = book->commonADTableView;
    // Scrolls to the end: the content height minus the table's own height.
    table->setContentOffset({0, table->contentSize().height - table->height()});
    h.settle();
    ASSERT_NE(bookCell(book, 499), nullptr);
    EXPECT_EQ(bookCell(book, 499)->nameLabel->text(), "联系人499");
    dragBookRow(book, 499, 300, 100);
    EXPECT_EQ(bookCell(book, 499)->cellState(), 2);
    // Scrolling to the far end reuses cells instead of adding one per row passed.
    EXPECT_LE(table->findChildren<DravTableViewCell*>().size(), 12) << "reused as the rows scrolled";
}
