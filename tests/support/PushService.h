#pragma once
#include "FirmServices.h"
#include "TestEnv.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

// The push service of a test: a real HTTP server on this process's loopback address that
// answers device binds as scripted and records every request as it came over the wire.
// Starting it points the app's "push_host" setting at it. Until scripted otherwise it
// accepts every bind whose key is the app's "push_api_key" and answers with `defaultIds`,
// and refuses a wrong key with status 401 and error_code 30603.
class PushService {
public:
    static constexpr const char* bindPath = "/rest/2.0/channel/bind";
    struct Ids {
        QString appId, userId, channelId;
    };
    static Ids defaultIds() { return {"5213", "762012345678901", "4011223344556677889"}; }

    PushService();
    ~PushService();

    // How the service answers a bind (at bindPath) until scripted otherwise, as said above.
    static FirmService::Responder bindResponder(const QString& expectedKey, const Ids& ids = defaultIds());
    PushService(const PushService&) = delete;
    PushService& operator=(const PushService&) = delete;

    bool isRunning() const;
    QString hostAndPort() const; // "127.x.y.z:port"
    void stop();

    // Replaces the standing answer to a bind.
    void answer(int status, const QString& contentType, const QByteArray& body);
    void answerJson(const QJsonObject& json, int status = 200);
    // Answers with a redirect to `path` on this same service.
    void redirect(int status, const QString& path);
    void bindsAs(const Ids& ids);
    // Binds are held unanswered until stop().
    void neverAnswer();

    QList<WireRequest> requests() const;
    // Pumps the event loop until `count` requests arrived.
    bool waitForRequests(int count = 1, int timeoutMs = TestEnv::generousWaitMs) const;

    struct State;

private:
    void answerWith(const FirmService::Answer& answer);
    std::unique_ptr<State> state_;
};
