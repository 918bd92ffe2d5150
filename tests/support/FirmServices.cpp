/*
 * Runs each FirmService as an httplib server on its own listener thread, with every method and
 * path routed to State::handle. Tests script replies into State through reply, replyOnce, replyBy
 * and the like, all under State::mutex. For each request, handle() looks for a reply in this
 * order: the once-queue, the standing reply, the fallback, and finally a 404. Every request is
 * parsed into a WireRequest and recorded before it is answered, so tests can wait for it and
 * inspect it. Held and delayed answers sleep on a condition variable that stop() and releaseHeld()
 * wake. FirmServices starts the main, tracking and lookup servers together.
 */
#include "FirmServices.h"

#include "Settings.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace {

// One scripted answer. Its behaviour decides between answering normally, cutting the body off
// halfway, or holding the request until released.
struct Reply {
    enum class Behaviour { Answer, CloseMidAnswer, NeverAnswer };
    Behaviour behaviour = Behaviour::Answer;
    int status = 200;
    QString contentType;
    QByteArray body;
    // Wait before the answer goes out. stop() cuts it short, but releaseHeld() does not.
    int delayMs = 0;
    FirmService::Responder responder = {}; // when set, it decides status, type, body and headers
};

// QJsonDocument holds only objects and arrays, so a scalar is wrapped in a one-element array and
// the brackets are cut off: 42 gives "[42]" and then "42".
QByteArray jsonBytes(const QJsonValue& json) {
    if (json.isObject()) return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray()) return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    const QByteArray wrapped = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

