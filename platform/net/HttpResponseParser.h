#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads one HTTP/1.x answer from the bytes of a connection as they arrive: the status
// line, the head, then a body framed by "Content-Length", by chunks, or by the end of the
// connection. Informational answers (1xx) before the real one are skipped.
//
// It keeps a peer from making it hold more than it must: the head is bounded in size and
// in number of fields, and the body (as it comes over the wire, before any content
// coding is undone) in size. Work per byte is constant, so feeding it a pathological
// answer in small pieces costs no more than a plain one.
class HttpResponseParser {
public:
    enum class State {
        Reading,   // more bytes are needed
        Complete,  // the answer is whole; bytes after it are ignored
        Malformed, // not an HTTP answer we can read (reason() says why)
        TooLarge,  // the body passed the bound
        Cut,       // the connection ended before the answer was whole (or before any answer)
    };

    static constexpr qsizetype maximumHeadSize = 64 * 1024;
    static constexpr int maximumFieldCount = 200;
    // A line of the chunked framing (size line, trailer field, without its line end) is
    // never this long in a real answer.
    static constexpr qsizetype maximumFramingLine = 8 * 1024;

    explicit HttpResponseParser(qint64 maximumBodySize) : maximumBodySize_(maximumBodySize) {}

    // Takes the next bytes of the connection.
    State feed(const QByteArray& bytes);
    // The connection has ended: an answer delimited by the end is complete now; one still
    // short of its promised length, or with no head yet, is not (reason() says which).
    State finish();

    State state() const { return state_; }
    QString reason() const { return reason_; }
    // Whether any byte of an answer arrived (the peer spoke before the connection ended).
    bool anythingReceived() const { return received_; }

    int statusCode() const { return status_; }
    QByteArray reasonPhrase() const { return phrase_; }
    // The head's fields in the order sent, names as sent.
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return headers_; }
    // The last value of a field (names compared without case); empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body as it crossed the wire, content coding still applied, chunks joined.
    QByteArray& body() { return body_; }

private:
    enum class Phase {
        StatusLine,
        Fields,
        FixedBody,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        Trailers,
        UntilClose,
        Done
    };

    State fail(State state, const QString& why);
    bool takeLine(QByteArray* line);
    State statusLine(const QByteArray& line);
    State field(const QByteArray& line);
    State headEnded();
    State appendBody(const char* data, qsizetype size);
    void compact();

    qint64 maximumBodySize_;
    State state_ = State::Reading;
    Phase phase_ = Phase::StatusLine;
    QString reason_;
    bool received_ = false;

    QByteArray buffer_;
    qsizetype position_ = 0;
    qsizetype scanned_ = 0; // bytes from position_ on already searched for a line end
    qsizetype headBytes_ = 0;

    int status_ = 0;
    QByteArray phrase_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    qint64 remaining_ = 0; // of a fixed body or of the current chunk
    QByteArray body_;
};
