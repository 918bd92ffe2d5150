/*
 * Masks secret values in JSON answers and text dictionaries, then turns them into compact log
 * text. masked walks objects and arrays recursively, and every describe overload except the error
 * one goes through the JSON overload, which masks first and serializes afterwards.
 */
#include "LogFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A key matches if its lower-cased form contains one of the words anywhere, so "newPwd" and
// "accessToken" count, but so does any longer key that merely includes them.
bool LogFormat::isSecretKey(const QString& key) {
    const QString k = key.toLower();
    return k.contains(QLatin1String("token")) || k.contains(QLatin1String("pwd")) ||
           k.contains(QLatin1String("password"));
}

QJsonValue LogFormat::masked(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = isSecretKey(it.key()) && !it.value().isNull() ? QJsonValue(QLatin1String(mask))
                                                                       : masked(it.value());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array;
        for (const QJsonValue& entry : value.toArray()) array.append(masked(entry));
        return array;
    }
    return value;
}

QString LogFormat::describe(const QJsonValue& answer) {
    const QJsonValue value = masked(answer);
    if (value.isObject()) return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray()) return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    // Only undefined prints "(null)"; a JSON null falls through to the scalar path and prints as
    // null.
    if (value.isUndefined()) return QStringLiteral("(null)");
    // A lone scalar: wrap it so it prints with JSON's quoting, then unwrap.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

QString LogFormat::describe(const HttpError& error) { return error.description(); }

QString LogFormat::describe(const QMap<QString, QString>& dictionary) {
    QJsonObject object;
    // Every value here is a text, never null, so every secret key ends up masked.
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) object.insert(it.key(), it.value());
    return describe(QJsonValue(object));
}
