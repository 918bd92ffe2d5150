/*
 * Tests the notice settings screen, opened from row 1 of the member's page. The screen shows the
 * ReceiveMess, Sound and Vibrate values of the sign-in record as one selected button of three and
 * two switches, and each change sends all three values to MessSetting.ashx. NoticeSettingTest
 * builds on MemberTest for the harness, the member's page and the record. SetUp and each reopen
 * pop the second tab's stack and open the screen again, so it shows whatever record was saved just
 * before. shown() and sent() reduce the screen and the last request to a short string and a map
 * that the cases compare; an accepted change is written into the record, while a failed one leaves
 * the record alone and puts the screen back.
 */
#include "IndexViewController.h"
#include "MemberSupport.h"
#include "MyExpressViewController.h"
#include "NoticeSettingViewController.h"
#include "NotificationCenter.h"
#include "SignInRecord.h"
#include "SystemSound.h"

#include <gtest/gtest.h>

using namespace AccountSupport;
using namespace MemberSupport;

namespace {

struct NoticeSettingTest : MemberTest {
    NoticeSettingViewController* notice = nullptr;

    void SetUp() override {
        MemberTest::SetUp();
        // A fatal failure in MemberTest::SetUp leaves no page to open the screen from.
        if (HasFatalFailure()) return;
        notice = reopen();
        ASSERT_NE(notice, nullptr);
    }
    NoticeSettingViewController* reopen() {
        // Popping to the root first means the tap on row 1 pushes a new screen, which shows the
        // record as it is now.
        h.app()->navTwo->popToRootViewControllerAnimated(false);
        tapRow(h, page->myExpressTableView, 1);
        // Cleared so each test's HUD history starts after the screen is already open.
        ProgressHUD::clearHistory();
        return h.visible<NoticeSettingViewController>();
    }
    // Which button shows the chosen image, and the switches, as "n:sound:vibrate".
    QString shown() const {
        QString chosen;
        // Each button that carries the selected image adds its index, so the string shows 0, 1 or
        // 2; two selected buttons would show as "01".
        const Button* buttons[] = {notice->btnOne, notice->btnTwo, notice->btnThree};
        for (int i = 0; i < 3; ++i)
            if (buttons[i]->imageNameForState(ControlStateNormal) == "notice-btn-selected.png")
                chosen += QString::number(i);
        return chosen + ":" + (notice->switchOne->isOn() ? "1" : "0") + ":" +
               (notice->switchTwo->isOn() ? "1" : "0");
    }
    QMap<QString, QString> sent() const {
        QMap<QString, QString> form = services.main.lastRequest("MessSetting.ashx").form;
        // id and token are checked on their own, so sent() compares only the three setting values.
        form.remove("id");
        form.remove("token");
        return form;
    }
    // The request's keys are lower case, unlike the record's ReceiveMess, Sound and Vibrate.
    static QMap<QString, QString> triple(const QString& r, const QString& s, const QString& v) {
        return {{"receivemess", r}, {"sound", s}, {"vibrate", v}};
    }
};

} // namespace

TEST_F(NoticeSettingTest, ShowsTheRecordsValues) {
    EXPECT_EQ(notice->view()->findChild<Label*>("titleLabel")->text(), "消息设置");
    struct Case {
        QString receive, sound, vibrate, shown;
    };
    // Read case by case: ReceiveMess "7" and "-1" pick the third button and "abc" the first; Sound
    // or Vibrate "2" or "7" turn a switch on, "" and "yes" leave it off, and " 1" turns vibrate
    // on.
    const Case cases[] = {
        {"0", "1", "0", "0:1:0"},
        {"1", "0", "1", "1:0:1"},
        {"2", "2", "7", "2:1:1"}, // any number but 0 is on
        {"7", "0", "0", "2:0:0"}, // any number but 0 and 1 is the third choice
        {"-1", "", "", "2:0:0"},
        {"abc", "yes", " 1", "0:0:1"}, // not numeric reads as 0; blanks before a number are skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QMap<QString, QString> r = record();
        r["ReceiveMess"] = c.receive;
        r["Sound"] = c.sound;
        r["Vibrate"] = c.vibrate;
        SignInRecord::save(r);
        // The screen is reopened after each save, since it shows the record as it opens.
        notice = reopen();
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(shown(), c.shown);
    }
    QMap<QString, QString> bare = record();
    bare.remove("ReceiveMess");
    bare.remove("Sound");
    bare.remove("Vibrate");
    SignInRecord::save(bare);
    notice = reopen();
    EXPECT_EQ(shown(), "0:0:0") << "absent values read as 0";
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0) << "showing sends nothing";
}

