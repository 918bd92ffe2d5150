/*
 * Tests the login screen as the root of the app's login navigation stack, driven through the
 * LoginStackTest fixture's harness, login screen and scripted main service. The tests cover the
 * screen's layout and close button, and the phone-then-password check that sends nothing on a
 * fault. They also check the exact form the login request carries, which tab a success lands on
 * and what it stores in SignInRecord. Refusals, server errors, malformed answers, redirects and
 * dropped connections must leave the stack and the stored record as they were. The last test
 * checks that the app holds no login screen until one is first opened.
 */
#include "AccountSupport.h"
#include "ForgetPWViewController.h"
#include "Keyboard.h"
#include "LoginViewController.h"
#include "RawLoopbackServer.h"
#include "RegisterViewController.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

struct LoginTest : LoginStackTest {
    // Fills both fields and taps the button without waiting; callers wait on the HUD history or on
    // the service's request count.
    void logIn(const QString& phone, const QString& password) {
        fill(login->phoneNumberTextFd, phone);
        fill(login->passwordTextFd, password);
        h.tap(login->loginBtn);
    }
    // The login stack counts as up only while it is the tab controller's presented controller; the
    // close and success paths expect it gone.
    bool loginPresented() const { return h.tabs()->presentedViewController() == h.app()->loginNv; }
};

} // namespace

TEST_F(LoginTest, LoadsAsTheStackRootWithItsOwnCloseButton) {
    EXPECT_EQ(h.app()->loginVC.get(), login);
    EXPECT_EQ(h.app()->loginNv->rootViewController(), login);
    View* v = login->view();
    EXPECT_EQ(v->findChild<Label*>("titleLabel")->text(), "登录");
    EXPECT_TRUE(v->findChild<Button*>("leftBtn")->isHidden());
    EXPECT_TRUE(h.app()->loginNv->isNavigationBarHidden());
    EXPECT_EQ(login->dismissBtn->frame(), (Rect{0, 22, 88, 44}));
    EXPECT_EQ(login->dismissBtn->imageNameForState(ControlStateNormal), "backBtn.png");
    EXPECT_EQ(login->dismissBtn->titleColorForState(ControlStateNormal), QColor(Qt::white));
    EXPECT_EQ(login->dismissBtn->titleColorForState(ControlStateHighlighted), QColor(170, 170, 170));
    EXPECT_TRUE(h.reachable(login->dismissBtn)) << "the close button lies above the drawn bar";
    EXPECT_TRUE(login->passwordTextFd->isSecureTextEntry());

    // A tap on the page puts the keyboard away.
    h.tap(login->phoneNumberTextFd);
    EXPECT_TRUE(login->phoneNumberTextFd->isFirstResponder());
    // A tap on empty page space at (160, 400), away from both fields, ends the editing.
    h.tapAt(QPointF(160, 400));
    EXPECT_FALSE(login->phoneNumberTextFd->isFirstResponder());
    EXPECT_EQ(Keyboard::current(), nullptr);
}

