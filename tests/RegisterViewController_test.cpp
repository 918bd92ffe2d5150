/*
 * Tests for the registration screen, reached from the login screen that LoginStackTest sets up by
 * tapping its register button. services.main is given scripted replies and records each request,
 * which lets the tests check the form, its digest and the code request. They cover the order of
 * the form checks, the register request and the sign-in record it leaves, and the code countdown
 * driven by the harness clock. They also check how long the screen lives, held through weak_ptr,
 * and how the keyboard moves the form on a 480-high screen.
 */
#include "AccountSupport.h"
#include "Clock.h"
#include "Keyboard.h"
#include "LoginViewController.h"
#include "NotificationCenter.h"
#include "RegisterViewController.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

// The template argument is the screen height handed to LoginStackTest. RegisterTest uses 568 and
// SmallScreenRegisterTest uses 480.
template <int ScreenHeight> struct RegisterFixture : LoginStackTest {
    RegisterFixture() : LoginStackTest(ScreenHeight) {}
    RegisterViewController* reg = nullptr;

    void SetUp() override {
        LoginStackTest::SetUp();
        // If the base setup hit a fatal assertion, there is no login screen to tap, so this setup
        // stops here.
        if (HasFatalFailure()) return;
        h.tap(login->registerBtn);
        reg = h.visible<RegisterViewController>();
        ASSERT_NE(reg, nullptr);
        // The HUD history and the log are cleared after reaching the screen, so the tests see only
        // what registration itself produces.
        ProgressHUD::clearHistory();
        TestEnv::clearLog();
    }

    void fillForm(const QString& phone, const QString& password, const QString& confirmation, const QString& code) {
        fill(reg->phoneNumberTextFd, phone);
        fill(reg->passwordTextFd, password);
        fill(reg->confirmPasswordTextFd, confirmation);
        fill(reg->activeCodeTextFd, code);
    }
    // Requests a code and waits until its answer has been handled (registration logs it).
    void requestCode(const QString& phone = kPhone) {
        fill(reg->phoneNumberTextFd, phone);
        h.tap(reg->getTwoCodeBtn);
        // An ASSERT here returns only from this helper. A caller that must stop has to check
        // HasFatalFailure itself.
        ASSERT_TRUE(waitForLog(h, "getVerifyCode:"));
    }
};

using RegisterTest = RegisterFixture<568>;
using SmallScreenRegisterTest = RegisterFixture<480>;

} // namespace

TEST_F(RegisterTest, ChecksInOrderAndSendsNothingOnAFault) {
    struct Case {
        QString phone, password, confirmation, code, notice;
    };
    // Each case passes every earlier check and breaks the next one, so the notice shows which
    // check runs at which point. The phone comes first, then the password, the confirmation, their
    // match and the code. Only the exact six-character code passes: 5, 7 or 0 characters are
    // refused.
    const Case cases[] = {
        {"1380013800", "", "", "", "非法的手机号"},
        {QString::fromUtf8("１３８００１３８０００"), "a", "a", "123456", "非法的手机号"},
        {kPhone, "", "", "", "请输入密码"},
        {kPhone, "abc", "", "", "请再次输入密码"},
        {kPhone, "abc", "abc ", "123456", "密码不一致"}, // compared exactly, no trimming
        {kPhone, QString(3000, 'x'), QString(2999, 'x'), "123456", "密码不一致"},
        {kPhone, "abc", "abc", "12345", "请输入正确的验证码"},
        {kPhone, "abc", "abc", "1234567", "请输入正确的验证码"},
        {kPhone, "abc", "abc", "", "请输入正确的验证码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        ProgressHUD::clearHistory();
        fillForm(c.phone, c.password, c.confirmation, c.code);
        h.tap(reg->registerBtn);
        // One tap shows exactly one notice, that of the first check that fails.
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + c.notice});
    }
    // Settling lets any request that might have been queued go out before the count is read.
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(RegisterTest, RegistersWithTheDigestAndReturnsToLoginSignedIn) {
    services.main.replyJson("Register.ashx", memberAnswer("注册成功，欢迎"));
    // Six letters pass the code check; only the service knows the right code.
    fillForm(kPhone, QString::fromUtf8("汐垣pw"), QString::fromUtf8("汐垣pw"), "abcdef");
    h.tap(reg->registerBtn);
    ASSERT_TRUE(waitForHud(h, "success:注册成功，欢迎"));
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:注册中...", "success:注册成功，欢迎"}));
    const WireRequest r = services.main.lastRequest("Register.ashx");
    // The password is sent as its md5 digest under "pwd", never as typed, next to "code" and
    // "mobile".
    EXPECT_EQ(r.form, (QMap<QString, QString>{{"code", "abcdef"}, {"mobile", kPhone}, {"pwd", md5(QString::fromUtf8("汐垣pw"))}}));
    EXPECT_EQ(h.visibleScreen(), login);
    // Registration returns to the login screen and leaves the presented login stack in place.
    EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv) << "the login stack stays up";
    EXPECT_TRUE(SignInRecord::isLogin());
    EXPECT_EQ(SignInRecord::record()->value("Token"), "tk-1024");
}

