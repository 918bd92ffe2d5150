/*
 * Tests the notices list, opened from the home screen's notice button by a signed-in member. The
 * screen asks Order/PushList.ashx for the member's phone and a type taken from the segment
 * control, and shows a touch-blocking status HUD while it waits. It then fills noticeArray and its
 * table with one row per object in the answer's data list. A Gate holds an answer back until it is
 * opened, so a test can inspect the screen mid-request; noticesByKind answers type 0 with two rows
 * and any other type with one. The cases cover both screen heights, switching kinds, rows with
 * missing fields and the alert they open, failing answers, a second list opened from the icon
 * badge, and 5000 rows.
 */
#include "AlertView.h"
#include "Application.h"
#include "HomeSupport.h"
#include "ListScreenSupport.h"
#include "NoticeSendTableViewCell.h"
#include "NoticeViewController.h"
#include "TestEnv.h"

#include "SignInRecord.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace ListScreenSupport;

namespace {
// One notice as the service sends it: the description becomes the row's text and insertdate its
// time.
QJsonObject notice(const QString& title, const QString& text, const QString& time) {
    return {{"title", title}, {"description", text}, {"insertdate", time}};
}

// The notices of each kind, as the service keeps them.
FirmService::Answer noticesByKind(const WireRequest& request) {
    QJsonArray rows;
    // Type "0" gets two sending notices, and any other type gets one delivery notice.
    if (request.form.value("type") == "0") {
        rows = {notice("寄件提醒", "您的快件已由快递员揽收", "2026-12-01 08:00"),
                notice("寄件提醒", "您的快件已发往上海", "2026-12-02 09:30")};
    } else {
        rows = {notice("派件提醒", "您的快件正在派送，请保持电话畅通", "2026-12-03 10:10")};
    }
    // Status 200 and a content type, with the rows wrapped by listAnswer as compact JSON; the last
    // member is left empty.
    return {200, "application/json", QJsonDocument(listAnswer(rows)).toJson(QJsonDocument::Compact), {}};
}

// qobject_cast gives null when the cell at that row is of another type.
NoticeSendTableViewCell* row(NoticeViewController* s, int r) {
    return qobject_cast<NoticeSendTableViewCell*>(
        s->noticeTableView->cellForRowAtIndexPath(IndexPath::forRow(r, 0)));
}

// Collects the description label of every row in order, so whole lists can be compared.
QStringList shownTexts(NoticeViewController* s) {
    QStringList out;
    for (int r = 0; r < s->noticeTableView->numberOfRowsInSection(0); ++r)
        out << row(s, r)->noticeDescLabel->text();
    return out;
}

class Notices : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(services.started()); }
    // The notices as a member opens them: the home screen's notice button.
    NoticeViewController* openFromHome(AppHarness& h) {
        // signIn comes before the tap, so the request goes out with kMobile as the phone.
        signIn();
        h.tap(HomeSupport::home(h)->noticeBtn);
        return h.visible<NoticeViewController>();
    }
    bool answered(AppHarness& h) {
        // True once the HUD has left its status kind, that is, once the list's answer has been
        // handled.
        return h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; });
    }
    FirmServices services;
};
} // namespace

