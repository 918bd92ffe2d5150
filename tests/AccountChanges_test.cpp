/*
 * Drives the member's account screens through the harness `h`, starting from the personal-info
 * page that each fixture opens on top of MemberTest's setup; rows 0, 1 and 2 lead to the nickname,
 * password and phone screens. Each test scripts the main service's answer for one endpoint before
 * the tap that sends, then checks the HUD history, the recorded requests, the stored sign-in
 * record and the visible screen. `h.advance` moves the harness clock so one message fades before
 * the next case taps again. An expired-session answer ends the sign-in and presents the login
 * navigation.
 */
#include "ChangePhoneViewController.h"
#include "Keyboard.h"
#include "LoginViewController.h"
#include "MemberSupport.h"
#include "ModificationPWViewController.h"
#include "MyExpressViewController.h"
#include "NickNameViewController.h"
#include "PersonalInfoViewController.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

using namespace AccountSupport;
using namespace MemberSupport;

namespace {

struct AccountChangeTest : MemberTest {
    PersonalInfoViewController* info = nullptr;

    // Returning on a fatal failure keeps the fixture from tapping through a setup that never
    // reached the member's page.
    void SetUp() override {
        MemberTest::SetUp();
        if (HasFatalFailure()) return;
        h.tap(page->personalInfoBtn);
        info = h.visible<PersonalInfoViewController>();
        ASSERT_NE(info, nullptr);
    }
    // Clearing the HUD history and the log after the tap means a test's assertions see only what
    // the opened screen does, not what led to it; callers assert the returned pointer is non-null.
    template <class Screen> Screen* open(int row) {
        tapRow(h, info->personalInfoTableView, row);
        ProgressHUD::clearHistory();
        TestEnv::clearLog();
        return h.visible<Screen>();
    }
    // The login navigation counts as shown exactly while something presents it.
    bool loginPresented() const { return h.app()->loginNv->presentingViewController() != nullptr; }
    // Every screen is expected to carry a child Label with the object name "titleLabel".
    QString title(ViewController* screen) const {
        return screen->view()->findChild<Label*>("titleLabel")->text();
    }
};

// ---- password ----

struct PasswordChangeTest : AccountChangeTest {
    ModificationPWViewController* pw = nullptr;
    void SetUp() override {
        AccountChangeTest::SetUp();
        if (HasFatalFailure()) return;
        pw = open<ModificationPWViewController>(1);
        ASSERT_NE(pw, nullptr);
    }
    // Fills the three fields in this order and only then taps confirm, so each call is one
    // complete attempt.
    void change(const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
        fill(pw->oldPasswordTextFd, oldPassword);
        fill(pw->newPasswordTextFd, newPassword);
        fill(pw->confirmPasswordTextFd, confirmation);
        h.tap(pw->confirmBtn);
    }
};

} // namespace

