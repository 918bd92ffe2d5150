#include "PushService.h"

#include "FirmServices.h"

#include "Settings.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <QUrl>
#include <condition_variable>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <thread>

namespace {
struct Answer {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string location; // a redirect's target
};

Answer jsonAnswer(const QJsonObject& json, int status) {
    return {status, "application/json", QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString(), {}};
}
} // namespace

struct PushService::State {
    httplib::Server server;
    std::thread listener;
    QString address;
    int port = 0;
    QString expectedKey;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool holding = false;
    std::optional<Answer> scripted; // none: the default behaviour
    QList<Request> recorded;

    void handle(const httplib::Request& req, httplib::Response& res) {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);
        r.form = WireRequest::decodeForm(r.body);
        const QString key = r.form.value("api_key");

        std::unique_lock lock(mutex);
        recorded.append(r);
        if (r.path != bindPath || r.method != "POST") {
            res.status = 404;
            res.set_content("no such resource", "text/plain");
            return;
        }
        if (holding) {
            wake.wait(lock, [&] { return stopping; });
            res.status = 503;
            return;
        }
        Answer a;
        if (scripted) {
            a = *scripted;
        } else if (key != expectedKey) {
            a = jsonAnswer({{"error_code", 30603}, {"error_msg", "wrong api key"}}, 401);
        } else {
            const Ids ids = defaultIds();
            a = jsonAnswer({{"app_id", ids.appId},
                            {"user_id", ids.userId},
                            {"channel_id", ids.channelId},
                            {"error_code", 0}},
                           200);
        }
        res.status = a.status;
        if (!a.location.empty()) res.set_header("Location", a.location);
        if (a.contentType.empty())
            res.body = a.body;
        else
            res.set_content(a.body, a.contentType);
    }
};

PushService::PushService() : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.address = TestEnv::loopbackAddress();
    s.expectedKey = Settings::value("push_api_key");
    auto handler = [&s](const httplib::Request& req, httplib::Response& res) { s.handle(req, res); };
    s.server.Get(".*", handler);
    s.server.Post(".*", handler);
    // One request per connection: an idle kept-alive connection would hold up stop().
    s.server.set_keep_alive_max_count(1);
    s.server.set_keep_alive_timeout(1);
    s.port = s.server.bind_to_any_port(s.address.toStdString());
    EXPECT_GT(s.port, 0) << "push service could not bind on " << s.address.toStdString();
    if (s.port > 0) {
        s.listener = std::thread([&s] { s.server.listen_after_bind(); });
        EXPECT_TRUE(TestEnv::waitUntil([&s] { return s.server.is_running(); }));
    }
    Settings::set("push_host", hostAndPort());
}

PushService::~PushService() {
    stop();
}

bool PushService::isRunning() const {
    return state_->server.is_running();
}

QString PushService::hostAndPort() const {
    return state_->address + ':' + QString::number(state_->port);
}

void PushService::stop() {
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_all();
    if (s.listener.joinable()) {
        s.server.stop();
        s.listener.join();
    }
}

void PushService::answer(int status, const QString& contentType, const QByteArray& body) {
    std::lock_guard lock(state_->mutex);
    state_->scripted = Answer{status, contentType.toStdString(), body.toStdString(), {}};
}

void PushService::redirect(int status, const QString& path) {
    std::lock_guard lock(state_->mutex);
    state_->scripted = Answer{status, "text/plain", "moved", path.toStdString()};
}

void PushService::answerJson(const QJsonObject& json, int status) {
    std::lock_guard lock(state_->mutex);
    state_->scripted = jsonAnswer(json, status);
}

void PushService::bindsAs(const Ids& ids) {
    answerJson(
        {{"app_id", ids.appId}, {"user_id", ids.userId}, {"channel_id", ids.channelId}, {"error_code", 0}});
}

void PushService::neverAnswer() {
    std::lock_guard lock(state_->mutex);
    state_->holding = true;
}

QList<PushService::Request> PushService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->recorded;
}

bool PushService::waitForRequests(int count, int timeoutMs) const {
    return TestEnv::waitUntil([&] { return requests().size() >= count; }, timeoutMs);
}
