#include "HttpClient.h"

#include "AsciiTransliteration.h"
#include "Clock.h"
#include "Dispatch.h"
#include "FormEncoding.h"
#include "JsonReader.h"
#include "Log.h"
#include "ModuleLoader.h"
#include "Settings.h"
#include "SocketModule.h"

#include "HttpResponseParser.h"

#include <QCoreApplication>
#include <QHash>
#include <QIODevice>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <zlib.h>

namespace {

// Where every connection lives: a child of the application. Connections still open when
// the application quits are closed while it is still whole (a connection still looking up
// its host tells the lookup to stop, which needs the application object), and let go of
// their transfers; anything left goes with the application. Their handlers are cut first:
// a socket says it disconnected from inside its own destructor, when it is no longer a
// whole socket, and nobody is left to hear about the request anyway.
class ConnectionHome : public QObject {
public:
    explicit ConnectionHome(QCoreApplication* application) : QObject(application) {
        QObject::connect(application, &QCoreApplication::aboutToQuit, this, &ConnectionHome::closeAll);
    }
    ~ConnectionHome() override { closeAll(); }

    void closeAll() {
        const QObjectList open = children();
        for (QObject* connection : open)
            QObject::disconnect(connection, nullptr, nullptr, nullptr);
        qDeleteAll(open);
    }
};

QObject* connectionHome() {
    static QPointer<QObject> home;
    if (!home) home = new ConnectionHome(QCoreApplication::instance());
    return home;
}

// The connections themselves come from a module (Qt Network), loaded with the first request
// on the main thread, so start-up maps none of its libraries.
SocketModule* socketModule() {
    return loadModule<SocketModule>(QStringLiteral("libtorvask_socket.so"), QStringLiteral("socket_module"));
}

// One request in flight, on one connection of its own. The connection's signal handlers
// hold it; they are cut when it finishes. Its time-out timer only looks it up, so a
// request still out when the application ends is released with its connection.
struct Transfer {
    QByteArray method;
    QString url;
    QByteArray body;
    QList<QPair<QString, QString>> headers;
    HttpClient::Configuration configuration;
    HttpClient::Success success;
    HttpClient::Failure failure;
    int redirects = 0;

    SocketModule* sockets = nullptr;
    QString proxy; // "host:port" of the proxy the connection goes through, else empty
    QPointer<QIODevice> socket;
    QList<QMetaObject::Connection> connections;
    std::shared_ptr<Timer> timeout;
    std::unique_ptr<HttpResponseParser> parser;
    bool finished = false;
};

// What the answer comes to, worked out off the main thread.
struct Verdict {
    std::optional<HttpAnswer> answer;
    std::optional<HttpError> error;
    QString redirectTo;
};

constexpr int maximumRedirects = 5;

void splitContentType(const QByteArray& header, QString* mimeType, QString* charset) {
    const QList<QByteArray> parts = header.split(';');
    *mimeType = QString::fromLatin1(parts.value(0).trimmed()).toLower();
    charset->clear();
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const int eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        *charset = QString::fromLatin1(value);
    }
}

QByteArray lastHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const char* name) {
    for (auto it = headers.crbegin(); it != headers.crend(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) return it->second;
    return QByteArray();
}

// Undoes a gzip or deflate content coding, never producing more than `limit` bytes. A gzip
// body may be several members one after the other (the concatenated files stand for their
// joined contents); the bound holds for all of them together.
enum class Inflated { Done, TooLarge, Broken };
Inflated inflateBody(const QByteArray& in, qint64 limit, bool gzip, QByteArray* out) {
    // gzip: its own header; deflate: a zlib stream, though some servers send it raw.
    // (Static arrays: the arrays behind braced lists chosen by ?: would end with that expression.)
    static constexpr int gzipWindows[] = {15 + 16};
    static constexpr int deflateWindows[] = {15, -15};
    const std::span<const int> windows =
        gzip ? std::span<const int>(gzipWindows) : std::span<const int>(deflateWindows);
    for (const int windowBits : windows) {
        z_stream stream{};
        if (inflateInit2(&stream, windowBits) != Z_OK) return Inflated::Broken;
        const auto end = qScopeGuard([&] { inflateEnd(&stream); });
        out->clear();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        stream.avail_in = uInt(in.size());
        char chunk[64 * 1024];
        int result = Z_OK;
        while (result == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END) break;
            const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
            if (out->size() + produced > limit) return Inflated::TooLarge;
            out->append(chunk, produced);
            // Bytes after a member that start another one are read as a member too; any
            // other bytes after it are left, as they always were.
            if (result == Z_STREAM_END && gzip && stream.avail_in >= 2 && stream.next_in[0] == 0x1f &&
                stream.next_in[1] == 0x8b) {
                if (inflateReset(&stream) != Z_OK) return Inflated::Broken;
                result = Z_OK;
                continue;
            }
            if (result == Z_OK && stream.avail_in == 0 && produced == 0) break;
        }
        if (result == Z_STREAM_END) return Inflated::Done;
    }
    return Inflated::Broken;
}

