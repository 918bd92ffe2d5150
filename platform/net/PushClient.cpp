#include "PushClient.h"

#include "Bundle.h"
#include "Dispatch.h"
#include "Log.h"
#include "Settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <optional>

// The bind protocol spoken with the push service.
//
// Request:  POST http://<host>[:port]<bind_path>
//           Content-Type: application/x-www-form-urlencoded
//           api_key=<key>&app_name=<app>&device_token=<token as lower-case hex>
//           (fields form-encoded, in that order). The key travels in the body so that
//           it never lands in a URL, and it is never logged.
// Answer:   a JSON object. Success: status 2xx with
//               {"app_id": "...", "user_id": "...", "channel_id": "...", "error_code": 0}
//           (the ids are texts). A refusal: {"error_code": <non-zero integer>, "error_msg": "..."},
//           with status 2xx or 4xx/5xx. Redirects are not followed; an answer over 64 KiB or
//           later than the time-out counts as none. What the client itself could not get
//           through is reported with the negative codes of PushClient::BindError.
//
// <host>, the key and the path come from push.json among the resources, which names the
// settings that hold the address and the key.

struct PushClient::Bind {
    bool done = false;
};

namespace {
const QString kBind = QStringLiteral("bind");

QVariantMap bindResponse(int errorCode, const QString& appId = {}, const QString& userId = {},
                         const QString& channelId = {}) {
    return {{QStringLiteral("app_id"), appId},
            {QStringLiteral("user_id"), userId},
            {QStringLiteral("channel_id"), channelId},
            {QStringLiteral("error_code"), errorCode}};
}

std::optional<int> integerCode(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (d != std::floor(d) || d < -2147483648.0 || d > 2147483647.0) return std::nullopt;
    return int(d);
}

// The service's own code in a refusing answer's body, when it gave one that is not success.
std::optional<int> refusalCode(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const std::optional<int> code = integerCode(doc.object().value(QStringLiteral("error_code")));
    if (code && *code != 0) return code;
    return std::nullopt;
}

int bindErrorFor(const HttpError& error) {
    switch (error.kind()) {
    case HttpError::Kind::NoConnection:
        return PushClient::NetworkFailure;
    case HttpError::Kind::TimedOut:
        return PushClient::TimedOut;
    case HttpError::Kind::BadStatus:
        return refusalCode(error.body()).value_or(PushClient::BadStatus);
    case HttpError::Kind::UnacceptableContentType:
    case HttpError::Kind::CannotDecode:
    case HttpError::Kind::TooLarge:
        break;
    }
    return PushClient::AnswerUnreadable;
}
} // namespace

PushClient::PushClient() {
    http_.setAnswerKind(HttpClient::AnswerKind::Json);
    http_.setAcceptableContentTypes({}); // whatever it is labelled, the answer must be a JSON object
    http_.setMaximumAnswerSize(maximumAnswerSize);
    http_.setFollowsRedirects(false);
    http_.setRequestHeader(QStringLiteral("Accept"), QStringLiteral("application/json"));
}

PushClient& PushClient::shared() {
    static PushClient client;
    return client;
}

