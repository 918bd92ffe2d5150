/*
 * Sends HTTP requests through one shared network access manager and turns each reply into a
 * success or a typed failure. The setters guard a configuration with a mutex. send copies that
 * configuration, builds the headers and queues a Transfer to the main thread, where start issues
 * the request and arms the size and time-out checks. complete then runs once per transfer and
 * judges, in order, the abort reason, transport error, status, content type and JSON body. It
 * calls at most one block and then drops both.
 */
#include "HttpClient.h"

#include "Clock.h"
#include "Dispatch.h"
#include "FormEncoding.h"
#include "JsonReader.h"
#include "Log.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// One request in flight. Lives as long as its reply's connections and its time-out timer
// refer to it; both are cut when it finishes, which also releases the caller's blocks.
struct Transfer {
    QByteArray method;
    QString url;
    QByteArray body;
    QList<QPair<QString, QString>> headers;
    // A copy taken at send time.
    HttpClient::Configuration configuration;
    HttpClient::Success success;
    HttpClient::Failure failure;

    // Set by start before the reply can signal, and read by complete and by the abort paths.
    QNetworkReply* reply = nullptr;
    std::shared_ptr<Timer> timeout;
    QByteArray received;
    // Why the transfer aborted itself. It is set before abort(), so complete reports this reason
    // instead of the abort's own error.
    std::optional<HttpError::Kind> abortedFor;
    // Guards complete against a second run, and stops readyRead and the timer from acting after
    // the end.
    bool finished = false;
};

// The one network access manager, on the main thread, made on first use.
QNetworkAccessManager* accessManager() {
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager(QCoreApplication::instance());
        // Time-outs are ours, on the platform clock.
        m->setTransferTimeout(0);
        return m;
    }();
    return manager;
}

// Connection and proxy failures, as against answers that came but could not be read
// (a broken or over-compressed body, a malformed head).
bool isTransportError(QNetworkReply::NetworkError error) {
    const int code = int(error);
    // Qt numbers its connection and proxy errors below 200; content, protocol and server errors
    // lie above 200 and count as undecodable.
    return (code >= 1 && code <= 199);
}

void splitContentType(const QByteArray& header, QString* mimeType, QString* charset) {
    const QList<QByteArray> parts = header.split(';');
    *mimeType = QString::fromLatin1(parts.value(0).trimmed()).toLower();
    charset->clear();
    for (int i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const int eq = part.indexOf('=');
        // Only a parameter named charset, in any case, is taken; when several appear, the last one
        // wins.
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        *charset = QString::fromLatin1(value);
    }
}

void fail(const std::shared_ptr<Transfer>& t, HttpError::Kind kind, const QString& reason, int status = 0,
          QByteArray body = {}) {
    // Without a failure block the error is dropped.
    if (!t->failure) return;
    HttpError error(kind, t->url, reason, status);
    error.setBody(std::move(body));
    t->failure(error);
}

