#pragma once
#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class Application;
class Window;

// Notification types as the phone numbers them.
enum NotificationType { NotificationTypeBadge = 1, NotificationTypeSound = 2, NotificationTypeAlert = 4 };

// The application's delegate: the system's callbacks. Every method is optional.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application*, const QVariantMap& /*launchOptions*/) { return true; }
    virtual void didRegisterUserNotificationSettings(Application*, int /*types*/) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application*, const QString& /*error*/) {}
    virtual void didReceiveRemoteNotification(Application*, const QVariantMap& /*payload*/) {}
    virtual void applicationDidBecomeActive(Application*) {}
    virtual void applicationWillResignActive(Application*) {}
    virtual void applicationDidEnterBackground(Application*) {}
    virtual void applicationWillEnterForeground(Application*) {}
    virtual void applicationWillTerminate(Application*) {}
    // Right after the window's first frame: work that the first screen does not need
    // (checks, modules loaded ahead of use) waits for it, so start-up shows the app sooner.
    virtual void applicationDidDrawFirstFrame(Application*) {}
};

// The running application: its delegate, window, badge and the system services the
// delegate calls on (notification registration, opening URLs).
class Application : public QObject {
    Q_OBJECT
public:
    using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;
    static constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

    // The entry point: makes the Qt application, launches with the delegate and runs the
    // event loop. "--self-test" quits with 0 once the first frame is drawn, and logs when
    // main, the application object, launch and the first frame came (monotonic clock, ns)
    // and how many shared libraries were mapped then, for the start-up benchmark.
    static int main(int argc, char** argv, const DelegateFactory& factory);
    static Application* shared();
    // Tests: forget the running application (its window goes too).
    static void reset();

    // Launch as the system does: make the delegate's storyboard root (without loading it),
    // call didFinishLaunching, show the root in the window, then become active.
    void launch(std::shared_ptr<ApplicationDelegate> delegate, const QVariantMap& options = {},
                const QString& mainStoryboard = QStringLiteral("Main"));
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    Window* window() const;

    int applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int badge) { badge_ = badge; }

    // Notification registration. System 8 and later: settings first, then remote
    // notifications; earlier systems register the types directly. This machine has no
    // push gateway: registration hands back a device token of this installation.
    void registerUserNotificationSettings(int types);
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(int types);
    int registeredNotificationTypes() const { return registeredTypes_; }
    QStringList registrationLog() const { return registrationLog_; }
    QByteArray deviceToken() const;

    bool openURL(const QUrl& url);
    QList<QUrl> openedURLs() const { return opened_; }

    // The system's events, as the window and tests raise them.
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void receiveRemoteNotification(const QVariantMap& payload);

private:
    Application() = default;
    std::shared_ptr<ApplicationDelegate> delegate_;
    int badge_ = 0;
    int registeredTypes_ = 0;
    QStringList registrationLog_;
    QList<QUrl> opened_;
    bool active_ = false;
    bool background_ = false;
    bool firstFrameDrawn_ = false;

public:
    // Whether the window of this launch has drawn its first frame (and the delegate heard of it).
    bool firstFrameDrawn() const { return firstFrameDrawn_; }
    // internal: the window's first frame was drawn.
    void didDrawFirstFrame();
};
