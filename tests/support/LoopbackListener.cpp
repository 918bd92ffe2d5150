/*
 * Raw POSIX sockets behind the listener. The constructor binds and listens, start() runs an accept
 * loop on its own thread that spawns one thread per connection, and stop() joins them all.
 * waitReadable() polls in short slices so every loop notices stopping_ quickly.
 */
#include "LoopbackListener.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackListener::LoopbackListener(const QString& address, int port, bool reusePort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (reusePort) ::setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
    // On failure the descriptor becomes -1 and port_ stays 0, so isListening() reports false and
    // start() does nothing.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 16) != 0) {
        ::close(listener_);
        listener_ = -1;
        return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener() {
    // Stopping before closing keeps the accept loop off a closed descriptor.
    stop();
    if (listener_ >= 0) ::close(listener_);
}

void LoopbackListener::start(std::function<void(int fd)> serve) {
    if (listener_ < 0) return;
    serve_ = std::move(serve);
    acceptor_ = std::thread([this] {
        while (!stopping_) {
            // A false result here means stopping_ was set, which ends the loop at the next check.
            if (!waitReadable(listener_, -1)) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            ++accepted_;
            connections_.emplace_back([this, fd] { serve_(fd); });
        }
    });
}

void LoopbackListener::stop() {
    stopping_ = true;
    // The acceptor is joined first, so no thread can be added to connections_ after the swap
    // below.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    // The threads are joined outside the lock, so a handler calling connectionCount() cannot
    // deadlock against this wait.
    for (std::thread& t : connections)
        t.join();
}

int LoopbackListener::connectionCount() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

bool LoopbackListener::waitReadable(int fd, int timeoutMs) const {
    // Short slices, so a stopping listener is never kept waiting long.
    int waited = 0;
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        // With a timeoutMs of 120 the slices are 50, 50 and 20, after which slice is 0 and the
        // wait fails. A timeoutMs of 0 fails at once.
        const int slice = timeoutMs < 0 ? 50 : std::min(50, timeoutMs - waited);
        if (slice <= 0) return false;
        const int r = ::poll(&p, 1, slice);
        if (r > 0) return true;
        if (r < 0) return false;
        waited += slice;
    }
    return false;
}

void LoopbackListener::sendAll(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. Any error or
        // zero return gives up silently, with the rest left unsent.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += n;
    }
}
