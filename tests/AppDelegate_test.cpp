/*
 * Tests the app delegate's launch and lifecycle through AppHarness. It covers what launch leaves
 * on the shared delegate, how launch options set the newNotice default, how push registration
 * follows the system version, what activation with a badge does, which remote notifications count,
 * and when a bind answer replaces the stored push ids. Each case builds its own harness, and
 * notLaunched holds the launch back so badges and defaults can be set first. SetUp selects an
 * in-memory secure store, and ReloadNoticeCounter counts only the reload notifications posted
 * after it was made.
 */
#include "AppHarness.h"
#include "Application.h"
#include "MapServices.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PushClient.h"
#include "PushService.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

namespace {
using Record = QMap<QString, QString>;

// Counts "reloadNotice" while alive.
struct ReloadNoticeCounter {
    // Owner key of the registration; it keeps the count tied to this object.
    QObject owner;
    int count = 0;
    ReloadNoticeCounter() {
        NotificationCenter::defaultCenter().addObserver(&owner, "reloadNotice",
                                                        [this](const std::any&) { ++count; });
    }
};

// With launch off, a test can set the badge or defaults and then call h.launch itself, with or
// without options.
AppHarness::Options notLaunched(double screenHeight = 568, const QString& systemVersion = "8.0") {
    AppHarness::Options options;
    options.launch = false;
    options.screenHeight = screenHeight;
    options.systemVersion = systemVersion;
    return options;
}

// A null stack gives an empty list, so a tab that was never shown compares as empty; screens
// without a scene identifier appear as "(pushed)".
QStringList sceneStack(const std::shared_ptr<NavigationController>& nav) {
    QStringList scenes;
    if (!nav) return scenes;
    for (const auto& screen : nav->viewControllers())
        scenes << (screen->sceneIdentifier().isEmpty() ? QStringLiteral("(pushed)")
                                                       : screen->sceneIdentifier());
    return scenes;
}

// Every launch binds; a push service of our own keeps that on loopback.
class AppDelegateTest : public ::testing::Test {
protected:
    // Runs before each test so no secure store outlives it.
    void SetUp() override { Settings::set("secure_store", "memory"); }
    PushService push;
};
} // namespace

TEST_F(AppDelegateTest, LaunchLeavesWhatTheScreensReadOnTheSharedDelegate) {
    // Any 32-character key serves; the check is only that launch hands it to MapServices
    // unchanged.
    const QString mapKey = "0123456789abcdef0123456789abcdef";
    Settings::set("map_key", mapKey);
    for (const double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        AppHarness h(notLaunched(height));
        const QString home = Settings::homeDirectory();
        // A badge left from before: launch clears it before the first activation sees it.
        Application::shared()->setApplicationIconBadgeNumber(3);
        ReloadNoticeCounter reloads;
        h.launch();
        AppDelegate* app = h.app();

        EXPECT_EQ(sharedAppDelegate(), app);
        EXPECT_EQ(app->selectedTabIndex, 0);
        EXPECT_EQ(app->mainFrame, (Rect{0, 0, 320, height}));

        ASSERT_TRUE(app->loginNv);
        EXPECT_EQ(app->loginNv->sceneIdentifier(), "loginNV");
        ASSERT_TRUE(app->loginNv->rootViewController());
        EXPECT_EQ(app->loginNv->rootViewController()->sceneIdentifier(), "loginVC");
        // Only the login stack is made at launch; the loginVC field stays unset.
        EXPECT_FALSE(app->loginVC);

        ASSERT_TRUE(app->queryDb);
        EXPECT_TRUE(app->queryDb->queryBb().isOpen());
        // The history database is created under Documents in the test home and opens with its
        // table present.
        EXPECT_EQ(app->queryDb->queryBb().path(), home + "/Documents/historyQuery.db");
        EXPECT_TRUE(QFileInfo(home + "/Documents/historyQuery.db").isFile());
        EXPECT_TRUE(app->queryDb->selectCodeHistoryFromTable().isEmpty()) << "the table exists and is empty";
        ASSERT_TRUE(app->database);
        EXPECT_TRUE(app->database->db().isOpen());
        EXPECT_EQ(app->database->selectAddressFromTable("0").size(), 31)
            << "the provinces of the region file";

        EXPECT_EQ(MapServices::apiKey(), mapKey);
        EXPECT_TRUE(PushClient::shared().isSetUp());
        // The delegate registers itself as the push client's delegate during launch.
        EXPECT_EQ(PushClient::shared().delegate(), app);

        EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 0);
        EXPECT_EQ(reloads.count, 0);
        ASSERT_TRUE(app->tabBarVC);
        EXPECT_EQ(app->tabBarVC->selectedIndex(), 0);
        EXPECT_EQ(sceneStack(app->navOne), QStringList{"indexVC"});
        EXPECT_FALSE(app->navTwo) << "tab 1 has not been shown";

        // The one login stack is what the member's tab presents to a visitor.
        h.tap(h.tabs()->buttons().at(1));
        EXPECT_EQ(h.tabs()->presentedViewController(), app->loginNv);
    }
}

