#pragma once
#include "TestEnv.h"
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>

// One request as it came over the wire to a loopback service.
struct WireRequest {
    QString method;
    QString target;    // the raw request target: path and query as sent
    QString path;      // the raw path, without the query
    QString operation; // the path after the service's prefix: "Login.ashx", "MA/List.ashx", "billQuery.do"
    QString query;     // the raw query, without "?"
    QList<QPair<QString, QString>> headers;
    QByteArray body;                   // the raw body
    QMap<QString, QString> form;       // the body's form fields, decoded
    QMap<QString, QString> queryItems; // the query's fields, decoded

    // Form fields as a server reads them: "+" is a space, "%XX" a byte of UTF-8.
    static QMap<QString, QString> decodeForm(const QByteArray& encoded);

    // A header's value (names compared without case); empty when absent.
    QString header(const QString& name) const;
    bool hasHeader(const QString& name) const;
};

// One of the firm's services, as a real HTTP server on this process's loopback address.
// It answers each operation with the reply scripted for it (one line per reply), 404 for
// operations nobody scripted, and records every request. Like a real server it compresses
// text answers ("text/...", exactly "application/json", "application/xml") for clients that
// accept it; other types, or a charset parameter, go out as they are.
//
//     services.main.reply("Login.ashx", 200, "application/json", R"({"IsSuccess":true})");
//     services.main.replyJson("MA/List.ashx", QJsonObject{{"IsSuccess", false}, {"Code", 101}});
//     ASSERT_TRUE(services.main.waitForRequests("Login.ashx"));
//     EXPECT_EQ(services.main.lastRequest().form["mobile"], "13800138000");
class FirmService {
public:
    // `prefix` is the path every operation sits under ("/Invoke/"); `port` 0 takes any.
    FirmService(QString prefix, QString address, int port);
    ~FirmService();
    FirmService(const FirmService&) = delete;
    FirmService& operator=(const FirmService&) = delete;

    bool start();
    void stop();
    bool isRunning() const;
    QString address() const;
    int port() const;
    QString hostAndPort() const; // "127.x.y.z:port"

    // An answer worked out for the request it answers.
    struct Answer {
        int status = 200;
        QString contentType;
        QByteArray body;
        QList<QPair<QString, QString>> headers; // extra answer headers ("Location")
    };
    using Responder = std::function<Answer(const WireRequest&)>;
    // The standing reply for an operation, decided per request (on the server's thread).
    void replyBy(const QString& operation, Responder responder);

    // The reply for every operation that has none of its own (a tile server's many paths).
    void replyByDefault(Responder responder);

    // Hears of every answer as it goes out (on the server's thread): the request and the
    // status it got, so a whole set of services can tell which requests went unanswered.
    using AnswerWatcher = std::function<void(const WireRequest&, int status)>;
    void watchAnswers(AnswerWatcher watcher);

    // The standing reply for an operation, replacing any earlier one.
    void reply(const QString& operation, int status, const QString& contentType, const QByteArray& body,
               int delayMs = 0);
    // The same with a JSON body of type "application/json".
    void replyJson(const QString& operation, const QJsonValue& json, int status = 200, int delayMs = 0);
    // A reply used once, before the standing one; several are used in the order scripted.
    void replyOnce(const QString& operation, int status, const QString& contentType, const QByteArray& body,
                   int delayMs = 0);
    void replyJsonOnce(const QString& operation, const QJsonValue& json, int status = 200, int delayMs = 0);
    // The operation's answer head promises the whole body, then the connection closes halfway.
    void closeMidAnswer(const QString& operation, int status, const QString& contentType,
                        const QByteArray& body);
    // The operation is never answered: the request is held until releaseHeld() or stop().
    void neverAnswer(const QString& operation);
    void releaseHeld();
    void clearReplies();

    QList<WireRequest> requests() const;
    QList<WireRequest> requestsFor(const QString& operation) const;
    int requestCount(const QString& operation = QString()) const;
    // The last request (of `operation`, when given); an empty record when there is none.
    WireRequest lastRequest(const QString& operation = QString()) const;
    // Pumps the event loop until `count` requests of `operation` (any, when empty) arrived.
    bool waitForRequests(const QString& operation = QString(), int count = 1,
                         int timeoutMs = TestEnv::generousWaitMs) const;
    void clearRequests();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// The firm's three services: the main service (any port, under "/Invoke/"), the tracking
// service (port 7989, under "/TaoBaoInterfaceCod/") and the store lookup service ("/lookup",
// operation "lookup"). A test's are on TestEnv::loopbackAddress(), and starting them points
// the app's settings "main_host", "tracking_host" and "lookup_host" at them.
class FirmServices {
public:
    FirmServices();
    // On `address`, leaving this process's settings alone (a stand-in for another process).
    explicit FirmServices(const QString& address);
    ~FirmServices();

    FirmService main;
    FirmService tracking;
    FirmService lookup;

    bool started() const { return started_; }
    // Why they did not all start; empty when they did.
    QString failure() const { return failure_; }
    // The app's settings that point it at these services, by key.
    QMap<QString, QString> settings() const;

private:
    bool started_ = false;
    QString failure_;
};
