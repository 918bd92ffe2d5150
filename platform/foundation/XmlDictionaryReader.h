#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantMap>

// Turns an XML document into nested dictionaries, the way the phone apps' XML readers do:
//
//     <Steps><Step><Remark> a </Remark></Step><Step>…</Step></Steps>
//  -> {"Steps": {"Step": [{"Remark": {"text": "a"}}, {…}]}}
//
// - every element is a QVariantMap stored under its name in its parent's map;
// - an element name that repeats within one parent becomes a QVariantList of those maps,
//   in document order; a name that occurs once stays a single map (callers that expect a
//   list must accept a map as a list of one);
// - an element's text (character data and CDATA directly inside it, entities resolved)
//   is trimmed and stored under "text", only when something is left;
// - attributes, comments, processing instructions and the DTD are not kept.
//
// The bytes are decoded as the XML declaration says (UTF-8 when it says nothing, UTF-16
// when a byte-order mark says so); bytes that are not valid in that encoding, or an
// encoding the platform does not know, make the document unreadable. A document that is
// not well-formed gives an empty map and the reason. Work and memory grow linearly with
// the size of the document; nesting deeper than `maximumDepth` is refused, so neither
// reading nor freeing the result can exhaust the stack, and an element with more than
// `maximumAttributes` attributes is refused before it is read (checking attributes for
// duplicates takes time growing with the square of their number).
class XmlDictionaryReader {
public:
    static constexpr int maximumDepth = 256;
    static constexpr int maximumAttributes = 256;
    static constexpr const char* textNodeKey = "text";

    // The document's root element as {rootName: {...}}; an empty map, with `error` set,
    // when the document cannot be read.
    static QVariantMap dictionaryForXMLData(const QByteArray& data, QString* error = nullptr);
    static QVariantMap dictionaryForXMLString(const QString& string, QString* error = nullptr);

private:
    static QVariantMap tooManyAttributes(QString* error);
};
