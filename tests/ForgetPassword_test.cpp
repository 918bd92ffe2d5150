#include "AccountSupport.h"
#include "ForgetPWViewController.h"
#include "LoginViewController.h"
#include "ReSetPWViewController.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

struct RecoveryTest : LoginStackTest {
    ForgetPWViewController* forget = nullptr;
    // A member signed in earlier: recovery must leave the record alone.
    const QMap<QString, QString> earlier{{"Id", "7"}, {"Mobile", "13900000000"}, {"Token", "old"}};

    void SetUp() override {
        LoginStackTest::SetUp();
        if (HasFatalFailure()) return;
        SignInRecord::save(earlier);
        h.tap(login->forgetPasswordBtn);
        forget = h.visible<ForgetPWViewController>();
        ASSERT_NE(forget, nullptr);
        ProgressHUD::clearHistory();
        TestEnv::clearLog();
    }

    // Through "FindPwd.ashx" to the reset screen.
    ReSetPWViewController* proveNumber(const QString& phone = kPhone) {
        services.main.replyJson("FindPwd.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "验证通过"}});
        fill(forget->phoneNameTextFd, phone);
        fill(forget->activeCodeTextFd, "a1b2c3"); // six characters of any kind pass the screen's check
        h.tap(forget->confirmBtn);
        h.waitFor([this] { return h.visible<ReSetPWViewController>() != nullptr; });
        return h.visible<ReSetPWViewController>();
    }
};

} // namespace

TEST_F(RecoveryTest, EachButtonChecksInItsOwnOrderWithItsOwnTexts) {
    struct Case {
        bool codeButton;
        QString phone, code, notice;
    };
    const Case cases[] = {
        {false, "12345", "12", "非法的用户名"}, // the confirm button's text for a bad number
        {false, QString::fromUtf8("１３８００１３８０００"), "123456", "非法的用户名"},
        {false, QString(2000, '8'), "123456", "非法的用户名"},
        {false, kPhone, "12345", "请输入正确的验证码"},
        {false, kPhone, "1234567", "请输入正确的验证码"},
        {false, kPhone, QString(10000, '1'), "请输入正确的验证码"},
        {true, "12345", "", "非法的手机号"}, // the code button's text for the same fault
        {true, QString::fromUtf8("一三八〇〇一三八〇〇〇"), "", "非法的手机号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        ProgressHUD::clearHistory();
        fill(forget->phoneNameTextFd, c.phone);
        fill(forget->activeCodeTextFd, c.code);
        h.tap(c.codeButton ? forget->getTwoCodeBtn : forget->confirmBtn);
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + c.notice});
        EXPECT_EQ(forget->activeCodeLabel->text(), "发送验证码");
    }
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(RecoveryTest, RecoversAndResetsBackToTheLoginScreen) {
    EXPECT_EQ(forget->view()->findChild<Label*>("titleLabel")->text(), "找回密码");
    fill(login->passwordTextFd, "kept");
    ReSetPWViewController* reset = proveNumber();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(services.main.lastRequest("FindPwd.ashx").form,
              (QMap<QString, QString>{{"code", "a1b2c3"}, {"mobile", kPhone}}));
    EXPECT_EQ(h.hudHistory(), QStringList{"status:找回密码中..."}) << "taken down without a notice";
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);
    EXPECT_EQ(reset->phoneName(), kPhone);
    EXPECT_EQ(reset->view()->findChild<Label*>("titleLabel")->text(), "重置密码");

    services.main.replyJson("ResetPwd.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "重置成功"}});
    fill(reset->newPasswordTextFd, QString::fromUtf8("新密码abc"));
    h.tap(reset->confirmBtn);
    ASSERT_TRUE(h.waitFor([&] { return h.visibleScreen() == login; }));
    EXPECT_EQ(services.main.lastRequest("ResetPwd.ashx").form,
              (QMap<QString, QString>{{"mobile", kPhone}, {"pwd", md5(QString::fromUtf8("新密码abc"))}}));
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:找回密码中...", "status:重置密码中..."}));
    EXPECT_EQ(h.app()->loginNv->viewControllers().size(), 1u);
    EXPECT_EQ(login->passwordTextFd->text(), "kept");
    EXPECT_EQ(SignInRecord::record(), std::optional(earlier));
    for (const WireRequest& r : services.main.requests()) EXPECT_FALSE(r.form.contains("token")) << r.operation.toStdString();
}

