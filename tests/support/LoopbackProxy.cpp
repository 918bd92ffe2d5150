/*
 * Each connection runs State::serve on its own listener thread. It reads the request head, records
 * it, checks Basic credentials and looks up the host's route. It then either answers 200 and
 * relays a CONNECT tunnel, or rewrites the request line to origin form and forwards it, relaying
 * both ways until both sides close. routes, credentials and requests are shared with the test
 * thread under one mutex; records are only appended, so each index stays fixed.
 */
#include "LoopbackProxy.h"

#include "LoopbackListener.h"
#include "TestEnv.h"

#include <QHash>
#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Kept behind a shared pointer so the serving threads and the proxy object reach the same routes,
// credentials and records.
struct LoopbackProxy::State {
    explicit State(const QString& address) : address(address), listener(address, 0, false) {}

    QString address;
    LoopbackListener listener;

    mutable std::mutex mutex;
    QHash<QString, QPair<QString, int>> routes;
    QByteArray credentials; // the expected "Proxy-Authorization", empty when none is asked
    QList<Request> requests;

    // Returns the record's index, which later steps use to fill in its status and tunnelled bytes.
    int record(const Request& request) {
        std::lock_guard lock(mutex);
        requests.append(request);
        return int(requests.size()) - 1;
    }

    // The status is set before the bytes are sent, so a test that sees the client's answer also
    // finds the status recorded.
    void answer(int fd, int index, int status, const QByteArray& head) {
        {
            std::lock_guard lock(mutex);
            requests[index].status = status;
        }
        LoopbackListener::sendAll(fd, head);
    }

