#include "HttpResponseParser.h"

#include <algorithm>
#include <optional>

namespace {

bool isToken(const QByteArray& name) {
    if (name.isEmpty()) return false;
    for (const char c : name)
        if (c <= 32 || c >= 127 || QByteArrayView("()<>@,;:\\\"/[]?={}").contains(c)) return false;
    return true;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A chunk-size line: hex digits, then only blanks and an extension (";..."), which is not
// read. Anything else before the extension is refused rather than skipped, so the size we
// read is the size every other reader of the line reads.
std::optional<qint64> chunkSize(const QByteArray& line) {
    qsizetype digits = 0;
    while (digits < line.size() && hexValue(line.at(digits)) >= 0)
        ++digits;
    qsizetype rest = digits;
    while (rest < line.size() && (line.at(rest) == ' ' || line.at(rest) == '\t'))
        ++rest;
    if (digits == 0 || (rest < line.size() && line.at(rest) != ';')) return std::nullopt;
    // Leading zeros say nothing of the size: only the digits after them are bounded, to what
    // fits a qint64 with room to spare.
    qsizetype first = 0;
    while (first < digits - 1 && line.at(first) == '0')
        ++first;
    if (digits - first > 15) return std::nullopt;
    qint64 size = 0;
    for (qsizetype i = first; i < digits; ++i)
        size = size * 16 + hexValue(line.at(i));
    return size;
}

} // namespace

QByteArray HttpResponseParser::header(const QByteArray& name) const {
    for (auto it = headers_.crbegin(); it != headers_.crend(); ++it)
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) return it->second;
    return QByteArray();
}

HttpResponseParser::State HttpResponseParser::fail(State state, const QString& why) {
    state_ = state;
    reason_ = why;
    phase_ = Phase::Done;
    buffer_.clear();
    position_ = 0;
    scanned_ = 0;
    return state_;
}

// Takes the next whole line (without its "\r\n" or "\n"); false when it has not all arrived.
bool HttpResponseParser::takeLine(QByteArray* line) {
    // Bytes already searched are not searched again: a head trickling in byte by byte costs
    // no more than one that comes at once.
    const qsizetype end = buffer_.indexOf('\n', position_ + scanned_);
    if (end < 0) {
        scanned_ = buffer_.size() - position_;
        return false;
    }
    scanned_ = 0;
    qsizetype stop = end;
    if (stop > position_ && buffer_.at(stop - 1) == '\r') --stop;
    *line = buffer_.mid(position_, stop - position_);
    position_ = end + 1;
    return true;
}

void HttpResponseParser::compact() {
    if (position_ == 0) return;
    if (position_ >= buffer_.size()) {
        buffer_.clear();
    } else {
        buffer_.remove(0, position_);
    }
    position_ = 0;
}

HttpResponseParser::State HttpResponseParser::appendBody(const char* data, qsizetype size) {
    if (body_.size() + size > maximumBodySize_)
        return fail(State::TooLarge,
                    QStringLiteral("the answer is larger than %1 bytes").arg(maximumBodySize_));
    body_.append(data, size);
    return state_;
}

HttpResponseParser::State HttpResponseParser::statusLine(const QByteArray& line) {
    // "HTTP/1.1 200 OK"; the phrase may be empty or missing.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
        return fail(State::Malformed, QStringLiteral("not an HTTP answer"));
    const QByteArray code = line.mid(9, 3);
    if (!std::all_of(code.cbegin(), code.cend(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > 12 && line.at(12) != ' '))
        return fail(State::Malformed, QStringLiteral("malformed status line"));
    status_ = code.toInt();
    if (status_ < 100) return fail(State::Malformed, QStringLiteral("malformed status line"));
    phrase_ = line.mid(13).trimmed();
    headers_.clear();
    phase_ = Phase::Fields;
    return state_;
}

HttpResponseParser::State HttpResponseParser::field(const QByteArray& line) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return fail(State::Malformed, QStringLiteral("malformed header field"));
    const QByteArray name = line.left(colon);
    if (!isToken(name)) return fail(State::Malformed, QStringLiteral("malformed header field"));
    if (headers_.size() >= maximumFieldCount)
        return fail(State::Malformed, QStringLiteral("too many header fields"));
    // A control byte in a value (a NUL, a bare carriage return) makes it one thing to a check
    // that reads up to it and another to one that reads it whole; only the tab belongs there.
    const QByteArray value = line.mid(colon + 1);
    if (std::any_of(value.cbegin(), value.cend(),
                    [](char c) { return (uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7f; }))
        return fail(State::Malformed, QStringLiteral("a header field holds a control character"));
    headers_.append({name, value.trimmed()});
    return state_;
}

HttpResponseParser::State HttpResponseParser::headEnded() {
    if (status_ < 200) {
        // An informational answer; the real one follows on the same connection.
        if (status_ == 101) return fail(State::Malformed, QStringLiteral("unexpected protocol switch"));
        phase_ = Phase::StatusLine;
        return state_;
    }
    if (status_ == 204 || status_ == 304) {
        phase_ = Phase::Done;
        return state_ = State::Complete;
    }
    // Transfer-Encoding fields are one list, as if their values were sent in one field
    // joined by commas: "gzip" then "chunked" says what "gzip, chunked" says, and is
    // refused the same way.
    QList<QByteArray> codings;
    for (const auto& [name, value] : std::as_const(headers_))
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) codings << value;
    const QByteArray coding = codings.join(", ").trimmed().toLower();
    if (!coding.isEmpty()) {
        if (coding != "chunked") return fail(State::Malformed, QStringLiteral("unsupported transfer coding"));
        phase_ = Phase::ChunkSize;
        return state_;
    }
    bool seen = false;
    qint64 length = -1;
    for (const auto& [name, value] : headers_) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
        const QByteArray digits = value.trimmed();
        bool ok = !digits.isEmpty() && digits.size() <= 18 &&
                  std::all_of(digits.cbegin(), digits.cend(), [](char c) { return c >= '0' && c <= '9'; });
        const qint64 n = ok ? digits.toLongLong(&ok) : -1;
        if (!ok || (seen && n != length))
            return fail(State::Malformed, QStringLiteral("malformed content length"));
        seen = true;
        length = n;
    }
    if (!seen) {
        phase_ = Phase::UntilClose;
        return state_;
    }
    if (length > maximumBodySize_)
        return fail(State::TooLarge,
                    QStringLiteral("the answer is larger than %1 bytes").arg(maximumBodySize_));
    body_.reserve(qsizetype(length));
    remaining_ = length;
    phase_ = Phase::FixedBody;
    if (remaining_ == 0) {
        phase_ = Phase::Done;
        state_ = State::Complete;
    }
    return state_;
}