// Each case expects exactly one notice, so only the first failing check speaks. The bounds follow
// from the rows: 5 and 17 characters are refused and, in the next test, 6 and 16 are sent, so both
// passwords must be 6 to 16 long.
TEST_F(PasswordChangeTest, ChecksOldThenNewThenConfirmation) {
    EXPECT_EQ(title(pw), "修改密码");
    for (TextField* f : {pw->oldPasswordTextFd, pw->newPasswordTextFd, pw->confirmPasswordTextFd})
        EXPECT_TRUE(f->isSecureTextEntry());
    struct Case {
        QString oldPassword, newPassword, confirmation, notice;
    };
    const Case cases[] = {
        {"12345", "1", "", "旧密码格式不正确"}, // the old password is checked first
        {"", "123456", "123456", "旧密码格式不正确"},
        {QString(17, 'a'), "123456", "123456", "旧密码格式不正确"},
        {"123456", "12345", "12345", "新密码格式不正确"},
        {"123456", QString(17, 'b'), QString(17, 'b'), "新密码格式不正确"},
        {"123456", QString(5000, 'b'), QString(5000, 'b'), "新密码格式不正确"},
        {"123456", "abcdef", "abcdeg", "密码不一致"},
        {"123456", "abcdef", "abcdef ", "密码不一致"}, // compared exactly
        {"123456", "abcdef", "", "密码不一致"},
    };
    // The history is cleared per case so the single-entry comparison cannot pick up an earlier
    // case's notice.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        ProgressHUD::clearHistory();
        change(c.oldPassword, c.newPassword, c.confirmation);
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + c.notice});
    }
    // After settling, a zero request count shows no refused attempt reached the service.
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(PasswordChangeTest, SendsBothPasswordsDigestedAndPopsOnSuccess) {
    struct Case {
        QString oldPassword, newPassword;
    };
    // Three emoji pass the 6-unit minimum, which shows the length check counts UTF-16 units rather
    // than characters.
    const Case cases[] = {
        {"123456", QString(16, 'z')}, // the limits are inclusive
        {QString(16, 'y'), "654321"},
        {"123456", "123456"},                                          // equal to the old one: sent
        {QString::fromUtf8("汐垣汐垣汐垣"), QString::fromUtf8("😀😀😀")}, // six UTF-16 units each
    };
    // A scripted refusal stops every case on the password screen, so the loop can reuse `pw`
    // without reopening it.
    services.main.replyJson("ModifyPwd.ashx", refusal("旧密码错误", 103));
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newPassword.toStdString());
        ProgressHUD::clearHistory();
        change(c.oldPassword, c.newPassword, c.newPassword);
        ASSERT_TRUE(waitForHud(h, "error:旧密码错误"));
        EXPECT_EQ(services.main.requestCount("ModifyPwd.ashx"), ++sent);
        // Both passwords go as md5 digests, never in clear, next to the id and token taken from
        // the sign-in record.
        EXPECT_EQ(services.main.lastRequest("ModifyPwd.ashx").form,
                  (QMap<QString, QString>{{"id", "1024"},
                                          {"newPwd", md5(c.newPassword)},
                                          {"oldPwd", md5(c.oldPassword)},
                                          {"token", "tk-1024"}}));
        EXPECT_EQ(h.visibleScreen(), pw) << "a refusal keeps the member here";
        // Letting the error fade before the next round keeps its HUD from swallowing the next tap.
        h.advance(1.0);
    }

    ProgressHUD::clearHistory();
    services.main.replyJson("ModifyPwd.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "修改成功"}});
    change("123456", "abcdefg", "abcdefg");
    ASSERT_TRUE(waitForHud(h, "success:修改成功"));
    // A success shows the progress status and then the answer's Msg, with nothing in between.
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:修改中...", "success:修改成功"}));
    // On success the screen pops back to the personal-info page.
    EXPECT_EQ(h.visibleScreen(), info);
    EXPECT_EQ(SignInRecord::record(), std::optional(record())) << "the record is not touched";
    EXPECT_TRUE(waitForLog(h, "修改成功")) << "the answer's Msg is logged";
}

// Only a refusal with a Msg shows its own text; a missing Msg, a 500 and a body that is not JSON
// all fall back to "修改失败". Code 101 is the one treated as an expired session.
TEST_F(PasswordChangeTest, RefusalsAndFailures) {
    const ScriptedAnswer cases[] = {
        {"other refusal", 200, R"({"IsSuccess":false,"Code":103,"Msg":"旧密码错误"})", "error:旧密码错误"},
        {"refusal without Msg", 200, R"({"IsSuccess":false})", "error:修改失败"},
        {"server error", 500, "", "error:修改失败"},
        {"not JSON", 200, "<html>", "error:修改失败"},
        {"expired", 200, R"({"IsSuccess":false,"Code":101,"Msg":"请重新登录"})", "error:请重新登录"},
    };
    for (const ScriptedAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressHUD::clearHistory();
        services.main.reply("ModifyPwd.ashx", c.status, "application/json", c.body);
        change("123456", "abcdef", "abcdef");
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:修改中...", c.shown}));
        h.advance(1.0);
    }
    // Only the last, expired, one ended the sign-in.
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_TRUE(loginPresented());
}

// ---- nickname ----

namespace {
struct NickNameTest : AccountChangeTest {
    NickNameViewController* nick = nullptr;
    void SetUp() override {
        AccountChangeTest::SetUp();
        if (HasFatalFailure()) return;
        nick = open<NickNameViewController>(0);
        ASSERT_NE(nick, nullptr);
    }
};
} // namespace

// The field starts filled from the record's NickName, drawn in grey.
TEST_F(NickNameTest, TheFieldShowsTheRecordsNickname) {
    EXPECT_EQ(title(nick), "昵称");
    EXPECT_EQ(nick->nickNameTextFd->text(), "小汐");
    EXPECT_EQ(nick->nickNameTextFd->textColor(), QColor(170, 170, 170));
    struct Case {
        const char* name;
        std::optional<QString> stored;
        QString shown;
    };
    // A stored empty string shows as empty, while a record with no NickName key puts the prompt
    // text itself into the field.
    const Case cases[] = {
        {"empty", QString(""), ""},
        {"no entry", std::nullopt, "请输入新的昵称"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMap<QString, QString> r = record();
        if (c.stored)
            r["NickName"] = *c.stored;
        else
            r.remove("NickName");
        SignInRecord::save(r);
        // Popping and reopening makes a fresh screen read the changed record.
        h.app()->navTwo->popViewControllerAnimated(false);
        auto* again = open<NickNameViewController>(0);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->nickNameTextFd->text(), c.shown);
    }
}