TEST_F(RecoveryTest, TheNewPasswordMustBeSixToSixteenCharacters) {
    ReSetPWViewController* reset = proveNumber();
    ASSERT_NE(reset, nullptr);
    services.main.replyJson("ResetPwd.ashx", refusal("验证已过期"));
    struct Case {
        QString password;
        bool sent;
    };
    const Case cases[] = {
        {"", false},
        {"12345", false},
        {QString(17, 'a'), false},
        {QString(3000, 'a'), false},
        {"123456", true},
        {QString::fromUtf8("汐垣汐垣汐垣"), true}, // six characters, eighteen bytes
        {QString(16, 'a'), true},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.left(20).toStdString());
        ProgressHUD::clearHistory();
        fill(reset->newPasswordTextFd, c.password);
        h.tap(reset->confirmBtn);
        if (!c.sent) {
            EXPECT_EQ(h.hudHistory(), QStringList{"notice:密码格式不正确"});
            continue;
        }
        ASSERT_TRUE(services.main.waitForRequests("ResetPwd.ashx", ++sent));
        ASSERT_TRUE(waitForHud(h, "error:验证已过期"));
        EXPECT_EQ(services.main.lastRequest("ResetPwd.ashx").form.value("pwd"), md5(c.password));
        EXPECT_EQ(h.visibleScreen(), reset) << "a refusal keeps the member here";
        h.advance(1.0);
    }
    h.settle();
    EXPECT_EQ(services.main.requestCount("ResetPwd.ashx"), sent);
}

TEST_F(RecoveryTest, RefusalsAndFailuresStayOnTheirScreen) {
    const ScriptedAnswer find[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":101,"Msg":"验证码错误"})", "notice:验证码错误"},
        {"refused without Msg", 200, R"({"IsSuccess":false,"Msg":null})", "notice:找回密码失败"},
        {"server error", 500, "", "notice:找回密码失败"},
    };
    for (const ScriptedAnswer& c : find) {
        SCOPED_TRACE(c.name);
        services.main.reply("FindPwd.ashx", c.status, "application/json", c.body);
        ProgressHUD::clearHistory();
        fill(forget->phoneNameTextFd, kPhone);
        fill(forget->activeCodeTextFd, "123456");
        h.tap(forget->confirmBtn);
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:找回密码中...", c.shown}));
        EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None) << "the status was replaced by the notice";
        EXPECT_EQ(h.visibleScreen(), forget);
        EXPECT_EQ(forget->activeCodeTextFd->text(), "123456");
    }

    ReSetPWViewController* reset = proveNumber();
    ASSERT_NE(reset, nullptr);
    const ScriptedAnswer resets[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":102,"Msg":"重置失败，请重试"})", "error:重置失败，请重试"},
        {"server error", 503, "", "error:重置密码失败"},
        {"not JSON", 200, "nope", "error:重置密码失败"},
    };
    for (const ScriptedAnswer& c : resets) {
        SCOPED_TRACE(c.name);
        services.main.reply("ResetPwd.ashx", c.status, "application/json", c.body);
        ProgressHUD::clearHistory();
        fill(reset->newPasswordTextFd, "123456");
        h.tap(reset->confirmBtn);
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(h.visibleScreen(), reset);
        h.advance(1.0);
    }
    EXPECT_EQ(SignInRecord::record(), std::optional(earlier)) << "no answer touches the sign-in";
}

TEST_F(RecoveryTest, CodeRequestUsesTypeTwoAndItsOwnIdleText) {
    EXPECT_EQ(forget->activeCodeLabel->text(), "发送验证码");
    services.main.replyJson("Captcha.ashx", refusal("今日次数已用完", 101), 200, 300);
    fill(forget->phoneNameTextFd, kPhone);
    h.tap(forget->getTwoCodeBtn);
    EXPECT_EQ(forget->activeCodeLabel->text(), "还剩60秒");
    EXPECT_FALSE(forget->getTwoCodeBtn->isEnabled());
    ASSERT_TRUE(waitForHud(h, "notice:今日次数已用完"));
    EXPECT_EQ(services.main.lastRequest("Captcha.ashx").form, (QMap<QString, QString>{{"mobile", kPhone}, {"type", "2"}}));
    EXPECT_EQ(forget->activeCodeLabel->text(), "发送验证码");
    EXPECT_TRUE(forget->getTwoCodeBtn->isEnabled());
    for (const QString& line : TestEnv::logLines()) EXPECT_FALSE(line.contains("getVerifyCode")) << "this screen does not log it";
    EXPECT_EQ(SignInRecord::record(), std::optional(earlier));
}

TEST_F(RecoveryTest, TheCountdownGoesOnAfterTheResetScreenIsPushed) {
    services.main.replyJson("Captcha.ashx", QJsonObject{{"IsSuccess", true}});
    fill(forget->phoneNameTextFd, kPhone);
    h.tap(forget->getTwoCodeBtn);
    ASSERT_TRUE(services.main.waitForRequests("Captcha.ashx"));
    h.advance(10.0);
    EXPECT_EQ(forget->activeCodeLabel->text(), "还剩50秒");
    ASSERT_NE(proveNumber(), nullptr);
    h.advance(20.0);
    EXPECT_EQ(forget->activeCodeLabel->text(), "还剩30秒");
    std::weak_ptr<ViewController> screen = forget->sharedFromThis();
    h.app()->loginNv->popToRootViewControllerAnimated(false);
    h.settle();
    forget = nullptr;
    EXPECT_FALSE(screen.expired());
    h.advance(30.0);
    EXPECT_TRUE(screen.expired());
}
