// TCP and TLS connections (Qt Network), as a module that the HTTP client loads with its
// first request.
#include "SocketModule.h"

#include <QNetworkProxy>
#include <QObject>
#include <QTcpSocket>
#include <utility>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

// Implements SocketModule with QTcpSocket and QSslSocket and is found by its interface id when the
// module is loaded as a Qt plugin.
class SocketPlugin : public QObject, public SocketModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskSocketModule_iid)
    Q_INTERFACES(SocketModule)
public:
    // Fixed at build time by Qt's ssl feature.
    bool supportsTls() const override {
#if QT_CONFIG(ssl)
        return true;
#else
        return false;
#endif
    }

    Connection create(bool tls, QObject* parent, Events events) override {
        Connection out;
#if QT_CONFIG(ssl)
        QTcpSocket* socket = tls ? new QSslSocket(parent) : new QTcpSocket(parent);
#else
        // Without TLS support, a TLS request yields a Connection with no device and no signal
        // connections.
        if (tls) return out;
        QTcpSocket* socket = new QTcpSocket(parent);
#endif
        out.device = socket;
        // The socket is the context object of each signal connection, so the handlers are cut when
        // the socket is destroyed.
        out.connections << QObject::connect(socket, &QAbstractSocket::disconnected, socket,
                                            std::move(events.disconnected));
        out.connections << QObject::connect(
            socket, &QAbstractSocket::errorOccurred, socket,
            [failed = std::move(events.failed)](QAbstractSocket::SocketError error) {
                // Only RemoteHostClosedError reports peerClosed as true; every other socket error
                // reports false.
                failed(error == QAbstractSocket::RemoteHostClosedError);
            });
#if QT_CONFIG(ssl)
        if (tls) {
            auto* secure = static_cast<QSslSocket*>(socket);
            // With TLS, ready waits for the handshake to finish rather than for the TCP
            // connection, so nothing is written in the clear.
            out.connections << QObject::connect(secure, &QSslSocket::encrypted, secure,
                                                std::move(events.ready));
            return out;
        }
#endif
        out.connections << QObject::connect(socket, &QAbstractSocket::connected, socket,
                                            std::move(events.ready));
        return out;
    }

    void connectTo(QIODevice* device, const QString& host, quint16 port,
                   const std::optional<Tunnel>& tunnel) override {
        if (auto* socket = qobject_cast<QAbstractSocket*>(device)) {
            // The proxy is set on every connect, so NoProxy overrides any application-wide proxy
            // when no tunnel is given.
            socket->setProxy(tunnel ? QNetworkProxy(QNetworkProxy::HttpProxy, tunnel->host, tunnel->port,
                                                    tunnel->user, tunnel->password)
                                    : QNetworkProxy(QNetworkProxy::NoProxy));
        }
#if QT_CONFIG(ssl)
        // QSslSocket is tested first because it is also a QTcpSocket.
        if (auto* secure = qobject_cast<QSslSocket*>(device))
            return secure->connectToHostEncrypted(host, port);
#endif
        if (auto* socket = qobject_cast<QTcpSocket*>(device)) socket->connectToHost(host, port);
    }

    void abort(QIODevice* device) override {
        if (auto* socket = qobject_cast<QAbstractSocket*>(device)) socket->abort();
        // deleteLater keeps the device alive until control returns to the event loop, for example
        // when abort runs inside one of its own signals.
        if (device) device->deleteLater();
    }
};

#include "SocketPlugin.moc"
