#pragma once
#include <QByteArray>
#include <QString>

// Why a request did not give its caller an answer. Handed to failure blocks unchanged;
// the caller decides what to show and logs `description()` (or LogFormat::describe).
class HttpError {
public:
    enum class Kind {
        NoConnection,            // no answer at all: refused, reset, closed mid-answer, no route
        TimedOut,                // the request's time-out ran out before the answer was complete
        BadStatus,               // the status was outside 200 to 299
        UnacceptableContentType, // the content type is not one the caller accepts
        CannotDecode,            // the body is not text in its character set, or not JSON
        TooLarge,                // the answer passed the size bound and was dropped
    };

    HttpError() = default;
    // The reason may quote the peer (its status phrase, its content type): its control
    // characters are kept as escapes, so the reason can be shown or logged as it is.
    HttpError(Kind kind, QString url, const QString& reason, int statusCode = 0);

    Kind kind() const { return kind_; }
    // The address asked for.
    QString url() const { return url_; }
    // The HTTP status when an answer head arrived, else 0.
    int statusCode() const { return statusCode_; }
    // What went wrong, without the address; no control character from the network.
    QString reason() const { return reason_; }
    // The body of an answer refused for its status (a peer may explain itself there).
    QByteArray body() const { return body_; }
    void setBody(QByteArray body) { body_ = std::move(body); }
    // One line for the console log: reason, status and address, no control character in it.
    QString description() const;

private:
    Kind kind_ = Kind::NoConnection;
    QString url_;
    QString reason_;
    int statusCode_ = 0;
    QByteArray body_;
};