void PushClient::setupWithOptions(const QVariantMap& launchOptions) {
    abandonBinds();
    launchOptions_ = launchOptions;
    token_.clear();
    handled_.clear();
    hostSetting_.clear();
    apiKeySetting_.clear();
    bindPath_.clear();
    timeoutSeconds_ = 60;
    setUp_ = false;

    const QString path = Bundle::pathForResource(QStringLiteral("push"), QStringLiteral("json"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        Log::info(QStringLiteral("push: no configuration file push.json; binding is off"));
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        Log::info(QStringLiteral("push: push.json is not a JSON object (%1); binding is off")
                      .arg(error.errorString()));
        return;
    }
    const QJsonObject config = doc.object();
    hostSetting_ = config.value(QStringLiteral("host_setting")).toString();
    apiKeySetting_ = config.value(QStringLiteral("api_key_setting")).toString();
    bindPath_ = config.value(QStringLiteral("bind_path")).toString();
    const double timeout = config.value(QStringLiteral("timeout_seconds")).toDouble(60);
    timeoutSeconds_ = timeout > 0 ? timeout : 60;
    if (hostSetting_.isEmpty() || apiKeySetting_.isEmpty() || !bindPath_.startsWith(QLatin1Char('/'))) {
        Log::info(QStringLiteral(
            "push: push.json lacks host_setting, api_key_setting or bind_path; binding is off"));
        return;
    }
    setUp_ = true;
}

void PushClient::registerDeviceToken(const QByteArray& token) {
    token_ = token;
}

void PushClient::bindChannel() {
    if (!Dispatch::isMainThread()) {
        Dispatch::mainAsync([this] { bindChannel(); });
        return;
    }
    auto bind = std::make_shared<Bind>();
    binds_.push_back(bind);
    startBind(bind);
}

void PushClient::startBind(const std::shared_ptr<Bind>& bind) {
    // Failures found before anything is sent still answer later, like every other outcome.
    auto failSoon = [this, bind](const QString& why) {
        Dispatch::mainAsync([this, bind, why] { finish(bind, bindResponse(NotConfigured), why); });
    };
    if (!setUp_) return failSoon(QStringLiteral("the client is not set up"));
    if (token_.isEmpty()) return failSoon(QStringLiteral("no device token"));
    const QString host = Settings::value(hostSetting_).trimmed();
    const QString key = Settings::value(apiKeySetting_);
    if (host.isEmpty() || key.isEmpty())
        return failSoon(QStringLiteral("setting %1 or %2 is empty").arg(hostSetting_, apiKeySetting_));
    // The setting names a host (and port) only: anything that would change the path, the
    // user or the query is refused rather than sent somewhere else.
    QUrl url(QStringLiteral("http://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty())
        return failSoon(QStringLiteral("setting %1 is not a host name: %2").arg(hostSetting_, host));
    url.setPath(bindPath_);

    // The client's settings are copied into each request, so a later launch's time-out never
    // changes a bind under way.
    http_.setTimeoutInterval(timeoutSeconds_);
    const QMap<QString, QString> form{{QStringLiteral("api_key"), key},
                                      {QStringLiteral("app_name"), Device::appName()},
                                      {QStringLiteral("device_token"), QString::fromLatin1(token_.toHex())}};
    http_.POST(
        url.toString(), form, [this, bind](const HttpAnswer& answer) { answerArrived(bind, answer.json); },
        [this, bind](const HttpError& error) {
            finish(bind, bindResponse(bindErrorFor(error)), error.description());
        });
    Log::info(QStringLiteral("push: binding at %1").arg(url.toString()));
}

void PushClient::answerArrived(const std::shared_ptr<Bind>& bind, const QJsonValue& json) {
    if (!json.isObject())
        return finish(bind, bindResponse(AnswerUnreadable), QStringLiteral("answer is not a JSON object"));
    const QJsonObject answer = json.toObject();
    const std::optional<int> code = integerCode(answer.value(QStringLiteral("error_code")));
    if (!code)
        return finish(bind, bindResponse(AnswerUnreadable),
                      QStringLiteral("answer has no integer error_code"));
    if (*code != 0)
        return finish(
            bind, bindResponse(*code),
            QStringLiteral("refused: %1").arg(answer.value(QStringLiteral("error_msg")).toString()));
    const QJsonValue appId = answer.value(QStringLiteral("app_id"));
    const QJsonValue userId = answer.value(QStringLiteral("user_id"));
    const QJsonValue channelId = answer.value(QStringLiteral("channel_id"));
    if (!appId.isString() || !userId.isString() || !channelId.isString())
        return finish(bind, bindResponse(AnswerUnreadable),
                      QStringLiteral("success without the three ids as texts"));
    finish(bind, bindResponse(0, appId.toString(), userId.toString(), channelId.toString()), QString());
}

void PushClient::finish(const std::shared_ptr<Bind>& bind, const QVariantMap& response, const QString& why) {
    if (bind->done) return;
    bind->done = true;
    binds_.erase(std::remove(binds_.begin(), binds_.end(), bind), binds_.end());

    const int code = response.value(QStringLiteral("error_code")).toInt();
    if (code == 0) {
        Log::info(QStringLiteral("push: bound, channel %1")
                      .arg(response.value(QStringLiteral("channel_id")).toString()));
    } else {
        Log::info(QStringLiteral("push: bind failed, error_code %1: %2").arg(code).arg(why));
    }
    if (!delegate_) {
        Log::info(QStringLiteral("push: no delegate for the bind result"));
        return;
    }
    delegate_->onMethod(kBind, response);
}

void PushClient::abandonBinds() {
    const auto pending = std::move(binds_);
    binds_.clear();
    // Their requests run on to their answer or time-out, which then reach nobody.
    for (const auto& bind : pending)
        bind->done = true;
}

void PushClient::handleNotification(const QVariantMap& payload) {
    handled_ << payload;
    Log::info(QStringLiteral("push: notification %1")
                  .arg(QString::fromUtf8(
                      QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact))));
}