TEST_F(LoginTest, ChecksPhoneThenPasswordAndSendsNothingOnAFault) {
    struct Case {
        QString phone, password, notice;
    };
    // Only kPhone passes the phone check. Full-width digits, Chinese numerals, a trailing space
    // and 5000 ones all get the bad-username notice, whatever the password. An empty password with
    // a good phone gets the password notice instead.
    const Case cases[] = {
        {"12345", "", "非法的用户名"}, // the phone is checked first
        {"", "secret", "非法的用户名"},
        {QString::fromUtf8("１３８００１３８０００"), "secret", "非法的用户名"}, // full-width digits
        {QString::fromUtf8("一三八〇〇一三八〇〇〇"), "secret", "非法的用户名"},
        {kPhone + " ", "secret", "非法的用户名"},
        {QString(5000, '1'), "secret", "非法的用户名"},
        {kPhone, "", "请输入密码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phone.left(20).toStdString() + " / " + c.notice.toStdString());
        // Clearing the history before each case makes the check see only this attempt's single
        // notice.
        ProgressHUD::clearHistory();
        logIn(c.phone, c.password);
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + c.notice});
        EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None) << "the notice leaves touches free";
    }
    h.settle();
    // Settling first gives any request that had been started time to reach the service before the
    // count is read.
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(LoginTest, SendsTheFiveParametersSortedWithTheDigestedPassword) {
    struct Case {
        QString password, digest, userId, channelId;
    };
    // userId and channelId on the app object are sent as baiduuserid and baiduchaid, and empty
    // values are still sent as empty fields.
    const Case cases[] = {
        {"1", "c4ca4238a0b923820dcc509a6f75849b", "", ""}, // no minimum length; no push binding yet
        {QString::fromUtf8("密码123"), "d18902dd4cc8df459a9e769dc749888d", "", ""}, // over UTF-8 bytes
        {QString(4000, 'p'), md5(QString(4000, 'p')), "763201", "48211"},
    };
    // Every attempt is refused, so the login screen stays up to take the next case.
    services.main.replyJson("Login.ashx", refusal("再试一次"));
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.left(12).toStdString());
        h.app()->userId = c.userId;
        h.app()->channelId = c.channelId;
        logIn(kPhone, c.password);
        // The count runs over the whole test, because the service keeps every request it has
        // received.
        ASSERT_TRUE(services.main.waitForRequests("Login.ashx", ++sent));
        // Waiting for the status to end keeps the next attempt from starting while this one is
        // still busy.
        ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        const WireRequest r = services.main.lastRequest("Login.ashx");
        const QMap<QString, QString> expected{{"baiduchaid", c.channelId}, {"baiduuserid", c.userId},
                                              {"mobile", kPhone},          {"pwd", c.digest},
                                              {"sbtype", "1"}};
        EXPECT_EQ(r.form, expected);
        // The body lists the keys in alphabetical order; with empty ids it reads
        // "baiduchaid=&baiduuserid=&mobile=" followed by kPhone, then "&pwd=", the digest and
        // "&sbtype=1".
        EXPECT_EQ(QString::fromUtf8(r.body),
                  QStringLiteral("baiduchaid=%1&baiduuserid=%2&mobile=%3&pwd=%4&sbtype=1")
                      .arg(c.channelId, c.userId, kPhone, c.digest));
        EXPECT_FALSE(r.form.contains("token"));
        h.advance(1.0); // the refusal fades and frees the touches
    }
}

TEST_F(LoginTest, SuccessAfterTheGatedTapLandsOnTheMembersTab) {
    // The fixture left the member's tab as the last tapped (index 1) while the tab controller
    // still shows home; a success switches to the tapped one.
    EXPECT_EQ(h.app()->selectedTabIndex, 1);
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    services.main.replyJson("Login.ashx", memberAnswer("登录好了"));
    fill(login->phoneNumberTextFd, kPhone);
    fill(login->passwordTextFd, "123456");
    // The password field is still editing when the button is tapped, yet no keyboard may remain
    // once the login stack is gone.
    h.tap(login->passwordTextFd); // still editing when the button is tapped
    h.tap(login->loginBtn);
    ASSERT_TRUE(waitForHud(h, "success:登录成功"));
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:登录中...", "success:登录成功"}));
    EXPECT_FALSE(loginPresented());
    EXPECT_EQ(Keyboard::current(), nullptr) << "the keyboard left with the login screen";
    EXPECT_EQ(h.tabs()->selectedIndex(), 1);
    EXPECT_EQ(h.tabs()->buttons().at(1)->currentBackgroundImageName(), "tabBarItem11.png");
    EXPECT_EQ(h.tabs()->buttons().at(0)->currentBackgroundImageName(), "tabBarItem00.png");
    EXPECT_TRUE(SignInRecord::isLogin());
    const auto record = SignInRecord::record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->value("Id"), "1024");
    EXPECT_EQ(record->value("Token"), "tk-1024");
    EXPECT_EQ(record->value("Sound"), "1");
    EXPECT_EQ(record->value("NickName"), "");
    // The record holds exactly the keys that SignInRecord::keys lists, so an empty NickName is
    // stored as an empty text rather than left out.
    EXPECT_EQ(record->size(), SignInRecord::keys().size());
    EXPECT_TRUE(TestEnv::logLines().contains("登录好了")) << "the answer's Msg goes to the log";
}