// Linear scan; when a header name repeats, the first value wins.
QString WireRequest::header(const QString& name) const {
    for (const auto& [n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return QString();
}

bool WireRequest::hasHeader(const QString& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

struct FirmService::State {
    QString prefix;
    QString address;
    // 0 asks start() for any free port; port holds the one actually bound.
    int requestedPort = 0;
    int port = 0;

    httplib::Server server;
    std::thread listener;

    // Guards everything below it, because handlers run on the server's threads while the test
    // thread scripts replies and reads records.
    mutable std::mutex mutex;
    std::condition_variable wake; // held and delayed answers wait on it
    bool stopping = false;
    // Bumped by each releaseHeld(). A held request waits until it differs from the value seen when
    // that request was recorded.
    quint64 releaseGeneration = 0;
    QMap<QString, Reply> standing;
    FirmService::Responder fallback;
    FirmService::AnswerWatcher watcher;
    // Per-operation queues of one-time replies, used front first.
    QMap<QString, std::deque<Reply>> once;
    QList<WireRequest> recorded;

    // A queue that has been emptied stays in the map but is skipped, so the standing reply takes
    // over again.
    Reply replyFor(const QString& operation) {
        std::lock_guard lock(mutex);
        auto queued = once.find(operation);
        if (queued != once.end() && !queued->empty()) {
            Reply r = queued->front();
            queued->pop_front();
            return r;
        }
        if (standing.contains(operation)) return standing.value(operation);
        if (fallback) {
            Reply r;
            r.responder = fallback;
            return r;
        }
        // Unscripted operations get a 404 whose body names the operation, which the watcher sees
        // as a miss.
        Reply missing;
        missing.status = 404;
        missing.contentType = QStringLiteral("text/plain");
        missing.body = "no reply scripted for " + operation.toUtf8();
        return missing;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        WireRequest w;
        w.method = QString::fromStdString(req.method);
        w.target = QString::fromStdString(req.target);
        const qsizetype q = w.target.indexOf(QLatin1Char('?'));
        w.path = q < 0 ? w.target : w.target.left(q);
        w.query = q < 0 ? QString() : w.target.mid(q + 1);
        // With prefix "/Invoke/", the path "/Invoke/MA/List.ashx" gives "MA/List.ashx". A path
        // outside the prefix keeps its whole path as the operation.
        w.operation = w.path.startsWith(prefix) ? w.path.mid(prefix.size()) : w.path;
        for (const auto& [name, value] : req.headers) {
            // The library adds the peer's and its own address as pseudo headers.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
                name == "LOCAL_PORT")
                continue;
            w.headers.append({QString::fromStdString(name), QString::fromStdString(value)});
        }
        w.body = QByteArray::fromStdString(req.body);
        // The body is decoded as a form whatever its Content-Type says.
        w.form = WireRequest::decodeForm(w.body);
        w.queryItems = WireRequest::decodeForm(w.query.toUtf8());
        // A release counts for every request recorded before it: a test that sees the request
        // and releases it at once must not leave it waiting for a release that already came.
        quint64 generation = 0;
        {
            std::lock_guard lock(mutex);
            recorded.append(w);
            // The request is recorded and the generation read under one lock, so a releaseHeld()
            // that follows a test's sight of this request always counts for it.
            generation = releaseGeneration;
        }

        Reply reply = replyFor(w.operation);
        // The responder runs without the mutex held, so it may call back into this service without
        // deadlocking. Its headers go straight onto the response.
        if (reply.responder) {
            const FirmService::Answer answer = reply.responder(w);
            reply.status = answer.status;
            reply.contentType = answer.contentType;
            reply.body = answer.body;
            for (const auto& [name, value] : answer.headers)
                res.set_header(name.toStdString(), value.toStdString());
        }
        // The watcher is copied under the lock and called without it, so a concurrent
        // watchAnswers() cannot change it mid-call.
        FirmService::AnswerWatcher watch;
        {
            std::lock_guard lock(mutex);
            watch = watcher;
        }
        // A held request waits for stop() or a later release, then goes out as 503 with no body.
        // Its watcher hears 503, not the scripted status.
        if (reply.behaviour == Reply::Behaviour::NeverAnswer) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || releaseGeneration != generation; });
            res.status = 503;
            lock.unlock();
            if (watch) watch(w, res.status);
            return;
        }
        // The watcher hears the status before any delay has passed.
        if (watch) watch(w, reply.status);
        if (reply.delayMs > 0) {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [&] { return stopping; });
        }
        res.status = reply.status;
        const std::string contentType = reply.contentType.toStdString();
        // The provider declares the full length but writes only the first half and then returns
        // false, which drops the connection. A 10-byte body declares 10 bytes and sends 5.
        if (reply.behaviour == Reply::Behaviour::CloseMidAnswer) {
            auto body = std::make_shared<std::string>(reply.body.toStdString());
            res.set_content_provider(body->size(), contentType,
                                     [body](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset == 0) sink.write(body->data(), body->size() / 2);
                                         return false; // the rest never comes: the connection drops
                                     });
            return;
        }
        // Without a content type, the body is set raw and this code sets no Content-Type header.
        if (contentType.empty()) {
            res.body = reply.body.toStdString();
        } else {
            res.set_content(reply.body.toStdString(), contentType);
        }
    }
};

FirmService::FirmService(QString prefix, QString address, int port) : state_(std::make_unique<State>()) {
    state_->prefix = std::move(prefix);
    state_->address = std::move(address);
    state_->requestedPort = port;
    // A raw State pointer is safe here because the server lives inside State, and stop() joins the
    // listener before State is destroyed.
    auto handler = [s = state_.get()](const httplib::Request& req, httplib::Response& res) {
        s->handle(req, res);
    };
    auto& server = state_->server;
    // ".*" sends every path of each registered method to handle(), which does its own routing by
    // operation.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    // One request per connection: an idle kept-alive connection would hold up stop().
    server.set_keep_alive_max_count(1);
}

FirmService::~FirmService() {
    stop();
}

