#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Receives the push client's results: the method ("bind", "unbind") and the service's
// response with "app_id", "user_id", "channel_id" and "error_code".
class PushClientDelegate {
public:
    virtual ~PushClientDelegate() = default;
    virtual void onMethod(const QString& method, const QVariantMap& response) = 0;
};

// The push-notification client: set up from its configuration file among the resources
// ("push.json"; the service address and key are settings), it takes the device token, binds
// the device to its channel over HTTP and reports the outcome to its delegate on the main
// thread.
class PushClient {
public:
    static PushClient& shared();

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

private:
    PushClient() = default;
    PushClientDelegate* delegate_ = nullptr;
    QByteArray token_;
    QVariantMap launchOptions_;
    QList<QVariantMap> handled_;
    bool setUp_ = false;
};
