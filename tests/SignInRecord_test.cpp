#include "AppHarness.h"
#include "Clock.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "FirmServices.h"
#include "Log.h"
#include "LogFormat.h"
#include "SecureStore.h"
#include "SignInRecord.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QJsonValue json(const char* text) { return QJsonDocument::fromJson(text).object(); }

// The "Data" of a login answer.
const char* loginData = R"({"CreateTime":"2014-05-06 10:21:00","Id":1024,"Mobile":"13800138000","Points":12.5,
    "Pwd":"e10adc3949ba59abbe56e057f20f883e","ReceiveMess":2,"Sound":true,"Status":false,"Vibrate":1,
    "Token":"9f8e7d6c-secret-token","NickName":null})";

// Every file under the app's home folder, read whole.
QByteArray everythingUnderHome() {
    QByteArray all;
    QDirIterator it(TestEnv::homeDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) all += f.readAll();
    }
    return all;
}

class SignInRecordTest : public ::testing::Test {
protected:
    // Time stands still: the keychain's bound never runs out under a loaded machine.
    void SetUp() override {
        Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 30)));
        SignInRecord::remove();
    }
    // Runs the launch check and waits for it; whether the member is signed in after it.
    static bool checkAtLaunch() {
        std::optional<bool> signedIn;
        SignInRecord::checkSecretsAtLaunch([&](bool s) { signedIn = s; });
        EXPECT_TRUE(TestEnv::waitUntil([&] { return signedIn.has_value(); }));
        return signedIn.value_or(false);
    }
};

TEST_F(SignInRecordTest, IsWrittenWholeFromDataInItsTextForms) {
    const QMap<QString, QString> expected{
        {"CreateTime", "2014-05-06 10:21:00"},
        {"Id", "1024"},
        {"Mobile", "13800138000"},
        {"Points", "12.5"},
        {"Pwd", "e10adc3949ba59abbe56e057f20f883e"},
        {"ReceiveMess", "2"},
        {"Sound", "1"},
        {"Status", "0"},
        {"Vibrate", "1"},
        {"Token", "9f8e7d6c-secret-token"},
        {"NickName", ""},
    };
    EXPECT_EQ(SignInRecord::fromData(json(loginData)), expected);
    EXPECT_EQ(SignInRecord::keys().size(), expected.size());

    // A missing or null entry is the empty text, so a record without an id is signed out.
    const QMap<QString, QString> sparse = SignInRecord::fromData(json(R"({"Mobile":"139","Id":null,"NickName":"阿汐"})"));
    EXPECT_EQ(sparse.value("Id"), "");
    EXPECT_EQ(sparse.value("Token"), "");
    EXPECT_EQ(sparse.value("NickName"), "阿汐");
    EXPECT_EQ(sparse.size(), expected.size());

    SignInRecord::writeFromData(json(loginData));
    EXPECT_EQ(SignInRecord::record(), expected);
    EXPECT_TRUE(SignInRecord::isLogin());
}