TEST_F(RegisterTest, RefusalsAndFailuresKeepTheFormAndWriteNoRecord) {
    const ScriptedAnswer cases[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":101,"Msg":"该手机号已注册"})", "error:该手机号已注册"},
        {"refused without Msg", 200, R"({"IsSuccess":false})", "error:注册失败"},
        {"server error", 502, "", "error:注册失败"},
        {"not JSON", 200, "{oops", "error:注册失败"},
        // The account exists, but no member is named: nothing half empty is stored. The
        // success notice is the service's "Msg", even an empty one.
        {"success without Data or Msg", 200, R"({"IsSuccess":true})", "success:"},
    };
    for (const ScriptedAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a success answer leaves the register screen, so only then is the form expected to
        // be gone.
        const bool popped = c.shown.startsWith("success:");
        // Reopens the register screen if the previous case left it.
        if (h.visibleScreen() != reg) {
            h.tap(login->registerBtn);
            reg = h.visible<RegisterViewController>();
            ASSERT_NE(reg, nullptr);
        }
        services.main.reply("Register.ashx", c.status, "application/json", c.body);
        ProgressHUD::reset();
        fillForm(kPhone, "abc", "abc", "123456");
        h.tap(reg->registerBtn);
        // The first HUD entry is the status shown while registering, and the second is the
        // outcome, so two entries mean the answer has been handled.
        ASSERT_TRUE(h.waitFor([&] { return h.hudHistory().size() >= 2; }));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:注册中...", c.shown}));
        EXPECT_EQ(h.visibleScreen() == reg, !popped);
        if (!popped) {
            EXPECT_EQ(reg->passwordTextFd->text(), "abc");
        }
        // No case stores a sign-in record, not even the success that names no member.
        EXPECT_FALSE(SignInRecord::record().has_value());
        h.advance(1.0);
    }
}

