// A desktop without a Secret Service: a session bus of this process's own with nobody on it.
#include "AccountSupport.h"
#include "LoginViewController.h"
#include "PrivateKeyring.h"
#include "SecureStore.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

PrivateKeyring& emptyBus() {
    static auto* instance = new PrivateKeyring(PrivateKeyring::Service::None);
    return *instance;
}

TEST(KeychainAbsent, ALoginHoldsForTheRunAndARestartWithoutTheSecretsIsSignedOut) {
    ASSERT_TRUE(emptyBus().started()) << "dbus-daemon is needed";
    FirmServices services;
    ASSERT_TRUE(services.started());
    QString home;
    {
        AppHarness first(unlaunched());
        launchPastGuide(first);
        home = Settings::homeDirectory();
        LoginViewController* login = openLoginFromMemberTab(first);
        ASSERT_NE(login, nullptr);
        services.main.replyJson("Login.ashx", memberAnswer());
        TestEnv::clearLog();
        fill(login->phoneNumberTextFd, kPhone);
        fill(login->passwordTextFd, "123456");
        first.tap(login->loginBtn);
        // No keychain is an answer at once: the login does not wait out the bound.
        ASSERT_TRUE(waitForHud(first, "success:登录成功"));
        EXPECT_TRUE(SignInRecord::isLogin());
        EXPECT_EQ(SignInRecord::record()->value("Token"), "tk-1024") << "kept in memory for the run";
        const QStringList log = TestEnv::logLines();
        EXPECT_EQ(log.filter("writing \"userkey.Token\" failed in the keychain").size(), 1) << log.join('\n').toStdString();
        EXPECT_FALSE(log.join('\n').contains("tk-1024"));
        EXPECT_FALSE(log.join('\n').contains("e10adc3949ba59abbe56e057f20f883e"));
        EXPECT_FALSE(SecureStore::usesKeychain());
    }

    // The next run in the same home finds the record without its secrets.
    AppHarness second(unlaunched());
    Settings::set("home", home);
    UserDefaults::reload();
    SecureStore::forgetRemembered();
    ASSERT_TRUE(UserDefaults::standard().contains(SignInRecord::key)) << "the record outlived the run";
    second.launch();
    ASSERT_TRUE(second.waitFor([] { return !UserDefaults::standard().contains(SignInRecord::key); }));
    EXPECT_FALSE(SignInRecord::isLogin());
    EXPECT_NE(openLoginFromMemberTab(second), nullptr) << "the member signs in again";
    EXPECT_EQ(services.main.requestCount(), 1) << "only the first run's login";
}

} // namespace
