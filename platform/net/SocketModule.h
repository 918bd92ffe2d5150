#pragma once
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QtPlugin>
#include <functional>
#include <optional>

class QIODevice;
class QObject;

// What the socket module (libtorvask_socket.so, Qt Network) offers the HTTP client: one
// TCP connection, plain or TLS, seen as a QIODevice. Only this header is shared between the
// two, so the app maps none of Qt Network's libraries before its first request.
//
// Everything here runs on the thread of the connection's parent (the main thread).
class SocketModule {
public:
    // What happens on a connection. Each runs from the connection's own signal.
    struct Events {
        std::function<void()> ready;        // connected (TLS: encrypted): the request may go
        std::function<void()> disconnected; // the connection is closed
        // A failure; `peerClosed` when the peer closed (or reset) the connection, which may
        // be the end of an answer. The connection's errorString() tells what happened.
        std::function<void(bool peerClosed)> failed;
    };
    struct Connection {
        QIODevice* device = nullptr; // a child of the given parent; readyRead, write, readAll
        // The signal connections carrying `events`; cutting them all silences the connection.
        QList<QMetaObject::Connection> connections;
    };

    // An HTTP proxy that the connection goes through by a CONNECT tunnel.
    struct Tunnel {
        QString host;
        quint16 port = 0;
        QString user; // credentials, given when the proxy asks for them
        QString password;
    };

    virtual ~SocketModule() = default;
    virtual bool supportsTls() const = 0;
    // A new connection, not connected yet, its events already wired, so that a failure
    // reported from inside connectTo reaches them.
    virtual Connection create(bool tls, QObject* parent, Events events) = 0;
    // Connects to host:port, through the tunnel when one is given (else straight, whatever
    // the application's proxy), starting TLS once connected when the connection was made so.
    virtual void connectTo(QIODevice* device, const QString& host, quint16 port,
                           const std::optional<Tunnel>& tunnel) = 0;
    // Drops the connection at once and deletes it later, from the event loop.
    virtual void abort(QIODevice* device) = 0;
};

#define TorvaskSocketModule_iid "com.torvask.SocketModule/2"
Q_DECLARE_INTERFACE(SocketModule, TorvaskSocketModule_iid)