TEST_F(LoginTest, SuccessPresentedFromHomeFollowsTheLastTappedTab) {
    // Close once (to home), then the login comes up from the home tab.
    h.tap(login->dismissBtn);
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    // The login comes up here directly rather than through a tab tap, so the app's last tapped
    // index is still 1 from the fixture.
    h.tabs()->presentViewController(h.app()->loginNv, true);
    h.settle();
    services.main.replyJson("Login.ashx", memberAnswer());
    logIn(kPhone, "123456");
    ASSERT_TRUE(waitForHud(h, "success:登录成功"));
    EXPECT_EQ(h.tabs()->selectedIndex(), 1) << "the index is the last tapped tab's";
}

TEST_F(LoginTest, CloseButtonAlwaysEndsOnTheHomeTab) {
    // A record saved beforehand shows, at the end, that closing does not touch it.
    SignInRecord::save({{"Id", "7"}, {"Mobile", kPhone}});
    h.tap(login->dismissBtn);
    EXPECT_FALSE(loginPresented());
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);

    // Presented while the member's tab is shown: closing still goes home.
    h.tap(h.tabs()->buttons().at(1));
    ASSERT_EQ(h.tabs()->selectedIndex(), 1);
    h.tabs()->presentViewController(h.app()->loginNv, true);
    h.settle();
    h.tap(login->dismissBtn);
    EXPECT_FALSE(loginPresented());
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    // The home tab's button image follows the selection that the close restores.
    EXPECT_EQ(h.tabs()->buttons().at(0)->currentBackgroundImageName(), "tabBarItem01.png");
    EXPECT_EQ(SignInRecord::record()->value("Id"), "7") << "closing leaves the record alone";
}

TEST_F(LoginTest, RefusalsFailuresAndOddAnswersKeepTheStackAndTheRecord) {
    // A refusal shows the service's Msg. A missing Msg, a non-200 status, a body that is not JSON,
    // or a success without a Data object carrying an Id all show the general failure.
    const ScriptedAnswer cases[] = {
        {"code 101", 200, R"({"IsSuccess":false,"Code":101,"Msg":"登录已过期"})", "error:登录已过期"},
        {"code 102", 200, R"({"IsSuccess":false,"Code":102,"Msg":"密码错误"})", "error:密码错误"},
        {"no Msg", 200, R"({"IsSuccess":false,"Code":1})", "error:登录失败"},
        {"server error", 500, "oops", "error:登录失败"},
        {"not JSON", 200, "<html>", "error:登录失败"},
        {"no Data", 200, R"({"IsSuccess":true,"Msg":"ok"})", "error:登录失败"},
        {"null Data", 200, R"({"IsSuccess":true,"Msg":"ok","Data":null})", "error:登录失败"},
        {"Data without Id", 200, R"({"IsSuccess":true,"Msg":"ok","Data":{"Id":null,"Token":"t"}})", "error:登录失败"},
    };
    // The earlier record is saved again before each case and must come out unchanged.
    const QMap<QString, QString> earlier{{"Id", "7"}, {"Mobile", "13900000000"}, {"Token", "old"}};
    for (const ScriptedAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        SignInRecord::save(earlier);
        services.main.reply("Login.ashx", c.status, "application/json", c.body);
        // Resetting the HUD makes its history hold just the status and then the outcome, which the
        // wait below counts.
        ProgressHUD::reset();
        logIn(kPhone, "123456");
        ASSERT_TRUE(h.waitFor([&] { return h.hudHistory().size() >= 2; }));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:登录中...", c.shown}));
        EXPECT_TRUE(loginPresented());
        EXPECT_EQ(h.visibleScreen(), login);
        EXPECT_EQ(login->phoneNumberTextFd->text(), kPhone);
        EXPECT_EQ(login->passwordTextFd->text(), "123456");
        EXPECT_EQ(SignInRecord::record(), std::optional(earlier));
    }
}