TEST_F(SignInRecordTest, SecretsStayOutOfTheDefaultsFileAndTheLog) {
    SignInRecord::writeFromData(json(loginData));
    const QByteArray files = everythingUnderHome();
    EXPECT_TRUE(files.contains("13800138000")); // the record itself is there
    EXPECT_FALSE(files.contains("9f8e7d6c-secret-token"));
    EXPECT_FALSE(files.contains("e10adc3949ba59abbe56e057f20f883e"));

    // A screen logs the login answer and the stored record whole.
    TestEnv::clearLog();
    QJsonObject loginAnswer{{"IsSuccess", true}, {"Data", json(loginData)}};
    Log::info(LogFormat::describe(QJsonValue(loginAnswer)));
    Log::info(LogFormat::describe(*SignInRecord::record()));
    const QString log = TestEnv::logLines().join('\n');
    EXPECT_TRUE(log.contains("13800138000"));
    EXPECT_FALSE(log.contains("9f8e7d6c-secret-token"));
    EXPECT_FALSE(log.contains("e10adc3949ba59abbe56e057f20f883e"));

    // After a restart the record is a sign-in again once the launch check has read its
    // secrets back from the keychain; without a keychain it is no sign-in and goes.
    UserDefaults::reload();
    SecureStore::forgetRemembered();
    EXPECT_EQ(SignInRecord::record()->value("Mobile"), "13800138000");
    EXPECT_FALSE(SignInRecord::record()->contains("Token"));
    EXPECT_FALSE(SignInRecord::isLogin()) << "not before its secrets are read";
    const bool signedIn = checkAtLaunch();
    EXPECT_EQ(signedIn, SecureStore::usesKeychain());
    if (SecureStore::usesKeychain()) {
        EXPECT_EQ(SignInRecord::record()->value("Token"), "9f8e7d6c-secret-token");
        EXPECT_EQ(SignInRecord::record()->value("Pwd"), "e10adc3949ba59abbe56e057f20f883e");
    } else {
        EXPECT_EQ(SignInRecord::record(), std::nullopt);
    }
}