QString tooLargeReason(qint64 limit) {
    return QStringLiteral("the answer is larger than %1 bytes").arg(limit);
}

// Judges a whole answer: content coding, redirect, status, content type, JSON.
Verdict judge(const QByteArray& method, const QString& url, const HttpClient::Configuration& configuration,
              int redirects, int status, const QByteArray& phrase,
              const QList<QPair<QByteArray, QByteArray>>& headers, QByteArray body) {
    Verdict verdict;
    const auto failWith = [&](HttpError::Kind kind, const QString& reason, int code = 0,
                              QByteArray errorBody = {}) {
        HttpError error(kind, url, reason, code);
        error.setBody(std::move(errorBody));
        verdict.error = std::move(error);
        return verdict;
    };

    const QByteArray coding = lastHeader(headers, "Content-Encoding").trimmed().toLower();
    if (!coding.isEmpty() && coding != "identity") {
        if (coding != "gzip" && coding != "x-gzip" && coding != "deflate")
            return failWith(HttpError::Kind::CannotDecode,
                            QStringLiteral("unsupported content coding: %1").arg(QString::fromLatin1(coding)),
                            status);
        QByteArray plain;
        switch (inflateBody(body, configuration.maximumAnswerSize, coding != "deflate", &plain)) {
        case Inflated::TooLarge:
            return failWith(HttpError::Kind::TooLarge, tooLargeReason(configuration.maximumAnswerSize),
                            status);
        case Inflated::Broken:
            return failWith(HttpError::Kind::CannotDecode, QStringLiteral("the compressed body is broken"),
                            status);
        case Inflated::Done:
            body = std::move(plain);
        }
    }

    const bool statusRefuses = status < 200 || status > 299;
    if (statusRefuses && status >= 300 && status <= 399 && configuration.followsRedirects &&
        method == "GET" && redirects < maximumRedirects) {
        const QByteArray location = lastHeader(headers, "Location").trimmed();
        const QUrl from(url);
        const QUrl to = from.resolved(QUrl::fromEncoded(location));
        // Only on to a web address, and never from a secure one to a plain one.
        if (!location.isEmpty() && to.isValid() && !to.host().isEmpty() &&
            (to.scheme() == QLatin1String("https") ||
             (to.scheme() == QLatin1String("http") && from.scheme() == QLatin1String("http")))) {
            verdict.redirectTo = to.toString(QUrl::FullyEncoded);
            return verdict;
        }
    }

    HttpAnswer answer;
    HttpResponse& response = answer.response;
    response.statusCode = status;
    response.headers = headers;
    response.body = std::move(body);
    splitContentType(lastHeader(headers, "Content-Type"), &response.mimeType, &response.charset);

    if (statusRefuses) {
        const QString text = QString::fromLatin1(phrase).toLower();
        return failWith(HttpError::Kind::BadStatus,
                        text.isEmpty() ? QStringLiteral("unacceptable status") : text, status, response.body);
    }
    const QStringList& accepted = configuration.acceptableContentTypes;
    if (!accepted.isEmpty() && !accepted.contains(response.mimeType))
        return failWith(HttpError::Kind::UnacceptableContentType,
                        QStringLiteral("unacceptable content-type: %1")
                            .arg(response.mimeType.isEmpty() ? QStringLiteral("(none)") : response.mimeType),
                        status);
    if (configuration.answerKind == HttpClient::AnswerKind::Json) {
        QString reason;
        const std::optional<QJsonValue> json = JsonReader::read(response.body, response.charset, &reason);
        if (!json) return failWith(HttpError::Kind::CannotDecode, reason, status);
        answer.json = *json;
    }
    verdict.answer = std::move(answer);
    return verdict;
}

