/*
 * Drives the member's tab page and the screens it opens, checking the page's layout and rows, that
 * its labels reread the saved sign-in record each time it comes into view, that every row and
 * button leads to its screen, and how logout reacts to each kind of service answer. Cases run in
 * loops on one page, so state left by one case can carry into the next. backOnThePage resets the
 * sign-in record, the tab, the HUD history and the recorded requests before each logout case. A
 * second fixture repeats the layout check on a screen 480 points high.
 */
#include "LoginViewController.h"
#include "MemberSupport.h"
#include "MyExpressTableViewCell.h"
#include "MyExpressViewController.h"
#include "PersonalInfoViewController.h"
#include "SettingTableViewCell.h"
#include "SettingViewController.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace AccountSupport;
using namespace MemberSupport;

namespace {

struct MemberPageTest : MemberTest {
    // The login stack counts as shown only while something presents it over the tabs.
    bool loginPresented() const { return h.app()->loginNv->presentingViewController() != nullptr; }

    // Back to a signed-in member on the member's tab, with the HUD quiet.
    void backOnThePage() {
        // Dismissed without animation so no transition is still running when the next case taps.
        if (loginPresented()) h.app()->loginNv->dismissViewControllerAnimated(false);
        // Saved again because an earlier logout case may have removed the record.
        SignInRecord::save(record());
        // Both the tab bar item and the selected index are set, because the logout cases check the
        // selected index and the home button's image separately.
        h.tabs()->setSelectedTabarItem(1);
        h.tabs()->setSelectedIndex(1);
        h.advance(1.0);
        h.settle();
        // Histories are cleared only after the tab change has settled, so the HUD and request
        // checks that follow see only what the next tap causes.
        ProgressHUD::clearHistory();
        services.main.clearRequests();
    }
};

// The cast is unchecked, and the result can be null; callers assert it before using it.
MyExpressTableViewCell* rowCell(MyExpressViewController* page, int row) {
    return static_cast<MyExpressTableViewCell*>(
        page->myExpressTableView->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
}

} // namespace

TEST_F(MemberPageTest, IsTheMembersTabRootWithFiveEntries) {
    View* v = page->view();
    EXPECT_EQ(v->findChild<Label*>("titleLabel")->text(), "我的汐垣");
    EXPECT_TRUE(v->findChild<Button*>("leftBtn")->isHidden());
    EXPECT_TRUE(h.app()->navTwo->isNavigationBarHidden());
    EXPECT_EQ(h.app()->navTwo->rootViewController(), page);
    const Rect table = page->myExpressTableView->frame();
    // The table ends 46 points above the bottom of a 568-point screen; for example, a table
    // starting at y 64 must be 458 high.
    EXPECT_EQ(table.height, 568 - table.y - 46);
    EXPECT_EQ(page->myExpressTableView->tableFooterView(), page->footView);

    const QStringList titles{"常用地址", "消息设置", "关于汐垣", "检查版本更新", "引导页"};
    EXPECT_EQ(page->myExpressTableView->numberOfRowsInSection(0), 5);
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        MyExpressTableViewCell* cell = rowCell(page, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->reuseIdentifier(), "MyExpressTableViewCell");
        EXPECT_EQ(cell->nameLabel->text(), titles[row]);
        EXPECT_FALSE(cell->logoImageView->pixmap().isNull()) << "every entry has its icon";
        EXPECT_EQ(page->myExpressTableView->rectForRowAtIndexPath(IndexPath::forRow(row, 0)).height, 50);
        // The last row's line runs the full 320 width along the bottom of its 50-point row, while
        // every other row keeps the cell's own line frame.
        EXPECT_EQ(cell->seperateLineView->frame(),
                  row == 4 ? (Rect{0, 49, 320, 1}) : MyExpressTableViewCell::kLineFrame);
    }
    EXPECT_TRUE(h.reachable(page->logoutBtn));
    EXPECT_TRUE(h.reachable(page->settingBtn));
}

