#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

// A bare HTTP/1.1 server on loopback for the faults a well-behaved server library never
// shows: it reads each request whole (head and "Content-Length" body), records it, and
// then acts as scripted: drops the connection without a word (a plain close, or a reset),
// or answers and keeps the connection open until it has lain idle for a while, as real
// servers do with kept-alive connections.
//
//     RawLoopbackServer server(TestEnv::loopbackAddress(), 0,
//     RawLoopbackServer::Behaviour::ResetAfterRequest); Settings::set("main_host", server.hostAndPort());
//     ... post ..., then EXPECT_EQ(server.requestCount(), 1);
class RawLoopbackServer {
public:
    enum class Behaviour {
        CloseAfterRequest, // reads the request, then closes the connection (FIN)
        ResetAfterRequest, // reads the request, then resets the connection (RST)
        AnswerKeepAlive,   // answers 200 with a JSON body and closes after `idleCloseMs` idle
        AnswerAsScripted,  // answers with the bytes of setRawAnswer, as they are, then closes
    };
    // `port` 0 takes any.
    RawLoopbackServer(const QString& address, int port, Behaviour behaviour, int idleCloseMs = 1000);
    ~RawLoopbackServer();
    RawLoopbackServer(const RawLoopbackServer&) = delete;
    RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

    bool isListening() const;
    int port() const;
    QString hostAndPort() const;
    // The answer body of AnswerKeepAlive (type "application/json").
    void setAnswerBody(const QByteArray& body);
    // The whole answer of AnswerAsScripted, head and body, as it goes on the wire.
    void setRawAnswer(const QByteArray& wire);

    // The request lines ("POST /Invoke/Login.ashx HTTP/1.1") of every request read, in order.
    QList<QByteArray> requestLines() const;
    int requestCount() const;
    // Connections accepted so far.
    int connectionCount() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
