/*
 * Turns an answer body into a JSON value in two steps: text decodes the bytes in the declared
 * character set, then read parses that text and accepts only an object or an array at the top.
 * Each failure returns nullopt and, when a pointer is given, writes a short reason into it.
 */
#include "JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {
void fail(QString* error, const QString& text) {
    if (error) *error = text;
}
} // namespace

std::optional<QString> JsonReader::text(const QByteArray& body, const QString& charset, QString* error) {
    const QString name = charset.trimmed().isEmpty() ? QStringLiteral("UTF-8") : charset.trimmed();
    QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    // An unknown character set name leaves the decoder invalid.
    if (!decoder.isValid()) {
        fail(error, QStringLiteral("unsupported character set \"%1\"").arg(name));
        return std::nullopt;
    }
    QString decoded = decoder.decode(body);
    if (decoder.hasError()) {
        fail(error, QStringLiteral("the answer is not valid %1 text").arg(name));
        return std::nullopt;
    }
    return decoded;
}

std::optional<QJsonValue> JsonReader::read(const QByteArray& body, const QString& charset, QString* error) {
    const std::optional<QString> decoded = text(body, charset, error);
    if (!decoded) return std::nullopt;
    if (decoded->isEmpty() || *decoded == QLatin1String(" ")) return QJsonValue(QJsonValue::Undefined);
    QJsonParseError parseError{};
    // The decoded text is encoded again as UTF-8 because fromJson reads UTF-8 bytes, so a reported
    // offset counts bytes of that text.
    const QJsonDocument document = QJsonDocument::fromJson(decoded->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, QStringLiteral("the answer is not JSON: %1 at offset %2")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
        return std::nullopt;
    }
    if (document.isObject()) return QJsonValue(document.object());
    if (document.isArray()) return QJsonValue(document.array());
    // Any other parsed document ends here with this error.
    fail(error, QStringLiteral("the answer is not a JSON object or array"));
    return std::nullopt;
}