// An empty nickname is stopped on the screen with a notice and sends nothing.
TEST_F(NickNameTest, ANewNicknameIsStoredAndShownOnTheMembersPage) {
    fill(nick->nickNameTextFd, "");
    h.tap(nick->confirmBtn);
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:请输入昵称"});
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0);

    services.main.replyJson("ModifyNN.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "修改成功"}});
    // Tapping the field first raises the keyboard, so the later check proves the confirm tap
    // dismisses it.
    h.tap(nick->nickNameTextFd);
    fill(nick->nickNameTextFd, QString::fromUtf8("汐垣的老朋友"));
    h.tap(nick->confirmBtn);
    EXPECT_EQ(Keyboard::current(), nullptr) << "the keyboard goes before the request";
    ASSERT_TRUE(waitForHud(h, "success:修改成功"));
    // The body is form-encoded with keys in order id, nickname, token and the nickname
    // percent-encoded as UTF-8.
    EXPECT_EQ(services.main.lastRequest("ModifyNN.ashx").body,
              "id=1024&nickname=%E6%B1%90%E5%9E%A3%E7%9A%84%E8%80%81%E6%9C%8B%E5%8F%8B&token=tk-1024");
    QMap<QString, QString> expected = record();
    expected["NickName"] = QString::fromUtf8("汐垣的老朋友");
    EXPECT_EQ(SignInRecord::record(), std::optional(expected));
    EXPECT_EQ(h.visibleScreen(), info);
    h.advance(1.0); // the success text fades and frees the touches
    // Going back to the member's page shows the new nickname there as well, so the record change
    // reaches that label.
    h.tap(info->view()->findChild<Button*>("leftBtn"));
    EXPECT_EQ(page->nameLabel->text(), QString::fromUtf8("汐垣的老朋友"));

    // A single space and a very long nickname go as they are.
    for (const QString& name : {QStringLiteral(" "), QString(800, QChar(0x6C50))}) {
        // Each round lets the previous success fade before it reopens the screens from the
        // member's page.
        h.advance(1.0);
        h.tap(page->personalInfoBtn);
        info = h.visible<PersonalInfoViewController>();
        ASSERT_NE(info, nullptr);
        auto* again = open<NickNameViewController>(0);
        ASSERT_NE(again, nullptr);
        fill(again->nickNameTextFd, name);
        h.tap(again->confirmBtn);
        ASSERT_TRUE(waitForHud(h, "success:修改成功"));
        EXPECT_EQ(services.main.lastRequest("ModifyNN.ashx").form.value("nickname"), name);
        EXPECT_EQ(SignInRecord::value("NickName"), std::optional(name));
        h.app()->navTwo->popToRootViewControllerAnimated(false);
        EXPECT_EQ(page->nameLabel->text(), name);
    }
}

// `before` snapshots the record so refused and dropped answers can be shown to leave it untouched.
TEST_F(NickNameTest, RefusalsLeaveTheRecordAndExpiryEndsIt) {
    const ScriptedAnswer cases[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":3,"Msg":"昵称含有敏感词"})", "error:昵称含有敏感词"},
        {"dropped", 503, "", "error:修改失败"},
        {"expired", 200, R"({"IsSuccess":false,"Code":102,"Msg":"请重新登录"})", "error:请重新登录"},
    };
    for (const ScriptedAnswer& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QMap<QString, QString>> before = SignInRecord::record();
        ProgressHUD::clearHistory();
        services.main.reply("ModifyNN.ashx", c.status, "application/json", c.body);
        fill(nick->nickNameTextFd, "新名字");
        h.tap(nick->confirmBtn);
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:修改中...", c.shown}));
        // The expired case is skipped here because it clears the record, which the checks after
        // the loop confirm.
        if (QString(c.name) != "expired") {
            EXPECT_EQ(SignInRecord::record(), before);
        }
        h.advance(1.0);
    }
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_TRUE(loginPresented());
}