void start(const std::shared_ptr<Transfer>& t);

// Hands the caller its answer or error, on the main thread, and lets go of its blocks.
void deliver(const std::shared_ptr<Transfer>& t, const Verdict& verdict) {
    if (!verdict.redirectTo.isEmpty()) {
        // A new request of its own, on a new connection; the blocks move on with it.
        auto next = std::make_shared<Transfer>();
        next->method = t->method;
        next->url = verdict.redirectTo;
        next->headers = t->headers;
        next->configuration = t->configuration;
        next->success = std::move(t->success);
        next->failure = std::move(t->failure);
        next->redirects = t->redirects + 1;
        start(next);
        return;
    }
    const auto success = std::move(t->success);
    const auto failure = std::move(t->failure);
    t->success = nullptr;
    t->failure = nullptr;
    if (verdict.answer) {
        if (success) success(*verdict.answer);
    } else if (verdict.error) {
        if (failure) failure(*verdict.error);
    }
}

// Ends the connection; from here on nothing that happens on it reaches the transfer.
void closeConnection(const std::shared_ptr<Transfer>& t) {
    t->finished = true;
    if (t->timeout) t->timeout->invalidate();
    t->timeout.reset();
    for (const auto& c : std::as_const(t->connections))
        QObject::disconnect(c);
    t->connections.clear();
    if (QIODevice* socket = t->socket) t->sockets->abort(socket);
    t->socket = nullptr;
}

void failNow(const std::shared_ptr<Transfer>& t, HttpError::Kind kind, const QString& reason) {
    if (t->finished) return;
    const auto keep = t;
    closeConnection(t);
    t->parser.reset();
    Verdict verdict;
    verdict.error = HttpError(kind, t->url, reason);
    deliver(t, verdict);
}

// The answer is whole: the rest of the work (content coding, JSON) runs off the main thread.
void answered(const std::shared_ptr<Transfer>& t) {
    if (t->finished) return;
    closeConnection(t);
    std::unique_ptr<HttpResponseParser> parser = std::move(t->parser);
    const int status = parser->statusCode();
    const QByteArray phrase = parser->reasonPhrase();
    const QList<QPair<QByteArray, QByteArray>> headers = parser->headers();
    QByteArray body = std::move(parser->body());
    parser.reset();
    Dispatch::backgroundAsync([t, status, phrase, headers, body]() mutable {
        std::shared_ptr<Transfer> transfer = std::move(t);
        const Verdict verdict = judge(transfer->method, transfer->url, transfer->configuration,
                                      transfer->redirects, status, phrase, headers, std::move(body));
        // The transfer (and the caller's blocks) only ever go away on the main thread.
        Dispatch::mainAsync([transfer = std::move(transfer), verdict]() mutable {
            deliver(transfer, verdict);
            transfer.reset();
        });
    });
}

void judgeParserState(const std::shared_ptr<Transfer>& t) {
    switch (t->parser->state()) {
    case HttpResponseParser::State::Reading:
        return;
    case HttpResponseParser::State::Complete:
        return answered(t);
    case HttpResponseParser::State::TooLarge:
        return failNow(t, HttpError::Kind::TooLarge, tooLargeReason(t->configuration.maximumAnswerSize));
    case HttpResponseParser::State::Malformed:
        return failNow(t, HttpError::Kind::CannotDecode, t->parser->reason());
    case HttpResponseParser::State::Cut:
        return failNow(t, HttpError::Kind::NoConnection, t->parser->reason());
    }
}

