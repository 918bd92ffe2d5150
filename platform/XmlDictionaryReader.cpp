#include "XmlDictionaryReader.h"

#include <QList>
#include <QMap>
#include <QVariantList>
#include <QXmlStreamReader>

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
    QXmlStreamReader reader(data);
    return read(reader, error);
}

QVariantMap XmlDictionaryReader::dictionaryForXMLString(const QString& string, QString* error) {
    QXmlStreamReader reader(string);
    return read(reader, error);
}
