/*
 * Reads the main service's loosely typed envelope fields. boolValue and integerValue turn a JSON
 * value of any type into a flag or an integer, and each named accessor fetches one top-level key
 * through value before converting it. An answer that is not an object gives Undefined from value,
 * which reads as false, 0 or the empty text.
 */
#include "Envelope.h"

#include "JsonRecord.h"

#include <cmath>
#include <limits>

namespace {
// Skips leading blanks and an optional sign; returns the position of what follows.
qsizetype skipBlanksAndSign(const QString& text, bool* negative) {
    // Returns the index where reading goes on. `negative` is set only when a '-' was consumed, so
    // " -12" sets it and "+12" does not.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    *negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        *negative = text[i] == QLatin1Char('-');
        ++i;
    }
    return i;
}

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
} // namespace

bool Envelope::boolValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        const QString text = value.toString();
        bool negative = false;
        qsizetype i = skipBlanksAndSign(text, &negative);
        while (i < text.size() && text[i] == QLatin1Char('0')) ++i;
        if (i >= text.size()) return false;
        const QChar c = text[i];
        return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t') ||
               (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    }
    default:
        return false;
    }
}

qint64 Envelope::integerValue(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? 1 : 0;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return 0;
        // Doubles past the qint64 range saturate rather than convert. The cut at 9.2e18 lies just
        // under the real limit of about 9.223e18, so values between the two also saturate.
        if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
        // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(d);
    }
    case QJsonValue::String: {
        const QString text = value.toString();
        bool negative = false;
        qsizetype i = skipBlanksAndSign(text, &negative);
        qint64 result = 0;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            const int digit = text[i].unicode() - '0';
            // Checks before multiplying. With result 922337203685477580, digit 8 exceeds
            // (max-8)/10 = 922337203685477579 and saturates, while digit 7 lands exactly on max.
            if (result > (std::numeric_limits<qint64>::max() - digit) / 10)
                return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
            result = result * 10 + digit;
        }
        // Reading stops at the first non-digit: " 42abc" gives 42 and "abc" gives 0.
        return negative ? -result : result;
    }
    default:
        return 0;
    }
}

QJsonValue Envelope::value(const QJsonValue& answer, const QString& key) {
    // An answer that is not an object reads the same as one where the key is absent.
    if (!answer.isObject()) return QJsonValue(QJsonValue::Undefined);
    return answer.toObject().value(key);
}

bool Envelope::isSuccess(const QJsonValue& answer) { return boolValue(value(answer, QStringLiteral("IsSuccess"))); }

qint64 Envelope::code(const QJsonValue& answer) { return integerValue(value(answer, QStringLiteral("Code"))); }

QString Envelope::text(const QJsonValue& answer, const QString& key) {
    // textForm gives no text for an absent or null value, and that becomes the empty text.
    return JsonRecordBase::textForm(value(answer, key)).value_or(QString());
}

QString Envelope::msg(const QJsonValue& answer) { return text(answer, QStringLiteral("Msg")); }

QJsonValue Envelope::data(const QJsonValue& answer) { return value(answer, QStringLiteral("Data")); }

QJsonObject Envelope::dataObject(const QJsonValue& answer) { return data(answer).toObject(); }

// Lower-case "data" is a separate key from "Data"; list operations carry their records under it.
QJsonValue Envelope::list(const QJsonValue& answer) { return value(answer, QStringLiteral("data")); }

QJsonArray Envelope::listArray(const QJsonValue& answer) { return list(answer).toArray(); }