TEST_F(Notices, OpenWithTheFirstKindAndSwitchBetweenKinds) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        // A gate of its own for each height: an opened gate lets every later answer through at once.
        Gate gate;
        gate.hold(services.main, "Order/PushList.ashx", noticesByKind);
        // Cleared so that waitForRequests counts from this harness's first request.
        services.main.clearRequests();
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        NoticeViewController* s = openFromHome(h);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->view()->findChild<Label*>("titleLabel")->text(), "消息");
        // The table starts at y 109 and fills the rest of the screen: 459 points high at 568 and
        // 371 at 480.
        EXPECT_EQ(s->noticeTableView->frame(), (Rect{0, 109, 320, height - 109}));
        EXPECT_EQ(s->segmentControl->selectedSegmentIndex(), 0);
        ASSERT_TRUE(services.main.waitForRequests("Order/PushList.ashx"));
        EXPECT_EQ(services.main.lastRequest().form,
                  (QMap<QString, QString>{{"phone", kMobile}, {"type", "0"}}));
        // While the gate holds the answer, the status HUD stays up and blocks touches.
        EXPECT_EQ(h.hudText(), "查询中...");
        EXPECT_TRUE(ProgressHUD::blocksTouches());
        gate.open();
        ASSERT_TRUE(answered(h));
        EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);
        EXPECT_EQ(shownTexts(s), (QStringList{"您的快件已由快递员揽收", "您的快件已发往上海"}));
        EXPECT_EQ(row(s, 1)->noticeTitleLabel->text(), "寄件提醒");
        EXPECT_EQ(row(s, 1)->noticeTimeLabel->text(), "2026-12-02 09:30");
        // Row 1 starts at y 80, so each row is 80 points high.
        EXPECT_EQ(s->noticeTableView->rectForRowAtIndexPath(IndexPath::forRow(1, 0)), (Rect{0, 80, 320, 80}));
    }

    services.main.clearRequests();
    AppHarness h;
    NoticeViewController* s = openFromHome(h);
    // The first load is answered before the switch, so only the second request is the one that the
    // slow gate holds.
    ASSERT_TRUE(s && answered(h));
    // The second kind: the list empties at once, and shows only that kind once answered.
    Gate slow;
    slow.hold(services.main, "Order/PushList.ashx", noticesByKind);
    tapSegment(h, s->segmentControl, 1);
    ASSERT_TRUE(services.main.waitForRequests("Order/PushList.ashx", 2));
    EXPECT_EQ(services.main.lastRequest().form.value("type"), "1");
    // The array is emptied at the switch, before the new kind's answer arrives.
    EXPECT_TRUE(s->noticeArray.isEmpty());
    slow.open();
    ASSERT_TRUE(answered(h));
    EXPECT_EQ(shownTexts(s), QStringList{"您的快件正在派送，请保持电话畅通"});
    // The slow gate is already open, so the third request is answered without being held.
    tapSegment(h, s->segmentControl, 0);
    ASSERT_TRUE(services.main.waitForRequests("Order/PushList.ashx", 3));
    EXPECT_EQ(services.main.lastRequest().form.value("type"), "0");
    ASSERT_TRUE(answered(h));
    EXPECT_EQ(shownTexts(s).size(), 2);

    // Back to the home screen.
    h.tap(s->view()->findChild<Button*>("leftBtn"));
    // leftBtn pops the list, leaving only the home screen on navOne.
    EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
}

TEST_F(Notices, ATapShowsTheWholeTextAndMissingFieldsShowEmpty) {
    // Six entries: an object with a null title and time and no description, a string, a number, a
    // null, an array, and a notice whose text is 300 characters long.
    services.main.replyJson(
        "Order/PushList.ashx",
        listAnswer({QJsonObject{{"title", QJsonValue::Null}, {"insertdate", QJsonValue::Null}}, "不是通知",
                    42, QJsonValue::Null, QJsonArray{1},
                    notice("寄件提醒", QString(300, QChar(u'长')), "2026-12-01 08:00")}));
    AppHarness h;
    NoticeViewController* s = openFromHome(h);
    ASSERT_TRUE(s && answered(h));
    ASSERT_EQ(s->noticeTableView->numberOfRowsInSection(0), 2) << "entries that are not objects are skipped";
    // The object with null and missing fields makes a row whose three labels all read empty.
    EXPECT_EQ(row(s, 0)->noticeTitleLabel->text(), "");
    EXPECT_EQ(row(s, 0)->noticeDescLabel->text(), "");
    EXPECT_EQ(row(s, 0)->noticeTimeLabel->text(), "");

    struct Case {
        int row;
        QString message;
    };
    // Row 0's alert shows an empty message, and row 1's shows the whole 300-character text.
    for (const Case& c : {Case{0, ""}, Case{1, QString(300, QChar(u'长'))}}) {
        h.tap(row(s, c.row));
        const auto alerts = AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front()->title(), "提示");
        EXPECT_EQ(alerts.front()->message(), c.message);
        EXPECT_EQ(alerts.front()->buttonTitles(), QStringList{"确定"});
        // The tapped row does not stay selected while the alert is up.
        EXPECT_FALSE(s->noticeTableView->indexPathForSelectedRow().has_value());
        alerts.front()->clickButtonAtIndex(0);
        h.settle();
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
    }
    EXPECT_EQ(h.app()->navOne->topViewController(), s);
}

