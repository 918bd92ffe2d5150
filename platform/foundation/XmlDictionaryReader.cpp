#include "XmlDictionaryReader.h"

#include <QList>
#include <QMap>
#include <QVariantList>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstring>

namespace {

// An element still open while reading. Children are collected per name as lists and only
// turned into the final map or list when the element closes, so each child is converted
// exactly once however many siblings share its name.
struct OpenElement {
    QString name;
    QString text;
    QMap<QString, QVariantList> children;
};

QVariantMap closeElement(OpenElement& element) {
    QVariantMap map;
    for (auto it = element.children.begin(); it != element.children.end(); ++it) {
        if (it->size() == 1)
            map.insert(it.key(), it->constFirst());
        else
            map.insert(it.key(), std::move(*it));
    }
    const QString trimmed = element.text.trimmed();
    if (!trimmed.isEmpty()) map.insert(QString::fromLatin1(XmlDictionaryReader::textNodeKey), trimmed);
    return map;
}

// The most attributes (counted by their "=") any start tag of the document has. A linear
// look at the raw text, skipping comments, CDATA sections, processing instructions and
// declarations, and quoted values, so that a tag with many thousands of attributes is
// refused before the XML reader, whose duplicate check grows with their square, sees it.
template <typename Char> qsizetype mostAttributes(const Char* p, qsizetype n, qsizetype stopAbove) {
    const auto startsWith = [&](qsizetype at, const char* s) {
        for (qsizetype k = 0; s[k]; ++k)
            if (at + k >= n || p[at + k] != Char(s[k])) return false;
        return true;
    };
    const auto skipPast = [&](qsizetype from, const char* end) {
        for (qsizetype i = from; i < n; ++i)
            if (startsWith(i, end)) return i + qsizetype(std::strlen(end));
        return n;
    };
    qsizetype most = 0;
    qsizetype i = 0;
    while (i < n) {
        if (p[i] != Char('<')) {
            ++i;
            continue;
        }
        if (startsWith(i, "<!--")) {
            i = skipPast(i + 4, "-->");
        } else if (startsWith(i, "<![CDATA[")) {
            i = skipPast(i + 9, "]]>");
        } else if (startsWith(i, "<?")) {
            i = skipPast(i + 2, "?>");
        } else if (startsWith(i, "<!") || startsWith(i, "</")) {
            i = skipPast(i + 2, ">");
        } else {
            qsizetype count = 0;
            Char quote = Char(0);
            for (++i; i < n; ++i) {
                const Char c = p[i];
                if (quote != Char(0)) {
                    if (c == quote) quote = Char(0);
                } else if (c == Char('"') || c == Char('\'')) {
                    quote = c;
                } else if (c == Char('=')) {
                    if (++count > stopAbove) return count;
                } else if (c == Char('>')) {
                    break;
                }
            }
            most = std::max(most, count);
        }
    }
    return most;
}

QVariantMap read(QXmlStreamReader& reader, QString* error) {
    QList<OpenElement> open;
    QVariantMap document;
    auto fail = [&](const QString& reason) {
        if (error) *error = reason;
        return QVariantMap();
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (open.size() >= XmlDictionaryReader::maximumDepth)
                return fail(QStringLiteral("elements nested deeper than %1 levels (line %2)")
                                .arg(XmlDictionaryReader::maximumDepth)
                                .arg(reader.lineNumber()));
            open.append(OpenElement{reader.name().toString(), QString(), {}});
            break;
        case QXmlStreamReader::Characters:
            // Leading blanks would be trimmed anyway; skipping them keeps the indentation
            // between thousands of siblings out of their parent's text.
            if (!open.isEmpty() && !(reader.isWhitespace() && open.last().text.isEmpty()))
                open.last().text += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            OpenElement element = open.takeLast();
            QVariantMap map = closeElement(element);
            if (open.isEmpty())
                document.insert(element.name, std::move(map));
            else
                open.last().children[element.name].append(std::move(map));
            break;
        }
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(QStringLiteral("%1 (line %2, column %3)")
                        .arg(reader.errorString())
                        .arg(reader.lineNumber())
                        .arg(reader.columnNumber()));
    if (document.isEmpty()) return fail(QStringLiteral("the document has no root element"));
    if (error) error->clear();
    return document;
}

} // namespace

QVariantMap XmlDictionaryReader::dictionaryForXMLData(const QByteArray& data, QString* error) {
    // In UTF-8 and the single-byte encodings the markup characters are single bytes of
    // their own; UTF-16 text is looked at once decoded.
    if (!data.startsWith("\xFF\xFE") && !data.startsWith("\xFE\xFF") &&
        mostAttributes(data.constData(), data.size(), maximumAttributes) > maximumAttributes)
        return tooManyAttributes(error);
    QXmlStreamReader reader(data);
    return read(reader, error);
}

QVariantMap XmlDictionaryReader::dictionaryForXMLString(const QString& string, QString* error) {
    if (mostAttributes(string.constData(), string.size(), maximumAttributes) > maximumAttributes)
        return tooManyAttributes(error);
    QXmlStreamReader reader(string);
    return read(reader, error);
}

QVariantMap XmlDictionaryReader::tooManyAttributes(QString* error) {
    if (error) *error = QStringLiteral("an element has more than %1 attributes").arg(maximumAttributes);
    return QVariantMap();
}
