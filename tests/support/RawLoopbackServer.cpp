/*
 * Serves raw HTTP on a LoopbackListener: each accepted connection is handed to State::serve, which
 * reads requests with readRequest and then closes, resets, answers once with scripted bytes, or
 * answers and waits for more, by the Behaviour chosen at construction. The request lines read are
 * kept in State, and the public setters and readers share the answers and that list with serve
 * under one mutex. The destructor stops the listener.
 */
#include "RawLoopbackServer.h"

#include "LoopbackListener.h"

#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

struct RawLoopbackServer::State {
    // As the test services do: a port whose earlier connections linger may be taken again.
    State(const QString& address, int port, Behaviour behaviour, int idleCloseMs)
        : behaviour(behaviour), idleCloseMs(idleCloseMs), address(address), listener(address, port, true) {}

    Behaviour behaviour;
    int idleCloseMs;
    QString address;
    LoopbackListener listener;

    // Guards lines, answerBody and rawAnswer, which the public methods and serve both touch.
    mutable std::mutex mutex;
    QList<QByteArray> lines;
    QByteArray answerBody = R"({"IsSuccess":true})";
    QByteArray rawAnswer;

    bool waitReadable(int fd, int timeoutMs) const { return listener.waitReadable(fd, timeoutMs); }

    // Reads one request whole; false when the peer closed or went quiet first.
    bool readRequest(int fd, QByteArray& pending, int idleMs) {
        qsizetype headEnd = -1;
        // `pending` may already hold bytes of the next request from the last read, so the head is
        // looked for before reading again; idleMs bounds each wait for more.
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
            // The header name is 15 characters long, so "Content-Length: 12" leaves "12" once
            // trimmed; with no such header the body is taken as empty.
            if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
        }
        // The head, the blank line's four bytes and the body: a 100-byte head with a 12-byte body
        // needs 116 bytes.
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
        // Only this request's bytes are dropped; anything after them stays for the next call on a
        // kept-alive connection.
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
                // The reset itself goes out at the close after the switch, where this zero linger
                // takes effect.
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
            // Requests are answered one after another on the same connection until none starts
            // within idleCloseMs.
            while (readRequest(fd, pending, idleCloseMs)) {
                QByteArray body;
                {
                    std::lock_guard lock(mutex);
                    body = answerBody;
                }
                // With the default body this gives "Content-Length: 18".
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
    : state_(std::make_shared<State>(address, port, behaviour, idleCloseMs)) {
    State& s = *state_;
    s.listener.start([&s](int fd) { s.serve(fd); });
}

RawLoopbackServer::~RawLoopbackServer() {
    state_->listener.stop();
}

bool RawLoopbackServer::isListening() const {
    return state_->listener.isListening();
}
int RawLoopbackServer::port() const {
    return state_->listener.port();
}
QString RawLoopbackServer::hostAndPort() const {
    return state_->address + QLatin1Char(':') + QString::number(port());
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
    return state_->listener.connectionCount();
}
