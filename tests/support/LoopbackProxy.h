#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// An HTTP proxy on loopback, of the kind a system's proxy setting names: it forwards plain
// requests sent in absolute form ("GET http://parcels.example:8080/x HTTP/1.1", passed on in
// origin form) and opens tunnels for CONNECT, recording what went through it. It resolves
// no names itself: every host it serves is mapped to a loopback server (`route`), so a test
// can ask for a name that only the proxy knows, and nothing leaves the machine; a request
// for any other host is answered 502.
//
//     LoopbackProxy proxy(TestEnv::loopbackAddress());
//     proxy.route("parcels.example", server.address(), server.port());
//     qputenv("http_proxy", proxy.url().toUtf8());
//     ... GET http://parcels.example/track ..., then proxy.requests().first().line
class LoopbackProxy {
public:
    explicit LoopbackProxy(const QString& address);
    ~LoopbackProxy();
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    bool isListening() const;
    // "http://127.x.y.z:port"
    QString url() const;
    QString hostAndPort() const;

    // Requests for `host` (any port) go to address:port.
    void route(const QString& host, const QString& address, int port);
    // From now on a request without these Basic credentials is answered 407 with a Basic
    // challenge, and its connection closed.
    void requireCredentials(const QString& user, const QString& password);

    struct Request {
        QByteArray line;          // "CONNECT secure.example:443 HTTP/1.1"
        QByteArray authorization; // its "Proxy-Authorization", empty when none
        int status = 0;       // what the proxy answered itself: 200 for a tunnel, 407, 502; 0 when forwarded
        QByteArray tunnelled; // a tunnel's first bytes from the client (at most 64)
    };
    // Every request read, in order (a tunnel's record fills in as its bytes pass).
    QList<Request> requests() const;
    // Pumps the event loop until `count` requests came.
    bool waitForRequests(int count = 1) const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