TEST_F(Notices, RefusalsAndFailuresLeaveAnEmptyList) {
    // 20000 entries of ten nested empty lists, then one empty object: only the object makes a row,
    // so this case expects 1.
    QByteArray huge = R"({"IsSuccess":true,"data":[)";
    for (int i = 0; i < 20000; ++i)
        huge += "[[[[[[[[[[]]]]]]]]]],";
    huge += "{}]}";
    // Only a server error or a body that is not JSON adds an error entry; a refusal, a missing
    // data list, or a data value that is not a list ends quietly with no rows.
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QStringList hud; // after the status
        // Rows expected after the answer, 0 unless given.
        int rows = 0;
    } cases[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":101,"Msg":"登录过期"})", {}},
        {"no data", 200, R"({"IsSuccess":true})", {}},
        {"data not a list", 200, R"({"IsSuccess":true,"data":{"title":"x"}})", {}},
        {"not an object", 200, R"([1,2,3])", {}},
        {"huge and nested", 200, huge, {}, 1},
        {"server error", 500, R"({"IsSuccess":true,"data":[{}]})", {"error:查询失败"}},
        {"not JSON", 200, "<html>502</html>", {"error:查询失败"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.main.reply("Order/PushList.ashx", c.status, "application/json", c.body);
        AppHarness h;
        NoticeViewController* s = openFromHome(h);
        ASSERT_TRUE(s && answered(h));
        // The history starts with the status entry, and c.hud adds the error entry, if any.
        EXPECT_EQ(h.hudHistory(), QStringList{"status:查询中..."} + c.hud);
        EXPECT_EQ(s->noticeTableView->numberOfRowsInSection(0), c.rows);
        EXPECT_TRUE(SignInRecord::isLogin()) << "this list never ends the sign-in";
    }
    // A connection dropped halfway through the answer.
    services.main.closeMidAnswer("Order/PushList.ashx", 200, "application/json",
                                 QJsonDocument(listAnswer({notice("a", "b", "c")})).toJson());
    AppHarness h;
    NoticeViewController* s = openFromHome(h);
    ASSERT_TRUE(s && answered(h));
    // A dropped connection counts as a failure: an error entry and no rows.
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:查询失败"}));
    EXPECT_EQ(s->noticeTableView->numberOfRowsInSection(0), 0);
}

TEST_F(Notices, TheBadgeRoadOpensTheListAndAnAnswerForALeftListIsHarmless) {
    Gate gate;
    gate.hold(services.main, "Order/PushList.ashx", noticesByKind);
    AppHarness h;
    NoticeViewController* first = openFromHome(h);
    ASSERT_TRUE(first);
    ASSERT_TRUE(services.main.waitForRequests("Order/PushList.ashx"));
    // A weak pointer lets the test see when the first list is destroyed, without keeping it alive.
    std::weak_ptr<ViewController> left = first->sharedFromThis();

    // A notice arrives while the list is loading: the delegate opens a fresh one.
    Application::shared()->resignActive();
    Application::shared()->setApplicationIconBadgeNumber(3);
    Application::shared()->becomeActive();
    h.settle();
    auto* second = h.visible<NoticeViewController>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // With only two controllers on navOne, the fresh list has taken the first one's place above
    // the home screen.
    EXPECT_EQ(h.app()->navOne->viewControllers().size(), 2u);
    ASSERT_TRUE(services.main.waitForRequests("Order/PushList.ashx", 2));
    EXPECT_EQ(services.main.lastRequest().form, (QMap<QString, QString>{{"phone", kMobile}, {"type", "0"}}));
    EXPECT_FALSE(left.expired()) << "the first list waits for its answer";

    gate.open();
    // Opening the gate answers both held requests: the first list is freed once its answer is
    // handled, and the second fills with the two type 0 notices.
    ASSERT_TRUE(h.waitFor([&] { return left.expired() && second->noticeArray.size() >= 2; }));
    EXPECT_EQ(second->noticeTableView->numberOfRowsInSection(0), second->noticeArray.size());
}

TEST_F(Notices, ThousandsOfNoticesLoad) {
    QJsonArray rows;
    for (int i = 0; i < 5000; ++i)
        rows.append(notice(QString("通知 %1").arg(i), "您的快件已签收", "2026-12-01 08:00"));
    services.main.replyJson("Order/PushList.ashx", listAnswer(rows));
    AppHarness h;
    NoticeViewController* s = openFromHome(h);
    ASSERT_TRUE(s && answered(h));
    EXPECT_EQ(s->noticeTableView->numberOfRowsInSection(0), 5000);
    // Scrolling to the end makes the table build the last row, which row(s, 4999) then reads.
    s->noticeTableView->setContentOffset(s->noticeTableView->maximumContentOffset());
    h.settle();
    EXPECT_EQ(row(s, 4999)->noticeTitleLabel->text(), "通知 4999");
}