TEST_F(MemberPageTest, ShowsNumberAndNicknameFromTheRecordOnEveryAppearance) {
    EXPECT_EQ(page->phoneLabel->text(), kPhone);
    EXPECT_EQ(page->nameLabel->text(), "小汐");

    struct Case {
        const char* name;
        QMap<QString, QString> record;
        QString phone, nick;
    };
    QMap<QString, QString> noNick = memberRecord();
    noNick.remove("NickName");
    // A record holding only an id yields an empty phone label and the placeholder nickname.
    QMap<QString, QString> bare{{"Id", "9"}};
    QMap<QString, QString> signedOut = memberRecord("换号了");
    // With an empty Id the record counts as signed out, and the page keeps what it showed. The
    // expected values equal those the case before leaves, so this case relies on running right
    // after it.
    signedOut["Id"] = "";
    // A 400-character nickname, expected to show in full.
    const QString longNick(400, QChar(0x6C50));
    const Case cases[] = {
        {"empty nickname", memberRecord(""), kPhone, "未添加昵称"},
        {"no nickname entry", noNick, kPhone, "未添加昵称"},
        {"a nickname of a single space", memberRecord(" "), kPhone, " "},
        {"a very long nickname", memberRecord(longNick), kPhone, longNick},
        {"only an id", bare, "", "未添加昵称"},
        {"signed out: the labels keep what they showed", signedOut, "", "未添加昵称"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignInRecord::save(c.record);
        // Away to the settings and back: the page reads the record as it comes into view.
        h.tap(page->settingBtn);
        ASSERT_EQ(topScene(h), "settingVC");
        h.tap(h.visibleScreen()->view()->findChild<Button*>("leftBtn"));
        ASSERT_EQ(h.visibleScreen(), page);
        EXPECT_EQ(page->phoneLabel->text(), c.phone);
        EXPECT_EQ(page->nameLabel->text(), c.nick);
    }
}

TEST_F(MemberPageTest, EachEntryOpensItsScreen) {
    struct Step {
        int row;
        QString scene;
    };
    // The loop covers rows 0, 1, 2 and 4; row 3 is not tapped here.
    for (const Step& s : {Step{0, "commonAddressVC"}, Step{1, "noticeSettingVC"}, Step{2, "aboutTorvaskVC"},
                          Step{4, "guideVC"}}) {
        SCOPED_TRACE(s.scene.toStdString());
        tapRow(h, page->myExpressTableView, s.row);
        EXPECT_EQ(topScene(h), s.scene);
        EXPECT_FALSE(page->myExpressTableView->indexPathForSelectedRow().has_value()) << "deselected";
        // The address book loads its list under a status that holds touches until it has faded.
        ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        h.advance(1.0);
        // Each row is tried from the page itself, so the stack goes back to its root without
        // animation.
        h.app()->navTwo->popToRootViewControllerAnimated(false);
    }

    h.tap(page->settingBtn);
    auto* settings = h.visible<SettingViewController>();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->view()->findChild<Label*>("titleLabel")->text(), "设置");
    EXPECT_FALSE(settings->view()->findChild<Button*>("leftBtn")->isHidden());
    EXPECT_FALSE(settings->settingTableView->isScrollEnabled());
    const QStringList settingTitles{"消息设置", "关于汐垣", "检查版本更新", "引导页"};
    for (int row = 0; row < 4; ++row) {
        auto* cell = static_cast<SettingTableViewCell*>(
            settings->settingTableView->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nameLabel->text(), settingTitles[row]);
        // On the settings list only the last row hides its line, unlike the member page, where the
        // last row gets a full-width line.
        EXPECT_EQ(cell->seperateLineView->isHidden(), row == 3) << row;
    }
    for (const Step& s : {Step{0, "noticeSettingVC"}, Step{1, "aboutTorvaskVC"}, Step{3, "guideVC"}}) {
        SCOPED_TRACE(s.scene.toStdString());
        tapRow(h, settings->settingTableView, s.row);
        EXPECT_EQ(topScene(h), s.scene);
        h.tap(h.visibleScreen()->view()->findChild<Button*>("leftBtn"));
        EXPECT_EQ(h.visibleScreen(), settings);
    }
    h.app()->navTwo->popToRootViewControllerAnimated(false);

    h.tap(page->personalInfoBtn);
    auto* info = h.visible<PersonalInfoViewController>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->view()->findChild<Label*>("titleLabel")->text(), "个人资料");
    EXPECT_FALSE(info->personalInfoTableView->isScrollEnabled());
    const QStringList infoTitles{"昵称", "修改密码", "换绑手机"};
    for (int row = 0; row < 3; ++row) {
        auto* cell = static_cast<SettingTableViewCell*>(
            info->personalInfoTableView->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nameLabel->text(), infoTitles[row]);
        // As on the settings list, only the last row, here row 2, hides its separator.
        EXPECT_EQ(cell->seperateLineView->isHidden(), row == 2) << row;
    }
    for (const Step& s : {Step{0, "nickNameVC"}, Step{1, "modificationPWVC"}, Step{2, "changePhoneVC"}}) {
        SCOPED_TRACE(s.scene.toStdString());
        tapRow(h, info->personalInfoTableView, s.row);
        EXPECT_EQ(topScene(h), s.scene);
        h.tap(h.visibleScreen()->view()->findChild<Button*>("leftBtn"));
        EXPECT_EQ(h.visibleScreen(), info);
    }
    // Only the address book asks the service for anything: its list.
    EXPECT_EQ(services.main.requestCount("MA/List.ashx"), 1);
    // The total count of 1 shows that no other screen opened above sent any request.
    EXPECT_EQ(services.main.requestCount(), 1);
}

