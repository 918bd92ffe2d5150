#include "PushClient.h"

#include "Log.h"

PushClient& PushClient::shared() {
    static PushClient client;
    return client;
}

void PushClient::setupWithOptions(const QVariantMap& launchOptions) {
    launchOptions_ = launchOptions;
    setUp_ = true;
}

void PushClient::registerDeviceToken(const QByteArray& token) { token_ = token; }

void PushClient::bindChannel() {
    // Binding over HTTP to the configured push service comes with the push service work.
    Log::info(QStringLiteral("push: bind not available yet"));
}

void PushClient::handleNotification(const QVariantMap& payload) { handled_ << payload; }
