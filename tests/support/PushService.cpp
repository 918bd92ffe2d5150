/*
 * Runs a FirmService on loopback under the channel prefix and scripts how it answers binds. The
 * constructor installs bindResponder with the key read from the "push_api_key" setting at that
 * moment, starts the service and only then writes its host and port to "push_host". Every later
 * answer method goes through answerWith, which replaces the bind responder; requests and waits
 * pass straight to the service.
 */
#include "PushService.h"

#include "Settings.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
const QString kPrefix = QStringLiteral("/rest/2.0/channel/");
const QString kBind = QStringLiteral("bind");

// The body is the object as compact JSON; the last member, empty here, carries extra headers, as
// redirect's Location does.
FirmService::Answer jsonAnswer(const QJsonObject& json, int status) {
    return {
        status, QStringLiteral("application/json"), QJsonDocument(json).toJson(QJsonDocument::Compact), {}};
}

FirmService::Answer notFound() {
    return {404, QStringLiteral("text/plain"), "no such resource", {}};
}
} // namespace

struct PushService::State {
    FirmService service{kPrefix, TestEnv::loopbackAddress(), 0};
};

FirmService::Responder PushService::bindResponder(const QString& expectedKey, const Ids& ids) {
    return [expectedKey, ids](const WireRequest& r) {
        // Any other method on the bind path gets 404, before the key is looked at.
        if (r.method != "POST") return notFound();
        if (r.form.value("api_key") != expectedKey)
            return jsonAnswer({{"error_code", 30603}, {"error_msg", "wrong api key"}}, 401);
        return jsonAnswer({{"app_id", ids.appId},
                           {"user_id", ids.userId},
                           {"channel_id", ids.channelId},
                           {"error_code", 0}},
                          200);
    };
}

PushService::PushService() : state_(std::make_unique<State>()) {
    // The key is read once here; changing the setting later does not change what this default
    // responder accepts.
    state_->service.replyBy(kBind, bindResponder(Settings::value("push_api_key")));
    EXPECT_TRUE(state_->service.start())
        << "push service could not start on " << TestEnv::loopbackAddress().toStdString();
    Settings::set("push_host", hostAndPort());
}

PushService::~PushService() = default;

bool PushService::isRunning() const {
    return state_->service.isRunning();
}

QString PushService::hostAndPort() const {
    return state_->service.hostAndPort();
}

void PushService::stop() {
    state_->service.stop();
}

void PushService::answerWith(const FirmService::Answer& answer) {
    // The scripted answer is captured by value, and non-POST requests still get 404.
    state_->service.replyBy(
        kBind, [answer](const WireRequest& r) { return r.method == "POST" ? answer : notFound(); });
}

void PushService::answer(int status, const QString& contentType, const QByteArray& body) {
    answerWith({status, contentType, body, {}});
}

void PushService::redirect(int status, const QString& path) {
    answerWith({status, QStringLiteral("text/plain"), "moved", {{QStringLiteral("Location"), path}}});
}

void PushService::answerJson(const QJsonObject& json, int status) {
    answerWith(jsonAnswer(json, status));
}

void PushService::bindsAs(const Ids& ids) {
    // The same body as bindResponder's success, sent with status 200 whatever key the request
    // carries.
    answerJson(
        {{"app_id", ids.appId}, {"user_id", ids.userId}, {"channel_id", ids.channelId}, {"error_code", 0}});
}

void PushService::neverAnswer() {
    state_->service.neverAnswer(kBind);
}

QList<WireRequest> PushService::requests() const {
    return state_->service.requests();
}

bool PushService::waitForRequests(int count, int timeoutMs) const {
    return state_->service.waitForRequests(QString(), count, timeoutMs);
}