TEST_F(NickNameTest, AnAnswerAfterTheScreenWasLeftStillLands) {
    // The answer is scripted with extra arguments so that it is still outstanding when the test
    // leaves the screen.
    services.main.replyJson("ModifyNN.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "好了"}}, 200, 300);
    fill(nick->nickNameTextFd, "慢一点");
    h.tap(nick->confirmBtn);
    ASSERT_TRUE(services.main.waitForRequests("ModifyNN.ashx"));
    // The weak pointer shows the popped screen stays alive until its answer lands, updates the
    // record, and is freed once the harness settles.
    std::weak_ptr<ViewController> left = nick->sharedFromThis();
    h.app()->navTwo->popToRootViewControllerAnimated(false);
    nick = nullptr;
    EXPECT_FALSE(left.expired());
    ASSERT_TRUE(waitForHud(h, "success:好了"));
    h.settle();
    EXPECT_TRUE(left.expired());
    EXPECT_EQ(SignInRecord::value("NickName"), std::optional<QString>("慢一点"));
    // A late answer does not push or pop anything on the member's stack.
    EXPECT_EQ(h.visibleScreen(), page) << "the member's stack is as the member left it";
    EXPECT_EQ(h.app()->navTwo->viewControllers().size(), 1u);
}

// ---- phone ----

namespace {
struct PhoneChangeTest : AccountChangeTest {
    ChangePhoneViewController* phone = nullptr;
    const QString kNew = QStringLiteral("13912345678");
    void SetUp() override {
        AccountChangeTest::SetUp();
        if (HasFatalFailure()) return;
        phone = open<ChangePhoneViewController>(2);
        ASSERT_NE(phone, nullptr);
    }
    void change(const QString& oldMobile, const QString& newMobile, const QString& code) {
        fill(phone->oldPhoneNumberTextFd, oldMobile);
        fill(phone->newPhoneNumberTextFd, newMobile);
        fill(phone->activeCodeTextFd, code);
        h.tap(phone->confirmBtn);
    }
};
} // namespace

// Each button runs its own checks with its own texts, and every refused tap leaves `getTwoCode()`
// false and sends nothing.
TEST_F(PhoneChangeTest, EachButtonChecksWithItsOwnTexts) {
    EXPECT_EQ(title(phone), "换绑手机");
    EXPECT_EQ(phone->activeCodeLabel->text(), "获取验证码");
    struct Case {
        bool codeButton;
        QString oldMobile, newMobile, code, notice;
    };
    // The rows show the rules: the old number must equal kPhone exactly (one digit more is
    // refused), the new one is refused with a 149 prefix or in full-width digits, and the code
    // must have exactly 6 characters.
    const Case cases[] = {
        {false, "12345", "6789", "1", "旧手机号不正确"}, // only the first fault shows
        {false, "", kPhone, "123456", "旧手机号不正确"},
        {false, kPhone + "0", kPhone, "123456", "旧手机号不正确"},
        {false, kPhone, "14912345678", "123456", "新手机号不正确"},
        {false, kPhone, QString::fromUtf8("１３９１２３４５６７８"), "123456", "新手机号不正确"},
        {false, kPhone, kNew, "12345", "请输入正确的验证码"},
        {false, kPhone, kNew, "1234567", "请输入正确的验证码"},
        {true, "12345", "6789", "", "非法的手机号"}, // the code button checks the new number only
        {true, kPhone, "", "", "非法的手机号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice.toStdString());
        ProgressHUD::clearHistory();
        fill(phone->oldPhoneNumberTextFd, c.oldMobile);
        fill(phone->newPhoneNumberTextFd, c.newMobile);
        fill(phone->activeCodeTextFd, c.code);
        h.tap(c.codeButton ? phone->getCodeBtn : phone->confirmBtn);
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + c.notice});
        EXPECT_FALSE(phone->getTwoCode());
    }
    h.settle();
    EXPECT_EQ(services.main.requestCount(), 0);
}

// The countdown starts on the tap, before any answer, and disables the button so a second tap
// cannot send another code request; the request carries the new number and type 3.
TEST_F(PhoneChangeTest, TheCodeGoesToTheNewNumberWithTheCountdown) {
    services.main.replyJson("Captcha.ashx", QJsonObject{{"IsSuccess", true}});
    fill(phone->oldPhoneNumberTextFd, "bad"); // not looked at by the code button
    fill(phone->newPhoneNumberTextFd, kNew);
    h.tap(phone->getCodeBtn);
    EXPECT_EQ(phone->activeCodeLabel->text(), "还剩60秒");
    EXPECT_FALSE(phone->getCodeBtn->isEnabled());
    h.tap(phone->getCodeBtn); // a second tap sends nothing more
    ASSERT_TRUE(services.main.waitForRequests("Captcha.ashx"));
    EXPECT_EQ(services.main.lastRequest("Captcha.ashx").form,
              (QMap<QString, QString>{{"mobile", kNew}, {"type", "3"}}));
    EXPECT_TRUE(waitForLog(h, "getVerifyCode:"));
    // After 59 of the 60 seconds the label reads 1 second left; the 60th restores the button text,
    // re-enables it and resets secondsCountDown() to 60.
    h.advance(59.0);
    EXPECT_EQ(phone->activeCodeLabel->text(), "还剩1秒");
    h.advance(1.0);
    EXPECT_EQ(phone->activeCodeLabel->text(), "获取验证码");
    EXPECT_TRUE(phone->getCodeBtn->isEnabled());
    EXPECT_EQ(phone->secondsCountDown(), 60);
    h.settle();
    EXPECT_EQ(services.main.requestCount("Captcha.ashx"), 1);
}