void complete(const std::shared_ptr<Transfer>& t) {
    if (t->finished) return;
    t->finished = true;
    if (t->timeout) t->timeout->invalidate();
    // Dropping the timer pointer also drops the timer closure's hold on this transfer.
    t->timeout.reset();
    QNetworkReply* reply = t->reply;
    // deleteLater rather than delete, because complete runs inside the reply's own finished
    // signal.
    reply->deleteLater();

    // Whatever happens below, the caller's blocks (and what they hold) are let go on return.
    const auto keep = t;
    // Holding its own reference keeps the Transfer alive until the guard has cleared both blocks.
    const auto release = qScopeGuard([keep] {
        keep->success = nullptr;
        keep->failure = nullptr;
    });

    // An abort reason set by the timer or the size check outranks whatever error the abort itself
    // caused.
    if (t->abortedFor == HttpError::Kind::TimedOut)
        return fail(t, *t->abortedFor, QStringLiteral("the request timed out"));
    if (t->abortedFor == HttpError::Kind::TooLarge)
        return fail(
            t, *t->abortedFor,
            QStringLiteral("the answer is larger than %1 bytes").arg(t->configuration.maximumAnswerSize));

    // Picks up the bytes that arrived after the last readyRead.
    t->received += reply->readAll();
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // Status 0 means no HTTP status came. 200 to 299 pass, while 304 or 404 refuse.
    const bool statusRefuses = status != 0 && (status < 200 || status > 299);
    const QNetworkReply::NetworkError error = reply->error();
    // Qt also reports refusing statuses as errors; those are judged by their status below.
    if (error != QNetworkReply::NoError && !statusRefuses)
        return fail(t,
                    isTransportError(error) ? HttpError::Kind::NoConnection : HttpError::Kind::CannotDecode,
                    reply->errorString(), status);
    if (status == 0) return fail(t, HttpError::Kind::NoConnection, QStringLiteral("no HTTP answer"));

    HttpAnswer answer;
    HttpResponse& response = answer.response;
    response.statusCode = status;
    response.headers = reply->rawHeaderPairs();
    // The body is moved out of the transfer, and received is not used again afterwards.
    response.body = std::move(t->received);
    splitContentType(reply->rawHeader("Content-Type"), &response.mimeType, &response.charset);

    if (statusRefuses) {
        const QString phrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The reason phrase is lowercased, so "Not Found" becomes "not found", and the body goes
        // along for the caller.
        return fail(t, HttpError::Kind::BadStatus,
                    phrase.isEmpty() ? QStringLiteral("unacceptable status") : phrase.toLower(),
                    response.statusCode, response.body);
    }
    const QStringList& accepted = t->configuration.acceptableContentTypes;
    // An empty list accepts any type, even none. Both sides are lower case: the setter lowercases
    // the list and splitContentType lowercases the mime type.
    if (!accepted.isEmpty() && !accepted.contains(response.mimeType))
        return fail(t, HttpError::Kind::UnacceptableContentType,
                    QStringLiteral("unacceptable content-type: %1")
                        .arg(response.mimeType.isEmpty() ? QStringLiteral("(none)") : response.mimeType),
                    response.statusCode);
    // Only the Json kind decodes; with any other kind answer.json is left as constructed.
    if (t->configuration.answerKind == HttpClient::AnswerKind::Json) {
        QString reason;
        const std::optional<QJsonValue> json = JsonReader::read(response.body, response.charset, &reason);
        if (!json) return fail(t, HttpError::Kind::CannotDecode, reason, response.statusCode);
        answer.json = *json;
    }
    if (t->success) t->success(answer);
}

void start(const std::shared_ptr<Transfer>& t) {
    QNetworkRequest request{QUrl(t->url)};
    // Plain HTTP/1.1 as the services speak it.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(0);
    // With redirects off, a 3xx answer reaches complete as a refusing status.
    if (!t->configuration.followsRedirects)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : t->headers)
        request.setRawHeader(name.toLatin1(), value.toUtf8());

    // GET never sends a body; every other method, POST included, goes through sendCustomRequest
    // with the body.
    QNetworkReply* reply = t->method == "GET"
                               ? accessManager()->get(request)
                               : accessManager()->sendCustomRequest(request, t->method, t->body);
    t->reply = reply;
    // The reply is the context object, so these connections end when it is deleted.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [t] {
        if (t->finished || t->abortedFor) return;
        t->received += t->reply->readAll();
        // The limit applies to the running total: with a 1000-byte limit, two 600-byte chunks
        // abort at the second, while exactly 1000 bytes pass.
        if (t->received.size() > t->configuration.maximumAnswerSize) {
            t->abortedFor = HttpError::Kind::TooLarge;
            // Cleared so that the partial body is not held while the abort finishes.
            t->received.clear();
            t->reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [t] { complete(t); });
    // A zero or negative interval means no time-out at all.
    if (t->configuration.timeoutInterval > 0) {
        t->timeout = Timer::after(t->configuration.timeoutInterval, [t] {
            if (t->finished) return;
            t->abortedFor = HttpError::Kind::TimedOut;
            t->reply->abort();
        });
    }
}