bool FirmService::start() {
    State& s = *state_;
    // A second call while the listener thread exists changes nothing and reports success.
    if (s.listener.joinable()) return true;
    const std::string host = s.address.toStdString();
    if (s.requestedPort == 0) {
        // bind_to_any_port returns the chosen port, or a non-positive value on failure.
        s.port = s.server.bind_to_any_port(host);
        if (s.port <= 0) return false;
    } else {
        // A fixed port is this server's alone. The library's default (SO_REUSEPORT) would let a
        // second server bind beside it and take half of its connections; SO_REUSEADDR still
        // takes the port again while closed connections linger.
        s.server.set_socket_options([](int sock) {
            const int yes = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        if (!s.server.bind_to_port(host, s.requestedPort)) return false;
        s.port = s.requestedPort;
    }
    {
        std::lock_guard lock(s.mutex);
        // Reset so that held and delayed answers on a restarted server wait again.
        s.stopping = false;
    }
    s.listener = std::thread([&s] { s.server.listen_after_bind(); });
    // Gives the listener up to 5000 ms to report running. On timeout start() returns false, though
    // the thread stays joinable for stop().
    return TestEnv::waitUntil([&s] { return s.server.is_running(); }, 5000);
}

// Sets stopping and wakes held and delayed handlers before stopping the server, so they finish
// rather than keep waiting while the listener is joined.
void FirmService::stop() {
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

bool FirmService::isRunning() const {
    return state_->server.is_running();
}
QString FirmService::address() const {
    return state_->address;
}
int FirmService::port() const {
    return state_->port;
}
// Reads "address:0" until start() has bound a port.
QString FirmService::hostAndPort() const {
    return state_->address + QLatin1Char(':') + QString::number(state_->port);
}

// Replaces any standing reply for the operation, including one set by replyBy or neverAnswer.
// Queued once-replies still come first.
void FirmService::reply(const QString& operation, int status, const QString& contentType,
                        const QByteArray& body, int delayMs) {
    std::lock_guard lock(state_->mutex);
    state_->standing.insert(operation, Reply{Reply::Behaviour::Answer, status, contentType, body, delayMs});
}

void FirmService::replyJson(const QString& operation, const QJsonValue& json, int status, int delayMs) {
    reply(operation, status, QStringLiteral("application/json"), jsonBytes(json), delayMs);
}

// Status, type and body of this Reply stay unset, because handle() takes them from the Answer.
void FirmService::replyBy(const QString& operation, Responder responder) {
    std::lock_guard lock(state_->mutex);
    Reply reply;
    reply.responder = std::move(responder);
    state_->standing.insert(operation, reply);
}

// Used only when an operation has neither a queued nor a standing reply.
void FirmService::replyByDefault(Responder responder) {
    std::lock_guard lock(state_->mutex);
    state_->fallback = std::move(responder);
}

// One watcher per service; a later call replaces it.
void FirmService::watchAnswers(AnswerWatcher watcher) {
    std::lock_guard lock(state_->mutex);
    state_->watcher = std::move(watcher);
}

void FirmService::replyOnce(const QString& operation, int status, const QString& contentType,
                            const QByteArray& body, int delayMs) {
    std::lock_guard lock(state_->mutex);
    state_->once[operation].push_back(Reply{Reply::Behaviour::Answer, status, contentType, body, delayMs});
}

void FirmService::replyJsonOnce(const QString& operation, const QJsonValue& json, int status, int delayMs) {
    replyOnce(operation, status, QStringLiteral("application/json"), jsonBytes(json), delayMs);
}

void FirmService::closeMidAnswer(const QString& operation, int status, const QString& contentType,
                                 const QByteArray& body) {
    std::lock_guard lock(state_->mutex);
    state_->standing.insert(operation, Reply{Reply::Behaviour::CloseMidAnswer, status, contentType, body, 0});
}

// The zero status is never sent, because handle() answers a released request with 503.
void FirmService::neverAnswer(const QString& operation) {
    std::lock_guard lock(state_->mutex);
    state_->standing.insert(operation, Reply{Reply::Behaviour::NeverAnswer, 0, QString(), QByteArray(), 0});
}

// Releases every request recorded before this call; requests arriving afterwards wait for the next
// release.
void FirmService::releaseHeld() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->releaseGeneration;
    }
    state_->wake.notify_all();
}

// Keeps the fallback responder and the watcher, so unscripted operations still reach them.
void FirmService::clearReplies() {
    std::lock_guard lock(state_->mutex);
    state_->standing.clear();
    state_->once.clear();
}

QList<WireRequest> FirmService::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->recorded;
}