// The login screen is filled and dismissed first, so the test can show that a successful change
// empties its fields.
TEST_F(PhoneChangeTest, SuccessSignsOutKeepingTheRestOfTheRecord) {
    // The login screen has been used before: its fields are emptied for the new number.
    h.tabs()->presentViewController(h.app()->loginNv, false);
    h.settle();
    ASSERT_TRUE(h.app()->loginVC);
    fill(h.app()->loginVC->phoneNumberTextFd, kPhone);
    fill(h.app()->loginVC->passwordTextFd, "secret");
    h.app()->loginNv->dismissViewControllerAnimated(false);
    h.settle();
    ProgressHUD::clearHistory();

    services.main.replyJson("ModifyMobile.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "换绑成功"}});
    change(kPhone, kNew, "654321");
    ASSERT_TRUE(waitForHud(h, "success:换绑成功"));
    EXPECT_EQ(services.main.lastRequest("ModifyMobile.ashx").form,
              (QMap<QString, QString>{
                  {"code", "654321"}, {"newMobile", kNew}, {"oldMobile", kPhone}, {"token", "tk-1024"}}));
    // A successful change keeps the rest of the record but empties Id, which is enough for
    // isLogin() to report signed out.
    QMap<QString, QString> expected = record();
    expected["Id"] = "";
    EXPECT_EQ(SignInRecord::record(), std::optional(expected));
    EXPECT_FALSE(SignInRecord::isLogin());
    EXPECT_TRUE(loginPresented());
    EXPECT_EQ(h.visibleScreen(), h.app()->loginVC.get());
    EXPECT_EQ(h.app()->loginVC->phoneNumberTextFd->text(), "");
    EXPECT_EQ(h.app()->loginVC->passwordTextFd->text(), "");
    // The member's stack is popped to its root and the first tab selected while the login screen
    // is presented.
    EXPECT_EQ(h.app()->navTwo->viewControllers().size(), 1u);
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);

    // Signed out: the member's tab asks for a login again.
    h.advance(1.0);
    // After dismissing the login screen, the member's tab presents it again because nobody is
    // signed in.
    h.tap(h.app()->loginVC->dismissBtn);
    EXPECT_FALSE(loginPresented());
    h.tap(h.tabs()->buttons().at(1));
    EXPECT_TRUE(loginPresented());
}

// Code 102 shows the fixed text "旧手机号不正确" in place of the answer's Msg; Code 101 presents the
// login screen yet keeps the record whole, and the member's tab stays selected in every case.
TEST_F(PhoneChangeTest, ReadsCodeItsOwnWay) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString shown;
        bool login;
    };
    const Case cases[] = {
        {"wrong old number", 200, R"({"IsSuccess":false,"Code":102,"Msg":"不显示"})", "error:旧手机号不正确",
         false},
        {"other refusal", 200, R"({"IsSuccess":false,"Code":104,"Msg":"验证码错误"})", "error:验证码错误",
         false},
        {"server error", 502, "", "error:修改失败", false},
        {"expired: login, record kept", 200, R"({"IsSuccess":false,"Code":101,"Msg":"请重新登录"})",
         "error:请重新登录", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressHUD::clearHistory();
        services.main.reply("ModifyMobile.ashx", c.status, "application/json", c.body);
        change(kPhone, kNew, "654321");
        ASSERT_TRUE(waitForHud(h, c.shown));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:修改中...", c.shown}));
        // No failing answer alters the stored record on this screen, including the expired one.
        EXPECT_EQ(SignInRecord::record(), std::optional(record()));
        EXPECT_EQ(loginPresented(), c.login);
        EXPECT_EQ(h.tabs()->selectedIndex(), 1);
        h.advance(1.0);
    }
}