    static int connectTo(const QString& address, int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(quint16(port));
        ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Passes bytes both ways until both sides have closed; the first bytes the client sends
    // into a tunnel are kept.
    void relay(int client, int upstream, int index, bool tunnel) {
        bool clientOpen = true, upstreamOpen = true;
        // Polls in 50 ms slices so the loop also ends when the listener stops.
        while ((clientOpen || upstreamOpen) && !listener.stopping()) {
            pollfd p[2] = {{client, short(clientOpen ? POLLIN : 0), 0},
                           {upstream, short(upstreamOpen ? POLLIN : 0), 0}};
            if (::poll(p, 2, 50) < 0) return;
            for (int side = 0; side < 2; ++side) {
                if (!(p[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[16 * 1024];
                const ssize_t n = ::recv(p[side].fd, buffer, sizeof buffer, 0);
                const int other = side == 0 ? upstream : client;
                // End of stream or an error on one side half-closes the other side's writing end.
                // This passes the EOF on while the opposite direction keeps flowing.
                if (n <= 0) {
                    (side == 0 ? clientOpen : upstreamOpen) = false;
                    ::shutdown(other, SHUT_WR);
                    continue;
                }
                if (side == 0 && tunnel) {
                    std::lock_guard lock(mutex);
                    QByteArray& kept = requests[index].tunnelled;
                    // Tops the kept bytes up to 64. With 60 kept and 100 received, 4 are appended;
                    // with 64 already kept, none are.
                    kept.append(buffer, std::min<qsizetype>(n, 64 - kept.size()));
                }
                LoopbackListener::sendAll(other, QByteArray(buffer, n));
            }
        }
    }

    void serve(int fd) {
        QByteArray pending;
        qsizetype headEnd = -1;
        // The head is read until the blank line, stopping at 64 KiB, after 5 seconds without data,
        // or when the connection closes. Any of these before the blank line closes the connection
        // with no answer and no record.
        while ((headEnd = pending.indexOf("\r\n\r\n")) < 0 && pending.size() < 64 * 1024) {
            char buffer[16 * 1024];
            if (!listener.waitReadable(fd, 5000)) break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            pending.append(buffer, n);
        }
        if (headEnd < 0) {
            ::close(fd);
            return;
        }
        // Splitting on '\n' and then trimming also drops each '\r'. The lines are joined again
        // with "\r\n" when forwarded.
        QList<QByteArray> lines = pending.left(headEnd).split('\n');
        for (QByteArray& line : lines)
            line = line.trimmed();
        const QByteArray rest = pending.mid(headEnd + 4);
        Request request;
        request.line = lines.takeFirst();
        QList<QByteArray> forwarded;
        // Proxy-Authorization is kept for the record and Proxy-Connection is dropped; neither goes
        // upstream, and every other header does.
        for (const QByteArray& line : std::as_const(lines)) {
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            if (name == "proxy-authorization")
                request.authorization = line.mid(line.indexOf(':') + 1).trimmed();
            else if (name != "proxy-connection")
                forwarded << line;
        }
        QByteArray credentials;
        {
            std::lock_guard lock(mutex);
            credentials = this->credentials;
        }
        // The request is recorded before the credential check, so requests answered 407 also
        // appear in requests().
        const int index = record(request);
        if (!credentials.isEmpty() && request.authorization != credentials) {
            answer(fd, index, 407,
                   "HTTP/1.1 407 Proxy Authentication Required\r\n"
                   "Proxy-Authenticate: Basic realm=\"loopback\"\r\n"
                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(fd);
            return;
        }

        const QList<QByteArray> parts = request.line.split(' ');
        const bool tunnel = parts.value(0) == "CONNECT";
        QByteArray host, origin;
        if (tunnel) {
            // "secure.example:443" gives the host "secure.example". The port is not used, since a
            // route ignores it.
            host = parts.value(1).left(parts.value(1).lastIndexOf(':'));
        } else if (parts.value(1).startsWith("http://")) {
            const QByteArray address = parts.value(1).mid(7);
            const qsizetype slash = address.indexOf('/');
            const QByteArray authority = slash < 0 ? address : address.left(slash);
            origin = slash < 0 ? QByteArray("/") : address.mid(slash);
            host = authority.contains(':') ? authority.left(authority.lastIndexOf(':')) : authority;
        }
        QPair<QString, int> target;
        {
            std::lock_guard lock(mutex);
            target = routes.value(QString::fromLatin1(host).toLower(), {QString(), 0});
        }
        // An unrouted host gets port 0 from the default and is answered 502 without a connection
        // attempt. A route whose server refuses the connection is answered 502 as well.
        const int upstream = target.second ? connectTo(target.first, target.second) : -1;
        if (upstream < 0) {
            answer(fd, index, 502,
                   "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            ::close(fd);
            return;
        }
        if (tunnel) {
            answer(fd, index, 200, "HTTP/1.1 200 Connection established\r\n\r\n");
            // Bytes the client sent right after the CONNECT head were already read with it. They
            // are passed upstream here and kept as the tunnel's first bytes.
            if (!rest.isEmpty()) {
                {
                    std::lock_guard lock(mutex);
                    requests[index].tunnelled = rest.left(64);
                }
                LoopbackListener::sendAll(upstream, rest);
            }
        } else {
            QByteArray head = parts.value(0) + ' ' + origin + ' ' + parts.value(2) + "\r\n";
            for (const QByteArray& line : std::as_const(forwarded))
                head += line + "\r\n";
            LoopbackListener::sendAll(upstream, head + "\r\n" + rest);
        }
        relay(fd, upstream, index, tunnel);
        ::close(upstream);
        ::close(fd);
    }
};

LoopbackProxy::LoopbackProxy(const QString& address) : state_(std::make_shared<State>(address)) {
    State& s = *state_;
    // The handler refers to State by reference; the destructor's explicit stop() ensures no
    // handler runs once State starts to be destroyed.
    s.listener.start([&s](int fd) { s.serve(fd); });
}

LoopbackProxy::~LoopbackProxy() {
    // Stopped explicitly because State destroys requests, credentials, routes and the mutex before
    // its listener member, and running handlers still use them.
    state_->listener.stop();
}

bool LoopbackProxy::isListening() const {
    return state_->listener.isListening();
}

QString LoopbackProxy::hostAndPort() const {
    return state_->address + QLatin1Char(':') + QString::number(state_->listener.port());
}

QString LoopbackProxy::url() const {
    return QStringLiteral("http://") + hostAndPort();
}

void LoopbackProxy::route(const QString& host, const QString& address, int port) {
    std::lock_guard lock(state_->mutex);
    state_->routes.insert(host.toLower(), {address, port});
}

void LoopbackProxy::requireCredentials(const QString& user, const QString& password) {
    std::lock_guard lock(state_->mutex);
    // User "a" with password "b" gives "Basic YTpi", which is compared byte for byte with the
    // client's header.
    state_->credentials = "Basic " + (user + u':' + password).toUtf8().toBase64();
}

QList<LoopbackProxy::Request> LoopbackProxy::requests() const {
    std::lock_guard lock(state_->mutex);
    return state_->requests;
}

bool LoopbackProxy::waitForRequests(int count) const {
    // Returns whatever TestEnv::waitUntil reports about the count being reached.
    return TestEnv::waitUntil([&] { return requests().size() >= count; });
}