// The login form goes to the main service only: a redirect is a failed login, and a
// service that drops the connection after reading the form gets it once.
TEST_F(LoginTest, ARedirectOrADroppedConnectionIsAFailedLoginSentOnce) {
    // This second service would answer with a member if a redirect were followed, so its request
    // count must stay at 0.
    FirmService elsewhere(QStringLiteral("/"), TestEnv::loopbackAddress(), 0);
    ASSERT_TRUE(elsewhere.start());
    elsewhere.replyBy("Invoke/Login.ashx", [](const WireRequest&) {
        return FirmService::Answer{200, "application/json", QJsonDocument(memberAnswer()).toJson(), {}};
    });
    // Both a 302 and a 307 must end as a failed login with nobody signed in.
    for (const int status : {302, 307}) {
        SCOPED_TRACE(status);
        services.main.replyBy("Login.ashx", [&](const WireRequest&) {
            return FirmService::Answer{
                status, "text/html", "", {{"Location", "http://" + elsewhere.hostAndPort() + "/Invoke/Login.ashx"}}};
        });
        ProgressHUD::reset();
        logIn(kPhone, "123456");
        ASSERT_TRUE(h.waitFor([&] { return h.hudHistory().size() >= 2; }));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:登录中...", "error:登录失败"}));
        EXPECT_FALSE(SignInRecord::isLogin());
    }
    EXPECT_EQ(elsewhere.requestCount(), 0);

    for (const auto behaviour :
         {RawLoopbackServer::Behaviour::CloseAfterRequest, RawLoopbackServer::Behaviour::ResetAfterRequest}) {
        RawLoopbackServer dropping(TestEnv::loopbackAddress(), 0, behaviour);
        // The main host is pointed at a raw server that reads the request and then closes or
        // resets the connection. A count of 1 shows the form is not sent again.
        Settings::set("main_host", dropping.hostAndPort());
        ProgressHUD::reset();
        logIn(kPhone, "123456");
        ASSERT_TRUE(h.waitFor([&] { return h.hudHistory().size() >= 2; }));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:登录中...", "error:登录失败"}));
        EXPECT_EQ(dropping.requestCount(), 1);
        EXPECT_EQ(h.visibleScreen(), login);
    }
    // The app is pointed back at the scripted main service.
    Settings::set("main_host", services.main.hostAndPort());
}

TEST_F(LoginTest, LinksLeadToRegistrationAndRecovery) {
    // Registration opens and its back button returns to the login screen; recovery then opens from
    // that screen.
    h.tap(login->registerBtn);
    EXPECT_NE(h.visible<RegisterViewController>(), nullptr);
    h.tap(h.visibleScreen()->view()->findChild<Button*>("leftBtn"));
    EXPECT_EQ(h.visibleScreen(), login);
    h.tap(login->forgetPasswordBtn);
    EXPECT_NE(h.visible<ForgetPWViewController>(), nullptr);
}

TEST(Login, TheDelegateHoldsNoLoginScreenBeforeItLoads) {
    // An unlaunched harness is launched past the guide, so the delegate's loginVC is null until
    // the member's tab first opens the login.
    AppHarness h(unlaunched());
    launchPastGuide(h);
    EXPECT_EQ(h.app()->loginVC, nullptr);
    ASSERT_NE(openLoginFromMemberTab(h), nullptr);
    EXPECT_NE(h.app()->loginVC, nullptr);
}