// Through an HTTP proxy a plain request names its whole address ("GET http://host/path"),
// and carries the proxy's credentials when the setting gave some.
QByteArray requestHead(const std::shared_ptr<Transfer>& t, const QUrl& url,
                       const HttpClient::ProxyRoute* proxy) {
    QUrl target = url;
    QUrl::FormattingOptions format =
        QUrl::FullyEncoded | QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment;
    if (target.path().isEmpty())
        target.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    if (url.port() != -1) host += ':' + QByteArray::number(url.port());

    QByteArray requestTarget = target.toEncoded(format);
    if (proxy) requestTarget.prepend("http://" + host);
    QByteArray head = t->method + ' ' + requestTarget + " HTTP/1.1\r\nHost: " + host + "\r\n";
    if (proxy && !proxy->user.isEmpty())
        head += "Proxy-Authorization: Basic " + (proxy->user + u':' + proxy->password).toUtf8().toBase64() +
                "\r\n";
    for (const auto& [name, value] : t->headers) {
        const QByteArray n = name.toLatin1(), v = value.toUtf8();
        // A header that would end the line early could smuggle others: it is not sent.
        if (n.contains('\r') || n.contains('\n') || v.contains('\r') || v.contains('\n')) continue;
        head += n + ": " + v + "\r\n";
    }
    if (t->method != "GET" || !t->body.isEmpty())
        head += "Content-Length: " + QByteArray::number(t->body.size()) + "\r\n";
    // One connection per request, closed after its answer: a request never goes out on a
    // connection the server may have closed while it lay idle, so nothing ever needs to be
    // sent again.
    head += "Connection: close\r\nAccept-Encoding: gzip, deflate\r\n\r\n";
    return head;
}

void start(const std::shared_ptr<Transfer>& t) {
    const QUrl url(t->url);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return failNow(t, HttpError::Kind::NoConnection, QStringLiteral("unsupported address"));
    const bool secure = scheme == QLatin1String("https");
    SocketModule* sockets = socketModule();
    if (!sockets)
        return failNow(t, HttpError::Kind::NoConnection,
                       QStringLiteral("the network module cannot be loaded"));
    if (secure && !sockets->supportsTls())
        return failNow(t, HttpError::Kind::NoConnection, QStringLiteral("no TLS support"));
    const HttpClient::ProxyRoute route =
        HttpClient::proxyRoute(url, [](const char* name) { return qgetenv(name); });
    if (route.kind == HttpClient::ProxyRoute::Kind::Unusable)
        return failNow(t, HttpError::Kind::NoConnection, route.reason);
    const bool proxied = route.kind == HttpClient::ProxyRoute::Kind::Proxy;
    if (proxied) t->proxy = route.host + u':' + QString::number(route.port);
    t->parser = std::make_unique<HttpResponseParser>(t->configuration.maximumAnswerSize);
    const QByteArray request = requestHead(t, url, proxied && !secure ? &route : nullptr) + t->body;
    t->body.clear();

    const auto send = [t, request] {
        if (!t->finished && t->socket) t->socket->write(request);
    };
    const auto read = [t] {
        if (t->finished || !t->socket) return;
        t->parser->feed(t->socket->readAll());
        judgeParserState(t);
    };
    const auto ended = [t] {
        if (t->finished || !t->socket) return;
        t->parser->feed(t->socket->readAll());
        if (t->parser->state() == HttpResponseParser::State::Reading) t->parser->finish();
        judgeParserState(t);
    };
    SocketModule::Events events;
    events.ready = send;
    events.disconnected = ended;
    events.failed = [t, ended](bool peerClosed) {
        if (t->finished || !t->socket) return;
        // A peer that closes (or resets) after its answer ends the body; anything else is a
        // failed connection.
        if (peerClosed) return ended();
        QString reason = t->socket->errorString();
        if (!t->proxy.isEmpty()) reason += QStringLiteral(" (through the proxy %1)").arg(t->proxy);
        t->parser->feed(t->socket->readAll());
        if (t->parser->state() != HttpResponseParser::State::Reading) return judgeParserState(t);
        failNow(t, HttpError::Kind::NoConnection, reason);
    };
    const SocketModule::Connection connection = sockets->create(secure, connectionHome(), std::move(events));
    if (!connection.device)
        return failNow(t, HttpError::Kind::NoConnection, QStringLiteral("no connection could be made"));
    t->sockets = sockets;
    t->socket = connection.device;
    t->connections << QObject::connect(connection.device, &QIODevice::readyRead, connection.device, read);
    t->connections << connection.connections;
    if (t->configuration.timeoutInterval > 0) {
        std::weak_ptr<Transfer> weak = t;
        t->timeout = Timer::after(t->configuration.timeoutInterval, [weak] {
            if (const auto t = weak.lock())
                failNow(t, HttpError::Kind::TimedOut, QStringLiteral("the request timed out"));
        });
    }
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (!proxied) {
        sockets->connectTo(connection.device, url.host(), port, std::nullopt);
    } else if (!secure) {
        sockets->connectTo(connection.device, route.host, route.port, std::nullopt);
    } else {
        // TLS runs end to end inside the proxy's tunnel; the proxy sees only where it goes.
        sockets->connectTo(connection.device, url.host(), port,
                           SocketModule::Tunnel{route.host, route.port, route.user, route.password});
    }
}