TEST_F(NoticeSettingTest, EveryChangeSendsAllThreeAndTheRecordFollows) {
    // The record: third choice, sound on, vibrate off.
    services.main.replyJson("MessSetting.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "ok"}});
    EXPECT_EQ(shown(), "2:1:0");
    struct Step {
        const char* name;
        std::function<void()> act;
        QMap<QString, QString> sent;
        QString shown;
    };
    // The steps build on each other, so each triple carries what the earlier steps left; tapping
    // the already chosen button still sends a request.
    const Step steps[] = {
        {"first choice", [&] { h.tap(notice->btnOne); }, triple("0", "1", "0"), "0:1:0"},
        {"vibrate on", [&] { h.tap(notice->switchTwo); }, triple("0", "1", "1"), "0:1:1"},
        {"sound off", [&] { h.tap(notice->switchOne); }, triple("0", "0", "1"), "0:0:1"},
        {"second choice", [&] { h.tap(notice->btnTwo); }, triple("1", "0", "1"), "1:0:1"},
        {"the same choice again", [&] { h.tap(notice->btnTwo); }, triple("1", "0", "1"), "1:0:1"},
        {"third choice", [&] { h.tap(notice->btnThree); }, triple("2", "0", "1"), "2:0:1"},
    };
    // Counts the requests so that each step is shown to send exactly one.
    int count = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ProgressHUD::clearHistory();
        s.act();
        // Touches are blocked while the status HUD is up.
        EXPECT_TRUE(ProgressHUD::blocksTouches());
        ASSERT_TRUE(waitForHud(h, "success:设置成功"));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:设置中...", "success:设置成功"}));
        ASSERT_EQ(services.main.requestCount("MessSetting.ashx"), ++count);
        EXPECT_EQ(services.main.lastRequest("MessSetting.ashx").form.value("id"), "1024");
        EXPECT_EQ(services.main.lastRequest("MessSetting.ashx").form.value("token"), "tk-1024");
        EXPECT_EQ(sent(), s.sent);
        EXPECT_EQ(shown(), s.shown);
        // The record keeps its other fields and takes the three sent texts; after "vibrate on" it
        // holds ReceiveMess "0", Sound "1" and Vibrate "1".
        QMap<QString, QString> expected = record();
        expected["ReceiveMess"] = s.sent["receivemess"];
        expected["Sound"] = s.sent["sound"];
        expected["Vibrate"] = s.sent["vibrate"];
        EXPECT_EQ(SignInRecord::record(), std::optional(expected));
        h.advance(1.0);
    }
}

TEST_F(NoticeSettingTest, AFailedChangeGoesBackToTheValuesInForce) {
    QMap<QString, QString> r = record();
    // "7" shows as the third choice, and the record keeps the text "7" through every failure
    // below.
    r["ReceiveMess"] = "7";
    SignInRecord::save(r);
    notice = reopen();
    ASSERT_EQ(shown(), "2:1:0");
    // A refusal shows its own message, while a server error or a body that is not JSON shows the
    // screen's own failure text.
    const ScriptedAnswer cases[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":5,"Msg":"设置太频繁"})", "error:设置太频繁"},
        {"server error", 500, "", "error:设置失败"},
        {"not JSON", 200, "{", "error:设置失败"},
    };
    for (const ScriptedAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressHUD::clearHistory();
        services.main.reply("MessSetting.ashx", c.status, "application/json", c.body);
        h.tap(notice->switchTwo);
        ASSERT_TRUE(waitForHud(h, c.shown));
        // The tap turns vibrate on, and the third choice goes out as "2" rather than the record's
        // "7".
        EXPECT_EQ(sent(), triple("2", "1", "1")) << "the third choice goes as 2";
        // After the failure the switch is back off and shockType is back to "0", the vibrate value
        // in force.
        EXPECT_EQ(shown(), "2:1:0");
        EXPECT_EQ(notice->shockType, "0");
        EXPECT_EQ(SignInRecord::record(), std::optional(r)) << "the record keeps its own texts";
        h.advance(1.0);
    }

    // Accepted: the record now holds "2", and a later refusal goes back to that.
    services.main.replyJson("MessSetting.ashx", QJsonObject{{"IsSuccess", true}});
    h.tap(notice->btnOne);
    ASSERT_TRUE(waitForHud(h, "success:设置成功"));
    EXPECT_EQ(SignInRecord::value("ReceiveMess"), std::optional<QString>("0"));
    h.advance(1.0);
    ProgressHUD::clearHistory();
    // Code 101 ends the sign-in, yet the screen still goes back to the values in force, "0:1:0".
    services.main.replyJson("MessSetting.ashx", refusal("登录已过期", 101));
    h.tap(notice->btnThree);
    ASSERT_TRUE(waitForHud(h, "error:登录已过期"));
    EXPECT_EQ(shown(), "0:1:0");
    EXPECT_FALSE(SignInRecord::record().has_value()) << "expired: the record goes";
    EXPECT_NE(h.app()->loginNv->presentingViewController(), nullptr);
}

TEST_F(NoticeSettingTest, TheHomeScreensNoticeSignalFollowsTheStoredValues) {
    services.main.replyJson("MessSetting.ashx", QJsonObject{{"IsSuccess", true}});
    h.tap(notice->switchOne); // sound off
    ASSERT_TRUE(waitForHud(h, "success:设置成功"));
    h.advance(1.0);
    h.tap(notice->switchTwo); // vibrate on
    ASSERT_TRUE(services.main.waitForRequests("MessSetting.ashx", 2));
    // The history is searched for two success entries, because the first change's entry is still
    // in it.
    ASSERT_TRUE(h.waitFor([&] { return h.hudHistory().count("success:设置成功") == 2; }));
    h.advance(1.0);

    EXPECT_FALSE(h.reachable(h.tabs()->buttons().at(0))) << "the tab bar hides under the settings";
    h.tap(notice->view()->findChild<Button*>("leftBtn"));
    EXPECT_EQ(h.visibleScreen(), page);
    h.tap(h.tabs()->buttons().at(0));
    ASSERT_NE(h.visible<IndexViewController>(), nullptr);
    // Cleared so that only what the home screen plays on the notice is seen.
    SystemSound::clearHistory();
    NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
    // With sound off and vibrate on, as saved above, the home screen plays vibration alone.
    EXPECT_EQ(SystemSound::history(), QStringList{"vibrate"});
}