TEST_F(AppDelegateTest, NewNoticeIsSetOnlyByALaunchFromANotification) {
    // A launch counts as coming from a notification when the options contain the
    // remote-notification key.
    const QVariantMap fromNotification{{Application::kLaunchOptionsRemoteNotificationKey,
                                        QVariantMap{{"aps", QVariantMap{{"alert", "x"}}}}}};
    struct Case {
        const char* why;
        QVariantMap launchOptions;
        std::optional<bool> before;
        std::optional<bool> after;
    };
    // A notification launch writes true even over an earlier false, while an ordinary launch
    // leaves the value, or its absence, as it was.
    const Case cases[] = {
        {"from a notification", fromNotification, std::nullopt, true},
        {"from a notification, over false", fromNotification, false, true},
        {"ordinary launch", {}, std::nullopt, std::nullopt},
        {"ordinary launch keeps false", {}, false, false},
        {"ordinary launch keeps true", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AppHarness h(notLaunched());
        if (c.before) UserDefaults::standard().setBool(*c.before, "newNotice");
        h.launch(c.launchOptions);
        // The launch options reach the push client unchanged in every case.
        EXPECT_EQ(PushClient::shared().launchOptions(), c.launchOptions);
        if (c.after) {
            ASSERT_TRUE(UserDefaults::standard().contains("newNotice"));
            EXPECT_EQ(UserDefaults::standard().boolForKey("newNotice"), *c.after);
        } else {
            EXPECT_FALSE(UserDefaults::standard().contains("newNotice"));
        }
    }
}

TEST_F(AppDelegateTest, RegistrationFollowsTheSystemVersionAndTheTokenReachesThePushClient) {
    // Versions from 8 up register through settings and then for remote notifications; earlier
    // versions register the types directly. Both use type mask 7.
    const QStringList throughSettings{"settings:7", "remote"};
    const QStringList direct{"types:7"};
    struct Case {
        QString version;
        QStringList registration;
    };
    const Case cases[] = {
        {"8.0", throughSettings}, {"8.1.2", throughSettings}, {"10.3", throughSettings},
        {"7.1", direct},          {"7.0.6", direct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        TestEnv::clearLog();
        AppHarness h(notLaunched(568, c.version));
        h.launch();
        // The token arrives asynchronously after launch, so the wait comes before any check.
        ASSERT_TRUE(h.waitFor([] { return !PushClient::shared().deviceToken().isEmpty(); }));
        EXPECT_EQ(Application::shared()->registrationLog(), c.registration);
        EXPECT_EQ(Application::shared()->registeredNotificationTypes(), 7);
        // "test:<0a1b2c3d 4e5f6071 ...>": the token as the phone logs bytes.
        const QByteArray token = PushClient::shared().deviceToken();
        QStringList groups;
        // Four bytes per group as hex: bytes 0a 1b 2c 3d 4e would give "0a1b2c3d 4e", with a short
        // last group.
        for (qsizetype i = 0; i < token.size(); i += 4)
            groups << QString::fromLatin1(token.mid(i, 4).toHex());
        EXPECT_TRUE(TestEnv::logLines().contains("test:<" + groups.join(' ') + ">"));
    }
}

// When the app becomes active with a badge, it opens the notices on tab 0 if the sign-in record
// has a Mobile key, even an empty one; otherwise it posts a reload. Activation always clears the
// badge.
TEST_F(AppDelegateTest, ActivationWithABadgeOpensTheNoticesOrAsksForAReload) {
    const Record member{{"Id", "7"}, {"Mobile", "13912345678"}, {"NickName", ""}};
    struct Case {
        const char* why;
        int badge;
        std::optional<Record> record;
        bool opensNotices;
        int reloads;
    };
    const Case cases[] = {
        {"badge 0: nothing", 0, member, false, 0},
        {"badge, no sign-in record", 2, std::nullopt, false, 1},
        {"badge, record without Mobile", 2, Record{{"Id", "7"}}, false, 1},
        {"badge, record with Mobile", 1, member, true, 0},
        {"badge, record with an empty Mobile", 5, Record{{"Id", "7"}, {"Mobile", ""}}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AppHarness h;
        AppDelegate* app = h.app();
        if (c.record) SignInRecord::save(*c.record);
        // The member's tab is shown with a screen pushed on each stack, where a member can be.
        app->navOne->pushViewController(std::make_shared<ViewController>(), false);
        if (c.record) {
            h.tap(h.tabs()->buttons().at(1));
            ASSERT_EQ(h.tabs()->selectedIndex(), 1);
            ASSERT_TRUE(app->navTwo);
            app->navTwo->pushViewController(std::make_shared<ViewController>(), false);
        }
        const QStringList stackOne = sceneStack(app->navOne), stackTwo = sceneStack(app->navTwo);
        const int tab = h.tabs()->selectedIndex();

        ReloadNoticeCounter reloads;
        // Resigned first so that becomeActive is a real activation.
        Application::shared()->resignActive();
        Application::shared()->setApplicationIconBadgeNumber(c.badge);
        Application::shared()->becomeActive();
        h.settle();

        EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), 0);
        EXPECT_EQ(reloads.count, c.reloads);
        if (c.opensNotices) {
            // The pushed screens are dropped: tab one goes back to its root and then shows
            // noticeVC, and tab two goes back to memberVC.
            EXPECT_EQ(sceneStack(app->navOne), (QStringList{"indexVC", "noticeVC"}));
            EXPECT_TRUE(app->navOne->topViewController()->hidesBottomBarWhenPushed());
            EXPECT_EQ(sceneStack(app->navTwo), QStringList{"memberVC"});
            EXPECT_EQ(h.tabs()->selectedIndex(), 0);
            // The tab buttons' images follow the switch back to tab 0.
            EXPECT_EQ(h.tabs()->buttons().at(0)->currentBackgroundImageName(), "tabBarItem01.png");
            EXPECT_EQ(h.tabs()->buttons().at(1)->currentBackgroundImageName(), "tabBarItem10.png");
            ASSERT_TRUE(h.visibleScreen());
            EXPECT_EQ(h.visibleScreen()->sceneIdentifier(), "noticeVC");
        } else {
            // Without the notices, stacks and the selected tab stay exactly as they were before
            // the activation.
            EXPECT_EQ(sceneStack(app->navOne), stackOne);
            EXPECT_EQ(sceneStack(app->navTwo), stackTwo);
            EXPECT_EQ(h.tabs()->selectedIndex(), tab);
        }
    }
}

// Only a payload whose aps is a dictionary with entries counts: it posts one reload, clears the
// badge and is handed to the push client. An aps that is text or a list is logged as not a
// dictionary, while a missing or empty aps is ignored silently.
TEST_F(AppDelegateTest, OnlyANotificationWithADictionaryOfApsCounts) {
    const QVariantMap notice{
        {"aps", QVariantMap{{"alert", QString::fromUtf8("您的快件已签收")}, {"badge", 1}}}, {"type", "1"}};
    struct Case {
        const char* why;
        QVariantMap payload;
        bool counts;
        bool logged;
    };
    const Case cases[] = {
        {"aps with entries", notice, true, false},
        {"no aps", QVariantMap{{"type", "1"}}, false, false},
        {"empty aps", QVariantMap{{"aps", QVariantMap{}}}, false, false},
        {"aps a text", QVariantMap{{"aps", "hello"}}, false, true},
        {"aps a list", QVariantMap{{"aps", QVariantList{1, 2}}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AppHarness h;
        Application::shared()->setApplicationIconBadgeNumber(4);
        ReloadNoticeCounter reloads;
        TestEnv::clearLog();
        Application::shared()->receiveRemoteNotification(c.payload);
        h.settle();

        EXPECT_EQ(reloads.count, c.counts ? 1 : 0);
        EXPECT_EQ(Application::shared()->applicationIconBadgeNumber(), c.counts ? 0 : 4);
        EXPECT_EQ(PushClient::shared().handledNotifications(),
                  c.counts ? QList<QVariantMap>{c.payload} : QList<QVariantMap>{});
        EXPECT_EQ(TestEnv::logLines().filter("not a dictionary").size(), c.logged ? 1 : 0);
        // No case pushes a screen onto the first tab.
        EXPECT_EQ(sceneStack(h.app()->navOne), QStringList{"indexVC"});
    }
}

// The stored ids are replaced only by a bind whose error_code reads as 0, as a number or as the
// text "0", and that carries both channel_id and user_id.
TEST_F(AppDelegateTest, OnlyASuccessfulBindReplacesThePushIds) {
    // The ids that the launch's own bind stores; every case starts from them.
    const PushService::Ids bound = PushService::defaultIds();
    const QVariantMap fresh{{"app_id", "a2"}, {"user_id", "u2"}, {"channel_id", "c2"}, {"error_code", 0}};
    // An invalid QVariant removes the key, so one helper builds both the changed and the missing
    // cases.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap m = fresh;
        if (value.isValid())
            m.insert(key, value);
        else
            m.remove(key);
        return m;
    };
    struct Case {
        const char* why;
        QString method;
        QVariantMap response;
        bool stores;
    };
    const Case cases[] = {
        {"bind, error_code 0", "bind", fresh, true},
        {"bind, error_code \"0\" as a text", "bind", with("error_code", "0"), true},
        {"bind, error_code 30603", "bind", with("error_code", 30603), false},
        {"bind, error_code -2", "bind", with("error_code", -2), false},
        {"bind, unreadable error_code", "bind", with("error_code", "none"), false},
        {"bind, no error_code", "bind", with("error_code", QVariant()), false},
        {"bind, no channel_id", "bind", with("channel_id", QVariant()), false},
        {"bind, no user_id", "bind", with("user_id", QVariant()), false},
        {"unbind", "unbind", fresh, false},
        {"another method", "set_tag", fresh, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        AppHarness h;
        AppDelegate* app = h.app();
        // Waits for the launch's bind to finish first; otherwise it could land after onMethod and
        // overwrite the result.
        ASSERT_TRUE(h.waitFor([&] { return app->channelId == bound.channelId; })) << "the launch's own bind";
        // Called directly, bypassing the push service, with each case's method name and response.
        app->onMethod(c.method, c.response);
        if (c.stores) {
            EXPECT_EQ(app->appId, "a2");
            EXPECT_EQ(app->userId, "u2");
            EXPECT_EQ(app->channelId, "c2");
        } else {
            EXPECT_EQ(app->appId, bound.appId);
            EXPECT_EQ(app->userId, bound.userId);
            EXPECT_EQ(app->channelId, bound.channelId);
        }
    }
}

// Going to the background and back only writes two log lines starting with "application": the
// stack and the zero badge stay unchanged.
TEST_F(AppDelegateTest, BackgroundAndForegroundOnlyLog) {
    AppHarness h;
    const QStringList stack = sceneStack(h.app()->navOne);
    TestEnv::clearLog();
    Application* application = Application::shared();
    application->resignActive();
    application->enterBackground();
    application->enterForeground();
    application->becomeActive();
    h.settle();
    EXPECT_EQ(TestEnv::logLines().filter(QRegularExpression("^application")),
              (QStringList{"applicationDidEnterBackground", "applicationWillEnterForeground"}));
    EXPECT_EQ(sceneStack(h.app()->navOne), stack);
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
}