HttpResponseParser::State HttpResponseParser::feed(const QByteArray& bytes) {
    if (state_ != State::Reading || bytes.isEmpty()) return state_;
    received_ = true;
    buffer_.append(bytes);

    while (state_ == State::Reading) {
        const qsizetype available = buffer_.size() - position_;
        switch (phase_) {
        case Phase::StatusLine:
        case Phase::Fields: {
            QByteArray line;
            const qsizetype before = position_;
            if (!takeLine(&line)) {
                if (headBytes_ + available > maximumHeadSize)
                    return fail(State::Malformed, QStringLiteral("the answer's head is too large"));
                compact();
                return state_;
            }
            headBytes_ += position_ - before;
            if (headBytes_ > maximumHeadSize)
                return fail(State::Malformed, QStringLiteral("the answer's head is too large"));
            if (phase_ == Phase::StatusLine) {
                statusLine(line);
            } else if (line.isEmpty()) {
                headEnded();
            } else {
                field(line);
            }
            break;
        }
        case Phase::FixedBody:
        case Phase::ChunkData: {
            const qsizetype take = qsizetype(std::min<qint64>(remaining_, available));
            if (take == 0) {
                compact();
                return state_;
            }
            if (appendBody(buffer_.constData() + position_, take) != State::Reading) return state_;
            position_ += take;
            remaining_ -= take;
            if (remaining_ == 0) {
                if (phase_ == Phase::ChunkData) {
                    phase_ = Phase::ChunkDataEnd;
                } else {
                    phase_ = Phase::Done;
                    state_ = State::Complete;
                }
            }
            break;
        }
        case Phase::ChunkSize:
        case Phase::ChunkDataEnd:
        case Phase::Trailers: {
            QByteArray line;
            if (!takeLine(&line)) {
                // A carriage return at the end may be the start of the line's end, which a
                // whole line is not counted with: a line is judged the same however it is cut.
                const qsizetype pending = available - (available > 0 && buffer_.endsWith('\r') ? 1 : 0);
                if (pending > maximumFramingLine)
                    return fail(State::Malformed, QStringLiteral("malformed chunked body"));
                compact();
                return state_;
            }
            if (line.size() > maximumFramingLine)
                return fail(State::Malformed, QStringLiteral("malformed chunked body"));
            if (phase_ == Phase::ChunkDataEnd) {
                if (!line.isEmpty()) return fail(State::Malformed, QStringLiteral("malformed chunked body"));
                phase_ = Phase::ChunkSize;
            } else if (phase_ == Phase::Trailers) {
                if (line.isEmpty()) {
                    phase_ = Phase::Done;
                    state_ = State::Complete;
                } else if ((headBytes_ += line.size()) > maximumHeadSize) {
                    return fail(State::Malformed, QStringLiteral("the answer's trailer is too large"));
                }
            } else {
                const std::optional<qint64> size = chunkSize(line);
                if (!size) return fail(State::Malformed, QStringLiteral("malformed chunk size"));
                if (body_.size() + *size > maximumBodySize_)
                    return fail(State::TooLarge,
                                QStringLiteral("the answer is larger than %1 bytes").arg(maximumBodySize_));
                remaining_ = *size;
                phase_ = *size == 0 ? Phase::Trailers : Phase::ChunkData;
            }
            break;
        }
        case Phase::UntilClose: {
            if (available > 0 && appendBody(buffer_.constData() + position_, available) != State::Reading)
                return state_;
            position_ += available;
            compact();
            return state_;
        }
        case Phase::Done:
            return state_;
        }
    }
    buffer_.clear();
    position_ = 0;
    scanned_ = 0;
    return state_;
}

HttpResponseParser::State HttpResponseParser::finish() {
    if (state_ != State::Reading) return state_;
    if (phase_ == Phase::UntilClose) {
        phase_ = Phase::Done;
        return state_ = State::Complete;
    }
    if (!received_) return fail(State::Cut, QStringLiteral("the connection closed without an answer"));
    return fail(State::Cut, QStringLiteral("the connection closed before the answer was complete"));
}