// A host as QUrl gives it (lower case, IPv6 without brackets), without a closing dot.
QString bareHost(QString host) {
    host = host.toLower();
    if (host.endsWith(u'.')) host.chop(1);
    return host;
}

bool isIpv4(const QString& host) {
    const QStringList parts = host.split(u'.');
    return parts.size() == 4 && std::all_of(parts.cbegin(), parts.cend(), [](const QString& part) {
               bool ok = false;
               return !part.isEmpty() && part.size() <= 3 && part.toUInt(&ok) <= 255 && ok &&
                      std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
           });
}

bool isIpLiteral(const QString& host) {
    return isIpv4(host) || host.contains(u':');
}

// QUrl has already brought every spelling of an address to one ("127.1" is "127.0.0.1").
bool isLoopback(QString host) {
    if (host == QLatin1String("localhost") || host == QLatin1String("::1")) return true;
    if (host.startsWith(QLatin1String("::ffff:"))) host.remove(0, 7); // IPv4 seen through IPv6
    return isIpv4(host) && host.startsWith(QLatin1String("127."));
}

// Whether "no_proxy" lets the host go straight: an entry names the host itself or a domain
// it lies in ("example.com", ".example.com" and "*.example.com" alike), "*" every host. An
// address matches only itself, so "0.1" never stands for "10.0.0.1".
bool bypassesProxy(const QString& host, const QByteArray& noProxy) {
    for (const QByteArray& item : noProxy.split(',')) {
        QString entry = bareHost(QString::fromLocal8Bit(item.trimmed()));
        if (entry == QLatin1String("*")) return true;
        if (entry.startsWith(QLatin1String("*."))) entry.remove(0, 1);
        if (entry.startsWith(u'.')) entry.remove(0, 1);
        if (entry.startsWith(u'[') && entry.endsWith(u']')) entry = entry.mid(1, entry.size() - 2);
        if (entry.isEmpty()) continue;
        if (host == entry) return true;
        if (!isIpLiteral(host) && host.endsWith(u'.' + entry)) return true;
    }
    return false;
}

} // namespace

HttpClient::ProxyRoute HttpClient::proxyRoute(const QUrl& url,
                                              const std::function<QByteArray(const char*)>& environment) {
    const auto setting = [&](const char* lower, const char* upper) {
        const QByteArray value = environment(lower).trimmed();
        return value.isEmpty() ? environment(upper).trimmed() : value;
    };
    ProxyRoute route;
    const QString host = bareHost(url.host());
    if (isLoopback(host)) return route;
    QByteArray proxy;
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        proxy = setting("https_proxy", "HTTPS_PROXY");
    if (proxy.isEmpty()) proxy = setting("http_proxy", "HTTP_PROXY");
    if (proxy.isEmpty() || bypassesProxy(host, setting("no_proxy", "NO_PROXY"))) return route;

    QString text = QString::fromLocal8Bit(proxy);
    if (!text.contains(QLatin1String("://"))) text.prepend(QLatin1String("http://"));
    const QUrl address(text);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()) {
        route.kind = ProxyRoute::Kind::Unusable;
        route.reason = QStringLiteral("the proxy setting is not an address");
    } else if (scheme != QLatin1String("http")) {
        route.kind = ProxyRoute::Kind::Unusable;
        route.reason = QStringLiteral("unsupported proxy scheme: %1").arg(scheme);
    } else {
        route.kind = ProxyRoute::Kind::Proxy;
        route.host = address.host();
        route.port = quint16(address.port(8080));
        route.user = address.userName(QUrl::FullyDecoded);
        route.password = address.password(QUrl::FullyDecoded);
    }
    return route;
}

void HttpClient::setAcceptableContentTypes(const QStringList& mimeTypes) {
    QMutexLocker lock(&mutex_);
    configuration_.acceptableContentTypes.clear();
    for (const QString& m : mimeTypes)
        configuration_.acceptableContentTypes << m.trimmed().toLower();
}

QStringList HttpClient::acceptableContentTypes() const {
    QMutexLocker lock(&mutex_);
    return configuration_.acceptableContentTypes;
}

void HttpClient::setAnswerKind(AnswerKind kind) {
    QMutexLocker lock(&mutex_);
    configuration_.answerKind = kind;
}