// A record an earlier run left without its secrets in the keychain (no keychain then, a
// keyring reset, a crash before the keychain took them) is no sign-in: it is removed.
TEST_F(SignInRecordTest, ARecordWhoseSecretsCannotBeReadAtLaunchIsRemoved) {
    if (!SecureStore::usesKeychain()) GTEST_SKIP() << "needs the test keyring (./test)";
    const struct {
        const char* why;
        QStringList secretsKept;
        bool signedIn;
    } cases[] = {
        {"both secrets kept", {"Token", "Pwd"}, true},
        {"no secret kept", {}, false},
        {"the token only", {"Token"}, false},
        {"the password digest only", {"Pwd"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SignInRecord::writeFromData(json(loginData));
        for (const QString& name : SignInRecord::secretKeys())
            if (!c.secretsKept.contains(name)) SecureStore::removeValue("userkey." + name);
        UserDefaults::reload();
        SecureStore::forgetRemembered();
        TestEnv::clearLog();
        EXPECT_EQ(checkAtLaunch(), c.signedIn);
        EXPECT_EQ(SignInRecord::isLogin(), c.signedIn);
        EXPECT_EQ(SignInRecord::record().has_value(), c.signedIn);
        EXPECT_EQ(UserDefaults::standard().contains(SignInRecord::key), c.signedIn) << "removed from the file too";
        EXPECT_EQ(TestEnv::logLines().filter("secrets cannot be read").size(), c.signedIn ? 0 : 1);
        EXPECT_FALSE(TestEnv::logLines().join('\n').contains("9f8e7d6c-secret-token"));
    }
    // A record saved in this run needs no check: its secrets are known.
    SignInRecord::writeFromData(json(loginData));
    EXPECT_TRUE(checkAtLaunch());
}

TEST_F(SignInRecordTest, IsLoginNeedsANonEmptyId) {
    EXPECT_FALSE(SignInRecord::isLogin()) << "no record";
    const struct {
        QMap<QString, QString> record;
        bool signedIn;
    } cases[] = {
        {{{"Id", ""}, {"Mobile", "138"}}, false},
        {{{"Mobile", "138"}}, false},
        {{{"Id", "0"}}, true},
        {{{"Id", " "}}, true},
        {{{"Id", "1024"}, {"Token", "t"}}, true},
    };
    for (const auto& c : cases) {
        SignInRecord::save(c.record);
        EXPECT_EQ(SignInRecord::isLogin(), c.signedIn) << LogFormat::describe(c.record).toStdString();
    }
}

TEST_F(SignInRecordTest, ACopyIsSavedBackWholeAndRemovalTakesTheSecretsAlong) {
    SignInRecord::writeFromData(json(loginData));
    QMap<QString, QString> copy = *SignInRecord::record();
    copy["NickName"] = "汐垣用户";
    copy["Sound"] = "0";
    SignInRecord::save(copy);
    EXPECT_EQ(SignInRecord::record(), copy);

    // The phone change: an empty id signs the member out, the other keys stay.
    copy["Id"] = "";
    SignInRecord::save(copy);
    EXPECT_FALSE(SignInRecord::isLogin());
    EXPECT_EQ(SignInRecord::record()->value("Token"), "9f8e7d6c-secret-token");

    // A copy without secrets replaces the old ones too.
    SignInRecord::save({{"Id", "5"}});
    EXPECT_EQ(SignInRecord::record(), (QMap<QString, QString>{{"Id", "5"}}));

    SignInRecord::writeFromData(json(loginData));
    SignInRecord::remove();
    EXPECT_EQ(SignInRecord::record(), std::nullopt);
    EXPECT_FALSE(SignInRecord::isLogin());
    EXPECT_EQ(SecureStore::value("userkey.Token"), std::nullopt);
    EXPECT_EQ(SecureStore::value("userkey.Pwd"), std::nullopt);
    UserDefaults::reload();
    SecureStore::forgetRemembered();
    EXPECT_EQ(SignInRecord::record(), std::nullopt);
    EXPECT_EQ(SecureStore::value("userkey.Token"), std::nullopt);
}

TEST_F(SignInRecordTest, TheExpiryRuleEndsTheSignInOnlyFor101And102) {
    const struct {
        const char* answer;
        bool ends;
    } cases[] = {
        {R"({"IsSuccess":false,"Code":101,"Msg":"登录已过期"})", true},
        {R"({"IsSuccess":false,"Code":102,"Msg":"账号在别处登录"})", true},
        {R"({"IsSuccess":false,"Code":"101"})", true},
        {R"({"IsSuccess":false,"Code":103,"Msg":"参数错误"})", false},
        {R"({"IsSuccess":false})", false},
        {R"({"IsSuccess":true,"Code":101})", false},
    };
    for (const auto& c : cases) {
        SignInRecord::writeFromData(json(loginData));
        // No screen to present from here: the record part of the rule still applies.
        EXPECT_EQ(SignInRecord::reLoginMethod(nullptr, json(c.answer)), c.ends) << c.answer;
        EXPECT_EQ(SignInRecord::record().has_value(), !c.ends) << c.answer;
        EXPECT_EQ(SignInRecord::isLogin(), !c.ends) << c.answer;
    }
}

// The rule as a screen's success block applies it: the login stack comes up over the screen
// that asked, only for 101 and 102.
TEST(ExpiryRule, PresentsTheLoginStackOverTheRequestingScreen) {
    AppHarness harness;
    FirmServices services;
    const struct {
        int code;
        bool ends;
    } cases[] = {{101, true}, {102, true}, {103, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SignInRecord::writeFromData(json(loginData));
        std::shared_ptr<ViewController> screen = harness.visibleScreen()->sharedFromThis();
        services.main.replyJson("Site/Query.ashx", QJsonObject{{"IsSuccess", false}, {"Code", c.code}, {"Msg", "x"}});
        bool answered = false;
        DBMessage::shareInstance()->callInterfaceByType(
            {{"mid", "1024"}}, "Site/Query.ashx",
            [screen, &answered](const QJsonValue& answer) {
                if (!Envelope::isSuccess(answer)) SignInRecord::reLoginMethod(screen.get(), answer);
                answered = true;
            },
            {});
        ASSERT_TRUE(harness.waitFor([&] { return answered; }));
        harness.settle();
        EXPECT_EQ(SignInRecord::isLogin(), !c.ends);
        const auto& login = harness.app()->loginNv;
        if (c.ends) {
            EXPECT_NE(login->presentingViewController(), nullptr);
            EXPECT_EQ(harness.visibleScreen(), login->topViewController());
            login->dismissViewControllerAnimated(false);
            harness.settle();
        } else {
            EXPECT_EQ(login->presentingViewController(), nullptr);
            EXPECT_EQ(harness.visibleScreen(), screen.get());
        }
    }
}

} // namespace
