#include "RawLoopbackServer.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct RawLoopbackServer::State {
    Behaviour behaviour;
    int idleCloseMs;
    int listener = -1;
    int port = 0;
    QString address;
    std::atomic<bool> stopping{false};
    std::thread acceptor;

    mutable std::mutex mutex;
    std::vector<std::thread> connections;
    QList<QByteArray> lines;
    int accepted = 0;
    QByteArray answerBody = R"({"IsSuccess":true})";
    QByteArray rawAnswer;

    // Waits for the socket to be readable; false on time-out or when the server stops.
    bool waitReadable(int fd, int timeoutMs) {
        int waited = 0;
        while (!stopping) {
            pollfd p{fd, POLLIN, 0};
            const int slice = timeoutMs < 0 ? 50 : std::min(50, timeoutMs - waited);
            if (slice <= 0) return false;
            const int r = ::poll(&p, 1, slice);
            if (r > 0) return true;
            if (r < 0) return false;
            waited += slice;
        }
        return false;
    }

    // Reads one request whole; false when the peer closed or went quiet first.
    bool readRequest(int fd, QByteArray& pending, int idleMs) {
        qsizetype headEnd = -1;
        while ((headEnd = pending.indexOf("\r\n\r\n")) < 0) {
            if (!waitReadable(fd, idleMs)) return false;
            char buffer[16 * 1024];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            pending.append(buffer, n);
        }
        const QByteArray head = pending.left(headEnd);
        qsizetype length = 0;
        for (const QByteArray& line : head.split('\n')) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
        }
        while (pending.size() < headEnd + 4 + length) {
            if (!waitReadable(fd, 5000)) return false;
            char buffer[16 * 1024];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            pending.append(buffer, n);
        }
        {
            std::lock_guard lock(mutex);
            lines.append(head.left(head.indexOf("\r\n")));
        }
        pending.remove(0, headEnd + 4 + length);
        return true;
    }

    void serve(int fd) {
        QByteArray pending;
        switch (behaviour) {
        case Behaviour::CloseAfterRequest:
            if (readRequest(fd, pending, 5000)) ::shutdown(fd, SHUT_RDWR);
            break;
        case Behaviour::ResetAfterRequest:
            if (readRequest(fd, pending, 5000)) {
                linger l{1, 0}; // closing with a zero linger sends a reset
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            }
            break;
        case Behaviour::AnswerAsScripted:
            if (readRequest(fd, pending, 5000)) {
                QByteArray wire;
                {
                    std::lock_guard lock(mutex);
                    wire = rawAnswer;
                }
                ::send(fd, wire.constData(), size_t(wire.size()), MSG_NOSIGNAL);
                ::shutdown(fd, SHUT_WR);
                // Lets the client read the answer before the close, so nothing of it is lost.
                char sink[1024];
                while (waitReadable(fd, 5000) && ::recv(fd, sink, sizeof sink, 0) > 0) {
                }
            }
            break;
        case Behaviour::AnswerKeepAlive:
            while (readRequest(fd, pending, idleCloseMs)) {
                QByteArray body;
                {
                    std::lock_guard lock(mutex);
                    body = answerBody;
                }
                const QByteArray answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body;
                if (::send(fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL) < 0) break;
            }
            break;
        }
        ::close(fd);
    }
};

RawLoopbackServer::RawLoopbackServer(const QString& address, int port, Behaviour behaviour, int idleCloseMs)
    : state_(std::make_shared<State>()) {
    State& s = *state_;
    s.behaviour = behaviour;
    s.idleCloseMs = idleCloseMs;
    s.address = address;
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    // As the test services do: a port whose earlier connections linger may be taken again.
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(s.listener, 16) != 0) {
        ::close(s.listener);
        s.listener = -1;
        return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&addr), &len);
    s.port = ntohs(addr.sin_port);
    s.acceptor = std::thread([&s] {
        while (s.waitReadable(s.listener, -1)) {
            const int fd = ::accept4(s.listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(s.mutex);
            ++s.accepted;
            s.connections.emplace_back([&s, fd] { s.serve(fd); });
        }
    });
}

RawLoopbackServer::~RawLoopbackServer() {
    State& s = *state_;
    s.stopping = true;
    if (s.acceptor.joinable()) s.acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(s.mutex);
        connections.swap(s.connections);
    }
    for (std::thread& t : connections)
        t.join();
    if (s.listener >= 0) ::close(s.listener);
}

bool RawLoopbackServer::isListening() const {
    return state_->listener >= 0;
}
int RawLoopbackServer::port() const {
    return state_->port;
}
QString RawLoopbackServer::hostAndPort() const {
    return state_->address + QLatin1Char(':') + QString::number(state_->port);
}

void RawLoopbackServer::setAnswerBody(const QByteArray& body) {
    std::lock_guard lock(state_->mutex);
    state_->answerBody = body;
}

void RawLoopbackServer::setRawAnswer(const QByteArray& wire) {
    std::lock_guard lock(state_->mutex);
    state_->rawAnswer = wire;
}

QList<QByteArray> RawLoopbackServer::requestLines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

int RawLoopbackServer::requestCount() const {
    return int(requestLines().size());
}

int RawLoopbackServer::connectionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->accepted;
}