TEST_F(RegisterTest, CodeCountdownRunsSixtySecondsOnThePlatformClock) {
    EXPECT_EQ(reg->activeCodeLabel->text(), "发送激活码");
    services.main.replyJson("Captcha.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "已发送"}});
    fill(reg->phoneNumberTextFd, kPhone);
    h.tap(reg->getTwoCodeBtn);
    // The countdown starts on the tap, before the service has answered.
    EXPECT_EQ(reg->activeCodeLabel->text(), "还剩60秒");
    EXPECT_FALSE(reg->getTwoCodeBtn->isEnabled());
    EXPECT_TRUE(reg->countDown.getTwoCode());
    // A second tap, by finger or by the action itself, sends nothing more.
    h.tap(reg->getTwoCodeBtn);
    reg->getActiveCodeFromServer();
    ASSERT_TRUE(waitForLog(h, "getVerifyCode:"));
    h.settle();
    // Neither the second tap nor the direct call at 607 sent another request.
    EXPECT_EQ(services.main.requestCount("Captcha.ashx"), 1);
    EXPECT_EQ(services.main.lastRequest("Captcha.ashx").form,
              (QMap<QString, QString>{{"mobile", kPhone}, {"type", "1"}}));
    EXPECT_TRUE(h.hudHistory().isEmpty()) << "no progress HUD for a code";

    // The label counts one second per tick. After 1 s it shows 59, after 59 s in all it shows 1,
    // and at 60 s the button comes back.
    h.advance(1.0);
    EXPECT_EQ(reg->activeCodeLabel->text(), "还剩59秒");
    h.advance(58.0);
    EXPECT_EQ(reg->activeCodeLabel->text(), "还剩1秒");
    EXPECT_FALSE(reg->getTwoCodeBtn->isEnabled());
    h.advance(1.0);
    EXPECT_EQ(reg->activeCodeLabel->text(), "发送激活码");
    EXPECT_TRUE(reg->getTwoCodeBtn->isEnabled());
    EXPECT_FALSE(reg->countDown.getTwoCode());
    // At the end the countdown is restored to 60 and holds no timer, ready for the next request.
    EXPECT_EQ(reg->countDown.secondsCountDown(), 60);
    EXPECT_EQ(reg->countDown.countDownTimer(), nullptr);
    // With the timer gone, further time changes nothing.
    h.advance(5.0);
    EXPECT_EQ(reg->activeCodeLabel->text(), "发送激活码");
}

TEST_F(RegisterTest, RefusalOrFailureResetsTheCountdownAtOnce) {
    const ScriptedAnswer cases[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":101,"Msg":"发送过于频繁"})", "notice:发送过于频繁"},
        {"refused without Msg", 200, R"({"IsSuccess":false,"Msg":null})", "notice:获取验证码失败"},
        {"server error", 500, "", "notice:获取验证码失败"},
        {"answer without an object", 200, "[]", "notice:获取验证码失败"},
    };
    for (const ScriptedAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressHUD::clearHistory();
        // Held back a little so the running countdown can be seen first.
        services.main.reply("Captcha.ashx", c.status, "application/json", c.body, 300);
        fill(reg->phoneNumberTextFd, kPhone);
        h.tap(reg->getTwoCodeBtn);
        EXPECT_EQ(reg->activeCodeLabel->text(), "还剩60秒");
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(reg->activeCodeLabel->text(), "发送激活码");
        EXPECT_TRUE(reg->getTwoCodeBtn->isEnabled());
        EXPECT_FALSE(reg->countDown.getTwoCode());
        EXPECT_EQ(reg->countDown.countDownTimer(), nullptr);
    }
    // Each failure reset the countdown at once, so every case could send its own request: 4 in
    // all.
    EXPECT_EQ(services.main.requestCount("Captcha.ashx"), 4);
}

