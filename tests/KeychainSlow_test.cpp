// The keychain as a keyring that asks the user for its password makes it: calls that get no
// answer for a long time. A real gnome-keyring-daemon on a bus of this process's own is
// stopped while the app works and resumed later.
#include "AccountSupport.h"
#include "LoginViewController.h"
#include "MyExpressViewController.h"
#include "PrivateKeyring.h"
#include "SecureStore.h"
#include "SignInRecord.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QEvent>
#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

const QString kDigest = QStringLiteral("e10adc3949ba59abbe56e057f20f883e");

// One keyring for the process: it must own the session bus before the keychain's first job.
PrivateKeyring& keyring() {
    static auto* instance = new PrivateKeyring(PrivateKeyring::Service::Keyring);
    return *instance;
}

// Counts the frames the window draws.
struct PaintCounter : QObject {
    int frames = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++frames;
        return false;
    }
};

struct SlowKeychainTest : ::testing::Test {
    FirmServices services;
    AppHarness h{unlaunched()};

    void SetUp() override {
        ASSERT_TRUE(keyring().started()) << "dbus-daemon and gnome-keyring-daemon are needed";
        ASSERT_TRUE(services.started());
    }
    void TearDown() override {
        keyring().resume();
        EXPECT_TRUE(h.waitFor([] { return SecureStore::pendingJobs() == 0; }));
    }

    // The record's secrets as the keychain holds them, read as a new run reads them.
    QMap<QString, QString> keychainSecrets() {
        SecureStore::forgetRemembered();
        std::optional<SecureStore::Loaded> loaded;
        SecureStore::load({"userkey.Token", "userkey.Pwd"}, [&](const SecureStore::Loaded& l) { loaded = l; });
        EXPECT_TRUE(h.waitFor([&] { return loaded.has_value(); }));
        EXPECT_TRUE(loaded && loaded->readable);
        return loaded ? loaded->found : QMap<QString, QString>{};
    }

    // Logs in from the member's tab while the keychain does not answer: the login waits for
    // it within the bound, the window drawing all along, then finishes without it.
    void logInWhileTheKeychainHangs() {
        LoginViewController* login = openLoginFromMemberTab(h);
        ASSERT_NE(login, nullptr);
        services.main.replyJson("Login.ashx", memberAnswer());
        keyring().stop();
        fill(login->phoneNumberTextFd, kPhone);
        fill(login->passwordTextFd, "123456");
        h.tap(login->loginBtn);
        ASSERT_TRUE(h.waitFor([] { return SignInRecord::isLogin(); })) << "the answer is in memory";
        EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::Status);
        EXPECT_EQ(h.hudText(), "登录中...");

        PaintCounter paints;
        h.window()->installEventFilter(&paints);
        h.window()->update();
        EXPECT_TRUE(h.waitFor([&] { return paints.frames > 0; })) << "the window keeps drawing";
        h.window()->removeEventFilter(&paints);

        h.advance(SignInRecord::keychainWait());
        ASSERT_TRUE(waitForHud(h, "success:登录成功"));
        EXPECT_EQ(h.app()->loginNv->presentingViewController(), nullptr);
        EXPECT_GT(SecureStore::pendingJobs(), 0) << "the secrets still wait for the keychain";
    }

    // An earlier run left a member signed in with the secrets in the keychain; this run
    // starts with the keychain not answering.
    void relaunchWithTheKeychainHanging() {
        SignInRecord::save(SignInRecord::fromData(memberData()));
        bool settled = false;
        SecureStore::whenSettled([&] { settled = true; });
        ASSERT_TRUE(h.waitFor([&] { return settled; }));
        UserDefaults::reload();
        SecureStore::forgetRemembered();
        keyring().stop();
        launchPastGuide(h);
        ASSERT_TRUE(Application::shared()->firstFrameDrawn());
        EXPECT_TRUE(SignInRecord::record().has_value());
        EXPECT_FALSE(SignInRecord::isLogin()) << "not before the secrets are read";
    }
};

TEST_F(SlowKeychainTest, ALoginFinishesWithoutTheKeychainAndTheSecretsAreStoredWhenItAnswers) {
    launchPastGuide(h);
    TestEnv::clearLog();
    logInWhileTheKeychainHangs();
    EXPECT_TRUE(SignInRecord::isLogin());
    EXPECT_EQ(SignInRecord::record()->value("Token"), "tk-1024");
    EXPECT_EQ(TestEnv::logLines().filter("the keychain has not answered").size(), 1);

    keyring().resume();
    ASSERT_TRUE(h.waitFor([] { return SecureStore::pendingJobs() == 0; }));
    EXPECT_EQ(keychainSecrets(), (QMap<QString, QString>{{"userkey.Token", "tk-1024"}, {"userkey.Pwd", kDigest}}));
    EXPECT_FALSE(TestEnv::logLines().join('\n').contains("tk-1024"));
}

TEST_F(SlowKeychainTest, ALogoutWhileTheSecretsWaitIsNotUndoneByTheLateStore) {
    launchPastGuide(h);
    logInWhileTheKeychainHangs();
    h.advance(1.0); // the success notice fades and frees the touches
    auto* page = h.visible<MyExpressViewController>();
    ASSERT_NE(page, nullptr);
    services.main.replyJson("Logout.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "退出成功"}});
    h.tap(page->logoutBtn);
    ASSERT_TRUE(waitForHud(h, "success:退出成功"));
    EXPECT_FALSE(SignInRecord::record().has_value());

    keyring().resume();
    ASSERT_TRUE(h.waitFor([] { return SecureStore::pendingJobs() == 0; }));
    EXPECT_TRUE(keychainSecrets().isEmpty()) << "the removal ran after the late store";
    EXPECT_FALSE(SignInRecord::record().has_value());
}

TEST_F(SlowKeychainTest, NoMemberRequestGoesOutBeforeTheLaunchCheckHasReadTheSecrets) {
    relaunchWithTheKeychainHanging();
    // The member's tab asks for a login meanwhile, and nothing goes to the service.
    EXPECT_NE(openLoginFromMemberTab(h), nullptr);
    h.tap(h.app()->loginVC->dismissBtn);
    EXPECT_EQ(services.main.requestCount(), 0);

    keyring().resume();
    ASSERT_TRUE(h.waitFor([] { return SignInRecord::isLogin(); }));
    EXPECT_EQ(SignInRecord::record()->value("Token"), "tk-1024");
    h.tap(h.tabs()->buttons().at(1));
    auto* page = h.visible<MyExpressViewController>();
    ASSERT_NE(page, nullptr) << "signed in once the secrets are read";
    services.main.replyJson("Logout.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "退出成功"}});
    h.tap(page->logoutBtn);
    ASSERT_TRUE(services.main.waitForRequests("Logout.ashx", 1));
    EXPECT_EQ(services.main.lastRequest("Logout.ashx").form.value("token"), "tk-1024");
}

TEST_F(SlowKeychainTest, ALaunchCheckWithoutAnAnswerSignsTheMemberOutForGood) {
    relaunchWithTheKeychainHanging();
    TestEnv::clearLog();
    h.advance(SignInRecord::keychainWait());
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_FALSE(UserDefaults::standard().contains(SignInRecord::key));
    EXPECT_EQ(TestEnv::logLines().filter("the keychain has not answered").size(), 1);

    // The late answer changes nothing: the removal was asked after the read.
    keyring().resume();
    ASSERT_TRUE(h.waitFor([] { return SecureStore::pendingJobs() == 0; }));
    EXPECT_FALSE(SignInRecord::isLogin());
    EXPECT_TRUE(keychainSecrets().isEmpty());
}

} // namespace