HttpClient::AnswerKind HttpClient::answerKind() const {
    QMutexLocker lock(&mutex_);
    return configuration_.answerKind;
}

void HttpClient::setMaximumAnswerSize(qint64 bytes) {
    QMutexLocker lock(&mutex_);
    configuration_.maximumAnswerSize = bytes;
}

void HttpClient::setRequestHeader(const QString& name, const QString& value) {
    QMutexLocker lock(&mutex_);
    auto& headers = configuration_.headers;
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    headers.append({name, value});
}

QString HttpClient::requestHeader(const QString& name) const {
    QMutexLocker lock(&mutex_);
    for (const auto& h : configuration_.headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return QString();
}

void HttpClient::setTimeoutInterval(double seconds) {
    QMutexLocker lock(&mutex_);
    configuration_.timeoutInterval = seconds;
}

double HttpClient::timeoutInterval() const {
    QMutexLocker lock(&mutex_);
    return configuration_.timeoutInterval;
}

void HttpClient::setFollowsRedirects(bool follows) {
    QMutexLocker lock(&mutex_);
    configuration_.followsRedirects = follows;
}

void HttpClient::POST(const QString& url, const QMap<QString, QString>& parameters, Success success,
                      Failure failure) {
    send("POST", url, FormEncoding::encode(parameters),
         {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}},
         std::move(success), std::move(failure));
}

void HttpClient::GET(const QString& url, const QMap<QString, QString>& parameters, Success success,
                     Failure failure) {
    send("GET", FormEncoding::appendQuery(url, parameters), QByteArray(), {}, std::move(success),
         std::move(failure));
}

void HttpClient::send(const QByteArray& method, const QString& url, const QByteArray& body,
                      const QList<QPair<QString, QString>>& extraHeaders, Success success, Failure failure) {
    if (!QCoreApplication::instance()) {
        // There is no main thread to answer on yet, and never may be: the failure is told at
        // once, from the call, so the caller still hears of its request exactly once.
        Log::platformError(QStringLiteral("HTTP request to %1 made before the application exists").arg(url));
        if (failure)
            failure(HttpError(HttpError::Kind::NoConnection, url,
                              QStringLiteral("the request was made before the application exists")));
        return;
    }
    auto t = std::make_shared<Transfer>();
    t->method = method;
    t->url = url;
    t->body = body;
    {
        QMutexLocker lock(&mutex_);
        t->configuration = configuration_;
    }
    const QString language = defaultAcceptLanguage();
    if (!language.isEmpty()) t->headers.append({QStringLiteral("Accept-Language"), language});
    t->headers.append({QStringLiteral("User-Agent"), defaultUserAgent()});
    // The client's own headers win over the per-method ones, as a set header would on the phone.
    for (const auto& h : extraHeaders) {
        const bool overridden =
            std::any_of(t->configuration.headers.cbegin(), t->configuration.headers.cend(),
                        [&](const auto& c) { return c.first.compare(h.first, Qt::CaseInsensitive) == 0; });
        if (!overridden) t->headers.append(h);
    }
    t->headers.append(t->configuration.headers);
    t->success = std::move(success);
    t->failure = std::move(failure);

    // Transfers, their time-outs and every block belong to the main thread.
    Dispatch::mainAsync([t] { start(t); });
}

QString HttpClient::defaultAcceptLanguage() {
    QStringList entries;
    const QStringList languages = Device::preferredLanguages();
    for (int i = 0; i < languages.size(); ++i) {
        // The weights are single-precision, as on the phone: 1, 0.9, 0.8, ... down to 0.5.
        const float q = 1.0f - float(i) * 0.1f;
        char weight[32];
        std::snprintf(weight, sizeof weight, "%0.1g", double(q));
        entries << languages[i] + QStringLiteral(";q=") + QString::fromLatin1(weight);
        if (q <= 0.5f) break;
    }
    return entries.join(QStringLiteral(", "));
}

QString HttpClient::defaultUserAgent() {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%0.2f", Device::scale());
    const QString agent = QStringLiteral("%1/%2 (%3; iOS %4; Scale/%5)")
                              .arg(Device::appName(), Device::appVersion(), Device::model(),
                                   Device::systemVersion(), QString::fromLatin1(scale));
    return AsciiTransliteration::toAscii(agent);
}
