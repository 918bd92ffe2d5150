/*
 * Builds the form text by escaping each key and value and joining the pairs as key=value with "&",
 * in the map's own key order; appendQuery puts that same text after an address.
 */
#include "FormEncoding.h"

#include <QUrl>

QByteArray FormEncoding::escapeKey(const QString& key) { return QUrl::toPercentEncoding(key, "[]"); }

QByteArray FormEncoding::escapeValue(const QString& value) { return QUrl::toPercentEncoding(value); }

QByteArray FormEncoding::encode(const QMap<QString, QString>& parameters) {
    QByteArray out;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!out.isEmpty()) out += '&';
        out += escapeKey(it.key());
        out += '=';
        out += escapeValue(it.value());
    }
    return out;
}

QString FormEncoding::appendQuery(const QString& url, const QMap<QString, QString>& parameters) {
    if (parameters.isEmpty()) return url;
    // Percent-encoding leaves only ASCII bytes, so reading them as Latin-1 changes nothing.
    return url + (url.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) +
           QString::fromLatin1(encode(parameters));
}