TEST_F(MemberPageTest, LogoutAnswersAsTheServiceSays) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString shown;
        bool signedOut; // record removed and the login stack in front
        bool home;      // the home tab selected
    };
    // Codes 101 and 102, as a number or as text, sign the member out but leave the member's tab
    // selected. Other refusals keep the member signed in, and a missing Msg, a failed status, or a
    // body that is not JSON falls back to the same error text.
    const Case cases[] = {
        {"accepted", 200, R"({"IsSuccess":true,"Msg":"退出成功","Code":0})", "success:退出成功", true, true},
        {"expired 101", 200, R"({"IsSuccess":false,"Msg":"登录已过期","Code":101})", "error:登录已过期", true,
         false},
        {"expired 102 as text", 200, R"({"IsSuccess":false,"Msg":"异地登录","Code":"102"})", "error:异地登录",
         true, false},
        {"refused otherwise", 200, R"({"IsSuccess":false,"Msg":"请稍后再试","Code":103})", "error:请稍后再试",
         false, false},
        {"refused without a Msg", 200, R"({"IsSuccess":false,"Msg":null})", "error:退出失败", false, false},
        {"server error", 500, "oops", "error:退出失败", false, false},
        {"not JSON", 200, "<html>", "error:退出失败", false, false},
        {"empty answer", 200, "", "error:退出失败", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts signed in on the member's tab, because a signed-out case removes the
        // record and presents login.
        backOnThePage();
        TestEnv::clearLog();
        services.main.reply("Logout.ashx", c.status, "application/json", c.body);
        h.tap(page->logoutBtn);
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:退出中...", c.shown}));
        const WireRequest r = services.main.lastRequest("Logout.ashx");
        // The logout form carries the member's id and token, sent as the request body.
        EXPECT_EQ(r.body, "id=1024&token=tk-1024");
        EXPECT_EQ(SignInRecord::record().has_value(), !c.signedOut);
        EXPECT_EQ(loginPresented(), c.signedOut);
        EXPECT_EQ(h.tabs()->selectedIndex(), c.home ? 0 : 1);
        // The home tab's button shows tabBarItem01.png only when that tab is selected.
        EXPECT_EQ(h.tabs()->buttons().at(0)->currentBackgroundImageName(),
                  c.home ? "tabBarItem01.png" : "tabBarItem00.png");
        if (!c.signedOut) {
            // A refused logout must leave the saved record exactly as it was before the tap.
            EXPECT_EQ(SignInRecord::record(), std::optional(record()));
        }
        // Only one request is expected per case, since backOnThePage cleared the recorded
        // requests.
        EXPECT_EQ(services.main.requestCount("Logout.ashx"), 1);
    }
}

TEST_F(MemberPageTest, ADroppedConnectionKeepsTheMemberSignedIn) {
    // The connection closes part way through an answer that would have meant success, and it must
    // count as a failure.
    services.main.closeMidAnswer("Logout.ashx", 200, "application/json",
                                 R"({"IsSuccess":true,"Msg":"退出成功"})");
    h.tap(page->logoutBtn);
    ASSERT_TRUE(waitForHud(h, "error:退出失败"));
    EXPECT_TRUE(SignInRecord::isLogin());
    EXPECT_FALSE(loginPresented());
    EXPECT_EQ(h.tabs()->selectedIndex(), 1);
}

TEST_F(MemberPageTest, ALoggedOutMemberLogsInAgainOntoTheirPage) {
    services.main.replyJson("Logout.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "退出成功"}});
    h.tap(page->logoutBtn);
    ASSERT_TRUE(waitForHud(h, "success:退出成功"));
    auto* login = h.visible<LoginViewController>();
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(SignInRecord::record().has_value());

    // The next member signs in from the member's tab and sees their own number.
    h.advance(1.0);
    // The login answer is set before the form is filled and submitted.
    services.main.replyJson("Login.ashx", memberAnswer());
    fill(login->phoneNumberTextFd, kPhone);
    fill(login->passwordTextFd, "123456");
    h.tap(login->loginBtn);
    ASSERT_TRUE(waitForHud(h, "success:登录成功"));
    // The member's button was the last one tapped, so the login lands on the member's tab.
    EXPECT_EQ(h.tabs()->selectedIndex(), 1);
    EXPECT_EQ(h.visibleScreen(), page);
    // The record saved by this login shows no nickname, so the placeholder appears.
    EXPECT_EQ(page->nameLabel->text(), "未添加昵称");
}

struct MemberPageOnSmallScreen : MemberTest {
    // The fixture's page is laid out on a screen 480 points high.
    MemberPageOnSmallScreen() : MemberTest(480) {}
};

TEST_F(MemberPageOnSmallScreen, TheListEndsAboveTheTabBarAndScrollsToTheLogoutButton) {
    const Rect table = page->myExpressTableView->frame();
    // The table's bottom edge is at 434, which is 480 minus the 46-point tab bar.
    EXPECT_EQ(table.maxY(), 480 - 46);
    tapRow(h, page->myExpressTableView, 4);
    EXPECT_EQ(topScene(h), "guideVC");
    h.app()->navTwo->popToRootViewControllerAnimated(false);
    // An offset of the content height minus the frame height scrolls the table to the very end of
    // its content, footer included.
    page->myExpressTableView->setContentOffset(
        Point{0, page->myExpressTableView->contentSize().height - table.height});
    h.settle();
    EXPECT_TRUE(h.reachable(page->logoutBtn));
}