// Filters a snapshot, so the lock is held only for the copy.
QList<WireRequest> FirmService::requestsFor(const QString& operation) const {
    QList<WireRequest> out;
    for (const WireRequest& r : requests())
        if (r.operation == operation) out.append(r);
    return out;
}

// An empty operation counts every recorded request.
int FirmService::requestCount(const QString& operation) const {
    return int(operation.isEmpty() ? requests().size() : requestsFor(operation).size());
}

WireRequest FirmService::lastRequest(const QString& operation) const {
    const QList<WireRequest> list = operation.isEmpty() ? requests() : requestsFor(operation);
    return list.isEmpty() ? WireRequest() : list.last();
}

// Polls requestCount through TestEnv::waitUntil until at least count requests have arrived or
// timeoutMs passes.
bool FirmService::waitForRequests(const QString& operation, int count, int timeoutMs) const {
    return TestEnv::waitUntil([&] { return requestCount(operation) >= count; }, timeoutMs);
}

void FirmService::clearRequests() {
    std::lock_guard lock(state_->mutex);
    state_->recorded.clear();
}

FirmServices::FirmServices() : FirmServices(TestEnv::loopbackAddress()) {
    // EXPECT_TRUE marks the test failed but goes on, so the settings are written even when a
    // service did not start.
    EXPECT_TRUE(started_) << failure_.toStdString();
    for (auto [key, value] : settings().asKeyValueRange())
        Settings::set(key, value);
}

// Each start is tried even after one fails, so failure_ names every service that is down.
FirmServices::FirmServices(const QString& address)
    : main(QStringLiteral("/Invoke/"), address, 0),
      tracking(QStringLiteral("/TaoBaoInterfaceCod/"), address, 7989),
      lookup(QStringLiteral("/"), address, 0) {
    QStringList down;
    if (!main.start()) down << QStringLiteral("the main service on %1").arg(address);
    // The tracking service's fixed port can fail to bind when another server on this address
    // already holds it.
    if (!tracking.start()) down << QStringLiteral("the tracking service on %1:7989").arg(address);
    if (!lookup.start()) down << QStringLiteral("the lookup service on %1").arg(address);
    started_ = down.isEmpty();
    if (!started_) failure_ = down.join(QStringLiteral(", ")) + QStringLiteral(" did not start");
}

// The tracking service's port is fixed in the app, so only its bare address is a setting.
QMap<QString, QString> FirmServices::settings() const {
    // The tracking service's port is fixed in the app: only its host is a setting.
    return {{QStringLiteral("main_host"), main.hostAndPort()},
            {QStringLiteral("tracking_host"), tracking.address()},
            {QStringLiteral("lookup_host"), lookup.hostAndPort()}};
}

FirmServices::~FirmServices() {
    main.stop();
    tracking.stop();
    lookup.stop();
}

// Form fields as a server reads them: "+" is a space, "%XX" a byte of UTF-8.
QMap<QString, QString> WireRequest::decodeForm(const QByteArray& encoded) {
    // "a=1&&b" gives a="1" and b="". Empty pairs are skipped, and on a repeated key QMap::insert
    // keeps the last value. "+" is replaced before percent-decoding, so "%2B" still decodes to a
    // plus.
    QMap<QString, QString> fields;
    if (encoded.isEmpty()) return fields;
    for (const QByteArray& pair : encoded.split('&')) {
        if (pair.isEmpty()) continue;
        const int eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        key.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return fields;
}
