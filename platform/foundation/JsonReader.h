#pragma once
#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// Reads a JSON answer the way the phone platform's reader did: the body is first read as
// text in its declared character set (UTF-8 when none is given), then decoded with no
// options, so numbers stay numbers and nulls stay null values. The top level must be an
// object or an array. An empty body, or one that is a single space, is "no value": an
// undefined QJsonValue, for which every key reads as absent.
class JsonReader {
public:
    // The decoded value, or nullopt with `error` set.
    static std::optional<QJsonValue> read(const QByteArray& body, const QString& charset, QString* error = nullptr);
    // The body as text in `charset`; nullopt when the charset is unknown or the bytes are not
    // valid text in it.
    static std::optional<QString> text(const QByteArray& body, const QString& charset, QString* error = nullptr);
};
