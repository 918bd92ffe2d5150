#pragma once
#include "HttpError.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// What came back for a request.
struct HttpResponse {
    int statusCode = 0;
    QString mimeType; // lower-case, without parameters ("application/json")
    QString charset;  // the content type's charset parameter, empty when none
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// An answer that passed the client's checks: the response and, for a JSON client, the
// decoded body (undefined for "no value": an empty or single-space body).
struct HttpAnswer {
    HttpResponse response;
    QJsonValue json;
};

// A request manager in the manner of the phone's HTTP clients: a request side
// (form-encoded parameters, extra headers, a time-out) and an answer side (accepted status
// 200 to 299, accepted content types, JSON decoding or raw bytes).
//
// Requests may be started from any thread; their connections all live on the main thread,
// and every success or failure block is called there, exactly once (either the one or the
// other), never synchronously from the call. The one exception is a request made before
// the application object exists: with no main thread to answer on, its failure block is
// called at once, from the call. Undoing a content coding and decoding JSON run on the
// background queue, so no answer holds the main thread. Each request takes a copy of the
// client's settings when it is made, so changing them never disturbs a request already
// under way.
//
// Each request goes out exactly once, on a connection of its own that closes after the
// answer ("Connection: close"). A connection that fails (refused, reset, closed before the
// whole answer came) fails the request; nothing is ever sent again, since the server may
// have acted on it. With no connection kept open, no request ever meets one that the
// server closed while it lay idle.
//
// Every request carries the default "Accept-Language" and "User-Agent" headers formed from
// the device. There is no retry and no cancel; a request ends with its answer, a network
// failure, or the time-out (60 s unless set otherwise), measured on the platform clock.
class HttpClient {
public:
    enum class AnswerKind { Json, Bytes };
    using Success = std::function<void(const HttpAnswer&)>;
    using Failure = std::function<void(const HttpError&)>;

    static constexpr double defaultTimeoutInterval = 60.0;
    static constexpr qint64 defaultMaximumAnswerSize = 16 * 1024 * 1024;

    HttpClient() = default;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Answer side. An empty list accepts any content type.
    void setAcceptableContentTypes(const QStringList& mimeTypes);
    QStringList acceptableContentTypes() const;
    void setAnswerKind(AnswerKind kind);
    AnswerKind answerKind() const;
    // Answers bigger than this are dropped and reported as a failure, so a runaway peer
    // cannot exhaust memory.
    void setMaximumAnswerSize(qint64 bytes);

    // Request side. A header set here is sent with every later request of this client.
    void setRequestHeader(const QString& name, const QString& value);
    QString requestHeader(const QString& name) const;
    void setTimeoutInterval(double seconds);
    double timeoutInterval() const;
    // Redirects of GET requests are followed (at most five, each a new request, never from
    // https to http) unless turned off; a POST's redirect is never followed, so a form never
    // goes anywhere but where it was sent. An unfollowed redirect is a refusing status.
    void setFollowsRedirects(bool follows);

    // POST with the parameters form-encoded as the body
    // ("Content-Type: application/x-www-form-urlencoded").
    void POST(const QString& url, const QMap<QString, QString>& parameters, Success success, Failure failure);
    // GET with the parameters form-encoded as the query.
    void GET(const QString& url, const QMap<QString, QString>& parameters, Success success, Failure failure);

    // The default headers every request carries, from the device's languages, name,
    // version, model, system version and scale.
    static QString defaultAcceptLanguage();
    static QString defaultUserAgent();

    // Where a request's connection goes, from the system's proxy settings as other programs
    // read them: "https_proxy" for an https address (else "http_proxy", as Qt's own system
    // proxy does), "http_proxy" for a plain one, "no_proxy" for the hosts that go straight
    // (a list of host suffixes, "*" for every host); each lower-case name first, then its
    // upper-case form. Loopback (127.0.0.0/8, ::1, "localhost") never goes through a proxy.
    // A proxy is an HTTP proxy ("http://[user:password@]host[:port]", the scheme optional,
    // port 8080 when none): a plain request is sent to it in absolute form, an https one
    // through a CONNECT tunnel. Any other kind cannot be used, and the request fails.
    struct ProxyRoute {
        enum class Kind { Direct, Proxy, Unusable };
        Kind kind = Kind::Direct;
        QString host;
        quint16 port = 0;
        QString user;
        QString password;
        QString reason; // Unusable: why
    };
    // `environment` reads one variable (empty when unset).
    static ProxyRoute proxyRoute(const QUrl& url, const std::function<QByteArray(const char*)>& environment);

    // A request's own copy of the client's settings.
    struct Configuration {
        QStringList acceptableContentTypes;
        AnswerKind answerKind = AnswerKind::Json;
        qint64 maximumAnswerSize = defaultMaximumAnswerSize;
        QList<QPair<QString, QString>> headers;
        double timeoutInterval = defaultTimeoutInterval;
        bool followsRedirects = true;
    };

private:
    void send(const QByteArray& method, const QString& url, const QByteArray& body,
              const QList<QPair<QString, QString>>& extraHeaders, Success success, Failure failure);

    mutable QMutex mutex_;
    Configuration configuration_;
};
