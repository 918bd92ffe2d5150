#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "HttpClient.h"

// Receives the push client's results: the method ("bind", "unbind") and the service's
// response with "app_id", "user_id", "channel_id" and "error_code".
class PushClientDelegate {
public:
    virtual ~PushClientDelegate() = default;
    virtual void onMethod(const QString& method, const QVariantMap& response) = 0;
};

// The push-notification client: set up from its configuration file among the resources
// ("push.json", which names the settings holding the service's address and key), it takes
// the device token, binds the device to its channel over HTTP and reports the outcome to
// its delegate on the main thread.
//
// Every bindChannel() ends in exactly one onMethod("bind", response) call, never from
// within bindChannel() itself. The response always holds the four keys: the three ids as
// texts (empty unless the bind succeeded) and "error_code" as an integer, 0 for success,
// the service's own code when it refused, or one of BindError when the client could not
// get an answer it trusts.
class PushClient {
public:
    enum BindError {
        NotConfigured = -1,    // no configuration file, no address or key, or no device token
        NetworkFailure = -2,   // refused, unreachable, unknown host, connection lost
        TimedOut = -3,         // no whole answer within the time-out
        BadStatus = -4,        // an answer outside 200-299 that carried no code of the service
        AnswerUnreadable = -5, // not a JSON object of the agreed shape, or too big
    };
    static constexpr qint64 maximumAnswerSize = 64 * 1024;

    static PushClient& shared();

    // A new launch: reads the configuration file and forgets the previous launch's token,
    // notifications and any bind still under way (which then reports nothing).
    void setupWithOptions(const QVariantMap& launchOptions);
    void setDelegate(PushClientDelegate* delegate) { delegate_ = delegate; }
    PushClientDelegate* delegate() const { return delegate_; }
    void registerDeviceToken(const QByteArray& token);
    void bindChannel();
    void handleNotification(const QVariantMap& payload);

    QByteArray deviceToken() const { return token_; }
    QVariantMap launchOptions() const { return launchOptions_; }
    QList<QVariantMap> handledNotifications() const { return handled_; }
    bool isSetUp() const { return setUp_; }
    int bindsUnderWay() const { return int(binds_.size()); }
    double timeoutInterval() const { return timeoutSeconds_; }

private:
    struct Bind;
    PushClient();
    void startBind(const std::shared_ptr<Bind>& bind);
    void answerArrived(const std::shared_ptr<Bind>& bind, const QJsonValue& json);
    void finish(const std::shared_ptr<Bind>& bind, const QVariantMap& response, const QString& why);
    void abandonBinds();

    PushClientDelegate* delegate_ = nullptr;
    QByteArray token_;
    QVariantMap launchOptions_;
    QList<QVariantMap> handled_;
    bool setUp_ = false;

    // From the configuration file.
    QString hostSetting_;
    QString apiKeySetting_;
    QString bindPath_;
    double timeoutSeconds_ = 60;

    HttpClient http_;
    std::vector<std::shared_ptr<Bind>> binds_;
};
