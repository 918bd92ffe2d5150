#pragma once
#include <QByteArray>
#include <QMap>
#include <QString>

// The form encoding of a request's parameters, used for POST bodies and GET queries alike.
// Pairs go out in ascending order of their keys (plain code-unit comparison, so capitals
// sort before small letters), whatever order the caller built them in; every byte of the
// UTF-8 text except letters, digits and "-._~" is percent-encoded, the space as "%20".
// Keys additionally keep "[" and "]", so nested names like "a[b]" stay readable.
class FormEncoding {
public:
    static QByteArray encode(const QMap<QString, QString>& parameters);
    static QByteArray escapeKey(const QString& key);
    static QByteArray escapeValue(const QString& value);
    // Appends the encoded parameters to `url` after "?" (or "&" when it already has a query);
    // an empty dictionary leaves the address as it is.
    static QString appendQuery(const QString& url, const QMap<QString, QString>& parameters);
};
