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
}

AppDelegate* sharedAppDelegate() { return shared; }

AppDelegate::AppDelegate() = default;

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
    if (Device::systemVersion().toDouble() >= 8.0) {
        application->registerUserNotificationSettings(types);
    } else {
        application->registerForRemoteNotificationTypes(types);
    }
    return true;
}

void AppDelegate::configureAPIKey() {
    mapApiKey_ = Settings::value("map_key");
    MapServices::setApiKey(mapApiKey_);
}

void AppDelegate::didRegisterUserNotificationSettings(Application* application, int) {
    application->registerForRemoteNotifications();
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(Application*, const QByteArray& token) {
    Log::info(QStringLiteral("test:<%1>").arg(QString::fromLatin1(token.toHex())));
    PushClient::shared().registerDeviceToken(token);
    PushClient::shared().bindChannel();
}

void AppDelegate::onMethod(const QString& method, const QVariantMap& response) {
    const QVariantMap res = response;
    if (method == "bind") {
        const QString app = res.value("app_id").toString();
        const QString user = res.value("user_id").toString();
        const QString channel = res.value("channel_id").toString();
        bool ok = false;
        const int errorCode = res.value("error_code").toString().toInt(&ok);
        if (res.contains("error_code") && ok && errorCode == 0) {
            appId = app;
            channelId = channel;
            userId = user;
        }
    } else if (method == "unbind") {
        (void)res.value("error_code");
    }
}

void AppDelegate::didReceiveRemoteNotification(Application* application, const QVariantMap& payload) {
    const QVariant aps = payload.value("aps");
    const bool hasEntries = (aps.typeId() == QMetaType::QVariantMap && !aps.toMap().isEmpty()) ||
                            (aps.typeId() == QMetaType::QVariantHash && !aps.toHash().isEmpty());
    if (!hasEntries) return;
    NotificationCenter::defaultCenter().postNotificationName("reloadNotice");
    application->setApplicationIconBadgeNumber(0);
    PushClient::shared().handleNotification(payload);
}

void AppDelegate::applicationDidBecomeActive(Application* application) {
    if (application->applicationIconBadgeNumber() != 0) {
        const auto record = SignInRecord::record();
        if (record && record->contains("Mobile")) {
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
    // The whole text must match; "[^4,\\D]" is any digit but 4 (the comma is part of the set).
    static const QRegularExpression pattern(
        QStringLiteral("\\A(?:((13[0-9])|(15[^4,\\D])|(147)|(18[0,0-9]))\\d{8})\\z"));
    if (mobile.isNull()) return false;
    return pattern.match(mobile).hasMatch();
}
