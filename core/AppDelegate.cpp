#include "AppDelegate.h"

#include "Bundle.h"
#include "Log.h"
#include "MapServices.h"
#include "NotificationCenter.h"
#include "RootTabBarViewController.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "UserDefaults.h"
#include "Window.h"

#include <QDir>
#include <QRegularExpression>

namespace {
AppDelegate* shared = nullptr;

// The system version read as a decimal number the way the phone reads a text as one: the
// leading number counts and the rest is ignored, so "8.1.2" is 8.1 and not unreadable.
double leadingVersionNumber(const QString& version) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]+)?)"));
    const QRegularExpressionMatch match = leading.match(version);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

// Bytes as the phone describes them in its log: "<0a1b2c3d 4e5f6071 ...>".
QString describeBytes(const QByteArray& bytes) {
    QStringList groups;
    for (qsizetype i = 0; i < bytes.size(); i += 4) groups << QString::fromLatin1(bytes.mid(i, 4).toHex());
    return QLatin1Char('<') + groups.join(QLatin1Char(' ')) + QLatin1Char('>');
}
} // namespace

AppDelegate* sharedAppDelegate() { return shared; }

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // The process's delegate outlives everything; this only matters where a delegate ends
    // early (a relaunch in the same process): nothing may reach it once it is gone.
    if (shared == this) shared = nullptr;
    if (PushClient::shared().delegate() == this) PushClient::shared().setDelegate(nullptr);
}

Window* AppDelegate::window() const { return Window::shared(); }

bool AppDelegate::didFinishLaunchingWithOptions(Application* application, const QVariantMap& launchOptions) {
    shared = this;
    selectedTabIndex = 0;
    mainFrame = Rect{0, 0, Device::screenWidth(), Device::screenHeight()};

    if (auto storyboard = Storyboard::storyboardWithName("Main"))
        loginNv = std::dynamic_pointer_cast<NavigationController>(storyboard->instantiateViewControllerWithIdentifier("loginNV"));

    const QString historyPath = QDir(Settings::homeDirectory()).filePath("Documents/historyQuery.db");
    queryDb = std::make_shared<QueryDb>(historyPath);
    queryDb->createCodeHistoryTable();

    database = std::make_shared<Db>(Bundle::pathForResource("Address", "db"));

    configureAPIKey();

    if (launchOptions.contains(Application::kLaunchOptionsRemoteNotificationKey))
        UserDefaults::standard().setBool(true, "newNotice");

    PushClient::shared().setupWithOptions(launchOptions);
    PushClient::shared().setDelegate(this);

    application->setApplicationIconBadgeNumber(0);

    const int types = NotificationTypeBadge | NotificationTypeSound | NotificationTypeAlert;
    if (leadingVersionNumber(Device::systemVersion()) >= 8.0) {
        application->registerUserNotificationSettings(types);
    } else {
        application->registerForRemoteNotificationTypes(types);
    }
    return true;
}

void AppDelegate::applicationDidDrawFirstFrame(Application*) {
    // Not before: the first screen needs no secret, and the keychain is slow to wake. Until
    // the check has read them the member counts as signed out, so no member request goes
    // out without its token meanwhile.
    SignInRecord::checkSecretsAtLaunch();
}

void AppDelegate::configureAPIKey() {
    mapApiKey_ = Settings::value("map_key");
    MapServices::setApiKey(mapApiKey_);
}

void AppDelegate::didRegisterUserNotificationSettings(Application* application, int) {
    application->registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray& token) {
    Log::info(QStringLiteral("test:") + describeBytes(token));
    PushClient::shared().registerDeviceToken(token);
    PushClient::shared().bindChannel();
}

void AppDelegate::onMethod(const QString& method, const QVariantMap& response) {
    const QVariantMap res = response;
    if (method == "bind") {
        const QVariant app = res.value("app_id");
        const QVariant user = res.value("user_id");
        const QVariant channel = res.value("channel_id");
        bool ok = false;
        const int errorCode = res.value("error_code").toString().toInt(&ok);
        // A result without a readable code or without its ids is no success: ids that work
        // are never replaced by empty ones.
        if (ok && errorCode == 0 && app.isValid() && user.isValid() && channel.isValid()) {
            appId = app.toString();
            channelId = channel.toString();
            userId = user.toString();
        }
    } else if (method == "unbind") {
        (void)res.value("error_code");
    }
}

void AppDelegate::didReceiveRemoteNotification(Application* application, const QVariantMap& payload) {
    const QVariant aps = payload.value("aps");
    const bool isMap = aps.typeId() == QMetaType::QVariantMap;
    const bool isDictionary = isMap || aps.typeId() == QMetaType::QVariantHash;
    if (aps.isValid() && !isDictionary) {
        Log::info(QStringLiteral("notification ignored: its \"aps\" is not a dictionary"));
        return;
    }
    const bool hasEntries = isMap ? !aps.toMap().isEmpty() : !aps.toHash().isEmpty();
    if (!isDictionary || !hasEntries) return;
    NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
    application->setApplicationIconBadgeNumber(0);
    PushClient::shared().handleNotification(payload);
}

void AppDelegate::applicationDidBecomeActive(Application* application) {
    if (application->applicationIconBadgeNumber() != 0) {
        // Only "Mobile" is needed here: the record's secrets stay in their store.
        if (SignInRecord::value("Mobile")) {
            if (navOne) navOne->popToRootViewControllerAnimated(false);
            if (navTwo) navTwo->popToRootViewControllerAnimated(false);
            if (tabBarVC) {
                tabBarVC->setSelectedTabarItem(0);
                tabBarVC->setSelectedIndex(0);
            }
            if (auto storyboard = Storyboard::storyboardWithName("Main")) {
                if (auto notices = storyboard->instantiateViewControllerWithIdentifier("noticeVC")) {
                    notices->setHidesBottomBarWhenPushed(true);
                    if (navOne) navOne->pushViewController(notices, true);
                }
            }
        } else {
            NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
        }
    }
    application->setApplicationIconBadgeNumber(0);
}

void AppDelegate::applicationDidEnterBackground(Application*) { Log::info("applicationDidEnterBackground"); }

void AppDelegate::applicationWillEnterForeground(Application*) { Log::info("applicationWillEnterForeground"); }

bool AppDelegate::validateMobile(const QString& mobile) const { return isValidMobile(mobile); }

bool AppDelegate::isValidMobile(const QString& mobile) {
    // "13x", "15x" but 154, "147" or "18x", then eight digits: eleven digits and nothing else.
    // Digits are the ASCII ones only: a number typed with full-width or other scripts' digits
    // is refused rather than sent on to the service and the text-message gateway.
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:13[0-9]|15[0-35-9]|147|18[0-9])[0-9]{8}\\z"));
    if (mobile.isNull()) return false;
    return pattern.match(mobile).hasMatch();
}
