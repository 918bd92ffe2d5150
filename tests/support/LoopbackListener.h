#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The listening half of a test server on loopback: a socket bound on the address, and a
// thread that accepts and hands each connection to a handler on a thread of its own. The
// handler owns the connection's descriptor and closes it; whatever it touches must last
// until stop() has returned.
class LoopbackListener {
public:
    // `port` 0 takes any. `reusePort` also sets SO_REUSEPORT, for a server that takes a port
    // of its own again while earlier connections to it linger.
    LoopbackListener(const QString& address, int port, bool reusePort);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Starts accepting; `serve` runs once per connection, each on its own thread.
    void start(std::function<void(int fd)> serve);
    // Stops accepting and waits for every connection's handler to return.
    void stop();

    bool isListening() const { return listener_ >= 0; }
    int port() const { return port_; }
    // Connections accepted so far.
    int connectionCount() const;
    bool stopping() const { return stopping_; }

    // Waits for the socket to be readable; false on time-out (`timeoutMs` < 0: none), on an
    // error, or once the listener stops.
    bool waitReadable(int fd, int timeoutMs) const;
    static void sendAll(int fd, const QByteArray& bytes);

private:
    std::function<void(int)> serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::thread> connections_;
    int accepted_ = 0;
};