QString asciiOnly(const QString& text) {
    // Letters with accents lose them, a few Latin letters of their own get their usual
    // spelling, and what has no plain-ASCII form is dropped.
    static const QHash<QChar, QString> spelled{
        {QChar(0x00D8), "O"},  {QChar(0x00F8), "o"},  {QChar(0x00C6), "AE"}, {QChar(0x00E6), "ae"},
        {QChar(0x0152), "OE"}, {QChar(0x0153), "oe"}, {QChar(0x00DF), "ss"}, {QChar(0x0110), "D"},
        {QChar(0x0111), "d"},  {QChar(0x0141), "L"},  {QChar(0x0142), "l"},  {QChar(0x00DE), "TH"},
        {QChar(0x00FE), "th"}, {QChar(0x00D0), "D"},  {QChar(0x00F0), "d"},
    };
    QString out;
    // Compatibility decomposition splits an accented letter into its base letter and a combining
    // mark. The base letter is kept as ASCII; the mark is neither ASCII nor in the table, so it is
    // dropped.
    for (const QChar c : text.normalized(QString::NormalizationForm_KD)) {
        if (c.unicode() < 0x80)
            out += c;
        else if (const auto it = spelled.constFind(c); it != spelled.cend())
            out += *it;
    }
    return out;
}

} // namespace

void HttpClient::setAcceptableContentTypes(const QStringList& mimeTypes) {
    QMutexLocker lock(&mutex_);
    // Stored trimmed and lowercased to match the lowercased mime type that complete compares
    // against.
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
    // Names match without regard to case, so setting "accept" replaces an earlier "Accept" and
    // keeps the first spelling.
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
    // Parameters are form-encoded into the body and marked as a form; a client Content-Type header
    // replaces that mark.
    send("POST", url, FormEncoding::encode(parameters),
         {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded")}},
         std::move(success), std::move(failure));
}

void HttpClient::GET(const QString& url, const QMap<QString, QString>& parameters, Success success,
                     Failure failure) {
    // Parameters go into the query string instead of a body.
    send("GET", FormEncoding::appendQuery(url, parameters), QByteArray(), {}, std::move(success),
         std::move(failure));
}

void HttpClient::send(const QByteArray& method, const QString& url, const QByteArray& body,
                      const QList<QPair<QString, QString>>& extraHeaders, Success success, Failure failure) {
    auto t = std::make_shared<Transfer>();
    t->method = method;
    t->url = url;
    t->body = body;
    {
        QMutexLocker lock(&mutex_);
        // Copied under the lock, so later setter calls do not affect a request that has already
        // been sent.
        t->configuration = configuration_;
    }
    const QString language = defaultAcceptLanguage();
    // start sets the headers in list order. A client header named User-Agent or Accept-Language is
    // appended last, so it replaces the default.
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

    // Without an application there is no main loop to start on, and neither block is ever called.
    if (!QCoreApplication::instance()) {
        Log::platformError(QStringLiteral("HTTP request to %1 made before the application exists").arg(url));
        return;
    }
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
        // "%0.1g" prints one significant digit: 1 becomes "1" and 0.9 becomes "0.9".
        std::snprintf(weight, sizeof weight, "%0.1g", double(q));
        entries << languages[i] + QStringLiteral(";q=") + QString::fromLatin1(weight);
        if (q <= 0.5f) break;
    }
    return entries.join(QStringLiteral(", "));
}

QString HttpClient::defaultUserAgent() {
    char scale[32];
    // Two decimals: a scale of 2 gives "2.00".
    std::snprintf(scale, sizeof scale, "%0.2f", Device::scale());
    const QString agent = QStringLiteral("%1/%2 (%3; iOS %4; Scale/%5)")
                              .arg(Device::appName(), Device::appVersion(), Device::model(),
                                   Device::systemVersion(), QString::fromLatin1(scale));
    // Only a text containing a non-ASCII character is rewritten; a plain one is returned
    // untouched.
    for (const QChar c : agent)
        if (c.unicode() >= 0x80) return asciiOnly(agent);
    return agent;
}
