#pragma once
#include "Application.h"
#include "Db.h"
#include "Geometry.h"
#include "NavigationController.h"
#include "PushClient.h"
#include "QueryDb.h"

#include <QString>
#include <memory>

class RootTabBarViewController;
class LoginViewController;
class Window;

// The application's delegate: starts the app, opens both stores and keeps, for the life of
// the process, what every screen shares (the login stack, the tab shell and its stacks, the
// stores, the screen frame and the ids the push service gives this device).
class AppDelegate : public ApplicationDelegate, public PushClientDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    Window* window() const;
    std::shared_ptr<RootTabBarViewController> tabBarVC;
    std::shared_ptr<NavigationController> loginNv;
    std::shared_ptr<LoginViewController> loginVC; // empty until the login screen has loaded once
    std::shared_ptr<Db> database;
    std::shared_ptr<QueryDb> queryDb;
    int selectedTabIndex = 0;
    Rect mainFrame;
    QString appId;
    QString channelId;
    QString userId;
    std::shared_ptr<NavigationController> navOne;
    std::shared_ptr<NavigationController> navTwo; // empty until tab 1 has been shown once

    bool didFinishLaunchingWithOptions(Application* application, const QVariantMap& launchOptions) override;
    void didRegisterUserNotificationSettings(Application* application, int types) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(Application* application, const QByteArray& token) override;
    void didReceiveRemoteNotification(Application* application, const QVariantMap& payload) override;
    void applicationDidBecomeActive(Application* application) override;
    void applicationWillResignActive(Application*) override {}
    void applicationDidEnterBackground(Application* application) override;
    void applicationWillEnterForeground(Application* application) override;
    void applicationWillTerminate(Application*) override {}
    // Reads the sign-in record's secrets back (a record without them is signed out).
    void applicationDidDrawFirstFrame(Application* application) override;

    // The push client's bind-result callback.
    void onMethod(const QString& method, const QVariantMap& response) override;

    void configureAPIKey();
    QString mapApiKey() const { return mapApiKey_; }
    bool validateMobile(const QString& mobile) const;
    static bool isValidMobile(const QString& mobile);

private:
    QString mapApiKey_;
};

// The one process-wide reference to the delegate, set as the very first step of launch.
AppDelegate* sharedAppDelegate();