TEST_F(RegisterTest, AnInvalidNumberStartsNoCountdown) {
    // Empty, ten digits, one full-width digit among ASCII ones, and 400 digits are all refused
    // before any countdown or request.
    for (const QString& phone : {QString(), QString("1540000000"), QString::fromUtf8("13８00138000"), QString(400, '3')}) {
        ProgressHUD::clearHistory();
        fill(reg->phoneNumberTextFd, phone);
        h.tap(reg->getTwoCodeBtn);
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:非法的手机号"});
        EXPECT_EQ(reg->activeCodeLabel->text(), "发送激活码");
        EXPECT_TRUE(reg->getTwoCodeBtn->isEnabled());
        EXPECT_EQ(reg->countDown.countDownTimer(), nullptr);
    }
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(RegisterTest, ACountdownOutlivesItsScreenAndThenLetsItGo) {
    services.main.replyJson("Captcha.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "已发送"}});
    requestCode();
    // weak_ptr watches the screen's lifetime without keeping it alive itself.
    std::weak_ptr<ViewController> screen = reg->sharedFromThis();
    h.tap(reg->view()->findChild<Button*>("leftBtn"));
    ASSERT_EQ(h.visibleScreen(), login);
    reg = nullptr;
    EXPECT_FALSE(screen.expired()) << "the running countdown holds its screen";
    // After 59 of the 60 seconds the countdown still holds the screen; the last second at 678
    // releases it.
    h.advance(59.0);
    EXPECT_FALSE(screen.expired());
    h.advance(1.0);
    EXPECT_TRUE(screen.expired()) << "at 0 the countdown stops and lets its screen go";
}

TEST_F(RegisterTest, ARefusalArrivingAfterTheScreenWasLeftIsHandledQuietly) {
    // The refusal is held back, so the screen is left at 687 before it arrives.
    services.main.reply("Captcha.ashx", 200, "application/json", R"({"IsSuccess":false,"Msg":"号码已注册"})", 300);
    fill(reg->phoneNumberTextFd, kPhone);
    h.tap(reg->getTwoCodeBtn);
    std::weak_ptr<ViewController> screen = reg->sharedFromThis();
    h.tap(reg->view()->findChild<Button*>("leftBtn"));
    reg = nullptr;
    ASSERT_TRUE(waitForHud(h, "notice:号码已注册"));
    EXPECT_TRUE(screen.expired()) << "the reset stopped the timer and the answer was the last holder";
}

TEST_F(RegisterTest, KeyboardObserversLiveExactlyWhileTheScreenIsShown) {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    EXPECT_EQ(center.observerCount(Keyboard::WillShowNotification), 1);
    EXPECT_EQ(center.observerCount(Keyboard::WillHideNotification), 1);
    // Shown again after something covered it: still one pair.
    reg->presentViewController(std::make_shared<ViewController>(), false);
    h.settle();
    reg->dismissViewControllerAnimated(false);
    h.settle();
    EXPECT_EQ(h.visibleScreen(), reg);
    EXPECT_EQ(center.observerCount(Keyboard::WillShowNotification), 1);
    EXPECT_EQ(center.observerCount(Keyboard::WillHideNotification), 1);
    // Nothing moves on a full-size screen.
    const Rect below = reg->belowView->frame();
    // On the 568-high screen, editing a field does not move belowView.
    h.tap(reg->passwordTextFd);
    EXPECT_TRUE(reg->passwordTextFd->isFirstResponder());
    EXPECT_EQ(reg->belowView->frame(), below);
    h.tap(reg->view()->findChild<Button*>("leftBtn"));
    EXPECT_EQ(center.observerCount(Keyboard::WillShowNotification), 0);
    EXPECT_EQ(center.observerCount(Keyboard::WillHideNotification), 0);
    EXPECT_EQ(Keyboard::current(), nullptr) << "leaving puts the keyboard away";
}

namespace {
// Whether a finger reaches the widget at each of its corners (just inside them): nothing
// covers any part of it.
bool wholeInView(AppHarness& h, QWidget* widget) {
    // Moves the corners inside the rect. For a 100 by 30 widget the corners become (1,1) and
    // (97,27), because a QRect's right edge is x + width - 1.
    const QRect r = widget->rect().adjusted(1, 1, -2, -2);
    for (const QPoint& corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
        QWidget* hit = h.window()->childAt(widget->mapTo(h.window(), corner));
        // A hit on anything other than the widget or one of its children means something covers
        // that corner.
        if (!hit || (hit != widget && !widget->isAncestorOf(hit))) return false;
    }
    return true;
}
} // namespace

TEST_F(SmallScreenRegisterTest, TheFormRisesOnceOverTheKeyboardAndComesBack) {
    const Rect below = reg->belowView->frame();
    // On the 480-high screen the form rises by 20 points.
    const Rect raised{below.x, below.y - 20, below.width, below.height};
    h.tap(reg->phoneNumberTextFd);
    EXPECT_EQ(reg->belowView->frame(), raised);
    // Risen, the form leaves the field being edited and its button whole.
    EXPECT_TRUE(wholeInView(h, reg->phoneNumberTextFd));
    EXPECT_TRUE(wholeInView(h, reg->getTwoCodeBtn));
    EXPECT_TRUE(wholeInView(h, reg->activeCodeTextFd));
    // A screenshot is written only when the variable names a folder.
    if (const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR"); !shots.isEmpty())
        h.screenshot(shots + "/register-480-keyboard-up.png");
    // Another field takes the keyboard over: announced again, but the form stays put.
    h.tap(reg->passwordTextFd);
    EXPECT_TRUE(reg->passwordTextFd->isFirstResponder());
    EXPECT_EQ(reg->belowView->frame(), raised);
    // A tap on the page outside any field dismisses the keyboard, and the form returns to its
    // place.
    h.tapAt(QPointF(160, 450)); // the page: the keyboard goes
    EXPECT_EQ(Keyboard::current(), nullptr);
    EXPECT_EQ(reg->belowView->frame(), below);
    h.tap(reg->activeCodeTextFd);
    EXPECT_EQ(reg->belowView->frame(), raised);
    // Holding the screen keeps reg valid, so its frame can still be read at 751 after the screen
    // has been left.
    auto keep = reg->sharedFromThis(); // looked at after it has left
    h.tap(reg->view()->findChild<Button*>("leftBtn")); // leaving while editing
    EXPECT_EQ(reg->belowView->frame(), below);
}
