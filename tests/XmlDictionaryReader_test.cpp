/*
 * Checks how XmlDictionaryReader turns XML bytes or text into nested QVariantMaps: each element
 * becomes a key in its parent's map, repeated siblings become a QVariantList in document order,
 * trimmed text sits under the key "text", and attributes, comments and processing instructions are
 * dropped. Further tests cover decoding by declaration or byte-order mark, inputs that must give
 * an empty map together with a non-empty error, the bounds maximumDepth and maximumAttributes, and
 * a very large document. The helpers read, at and text only shorten lookups; at gives an empty map
 * for a missing key, so a wrong path fails an EXPECT instead of crashing.
 */
#include "XmlDictionaryReader.h"

#include <QStringEncoder>

#include <QVariantList>
#include <gtest/gtest.h>

namespace {
QVariantMap read(const QByteArray& xml, QString* error = nullptr) {
    return XmlDictionaryReader::dictionaryForXMLData(xml, error);
}
QVariantMap at(const QVariantMap& map, const QString& key) {
    return map.value(key).toMap();
}
QString text(const QVariantMap& map) {
    return map.value("text").toString();
}
} // namespace

TEST(XmlDictionaryReader, ElementsNestRepeatsBecomeListsAndTextIsTrimmed) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- the service's answer -->
<QueryResponse version="2">
  <Orders>
    <Order id="7">
      <Steps>
        <Step><AcceptTime> 2026-12-01 08:00:00 </AcceptTime><Remark>已揽收</Remark></Step>
        <Step><Remark><![CDATA[派送中 <北区>]]></Remark></Step>
        <Step><Remark>签收 &amp; 完成</Remark><Status/></Step>
      </Steps>
      <Note>one</Note>
    </Order>
  </Orders>
  <?processing instruction?>
</QueryResponse>)";
    // The error starts non-empty, so the next check proves a successful read clears it.
    QString error = "stale";
    const QVariantMap root = read(xml, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // The root map holds the single root element under its own name.
    ASSERT_EQ(root.keys(), QStringList{"QueryResponse"});

    const QVariantMap response = at(root, "QueryResponse");
    EXPECT_EQ(response.keys(), QStringList{"Orders"}) << "attributes, comments and instructions are not kept";
    const QVariantMap order = at(at(response, "Orders"), "Order");
    // QVariantMap keys come back sorted, so Note precedes Steps although Steps comes first in the
    // document.
    EXPECT_EQ(order.keys(), (QStringList{"Note", "Steps"})) << "a single child is a map, not a list";
    EXPECT_EQ(text(at(order, "Note")), "one");

    // The three Step siblings share one key, whose value is a list in document order.
    const QVariant step = at(order, "Steps").value("Step");
    ASSERT_EQ(step.typeId(), QMetaType::QVariantList);
    const QVariantList steps = step.toList();
    ASSERT_EQ(steps.size(), 3);
    EXPECT_EQ(text(at(steps[0].toMap(), "AcceptTime")), "2026-12-01 08:00:00");
    EXPECT_EQ(text(at(steps[0].toMap(), "Remark")), "已揽收");
    // CDATA content is kept as written, angle brackets included, while the entity below is decoded
    // to a plain ampersand.
    EXPECT_EQ(text(at(steps[1].toMap(), "Remark")), "派送中 <北区>");
    EXPECT_EQ(text(at(steps[2].toMap(), "Remark")), "签收 & 完成");
    EXPECT_TRUE(steps[2].toMap().contains("Status"));
    // The empty Status element is still present, as an empty map.
    EXPECT_TRUE(at(steps[2].toMap(), "Status").isEmpty()) << "an element without text has no \"text\"";
    EXPECT_FALSE(at(order, "Steps").contains("text")) << "indentation between children is no text";
}

TEST(XmlDictionaryReader, DecodesAsTheDeclarationSays) {
    const QString chinese = QStringLiteral("中文");
    QStringEncoder toGbk("GBK");
    ASSERT_TRUE(toGbk.isValid());
    const QByteArray gbk = toGbk.encode(chinese);
    // UTF-16 little-endian built by hand: the mark FF FE, then each character's low byte followed
    // by its high byte.
    QByteArray utf16("\xff\xfe", 2);
    for (QChar c : QStringLiteral("<a>中文</a>"))
        utf16.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    const struct {
        const char* name;
        QByteArray xml;
        QString expected;
    } cases[] = {
        {"UTF-8 by default", "<a>" + chinese.toUtf8() + "</a>", chinese},
        {"GBK declared", "<?xml version=\"1.0\" encoding=\"GBK\"?><a>" + gbk + "</a>", chinese},
        {"Latin-1 declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>",
         QStringLiteral("café")},
        {"UTF-16 by its mark", utf16, chinese},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(text(at(read(c.xml, &error), "a")), c.expected) << c.name << ": " << error.toStdString();
    }
}

TEST(XmlDictionaryReader, UnreadableDocumentsGiveNothingAndAReason) {
    QByteArray tooDeep;
    // maximumDepth + 1 nested opening tags, one level past the bound.
    for (int i = 0; i < XmlDictionaryReader::maximumDepth + 1; ++i)
        tooDeep += "<d>";
    // Each entity repeats the one before ten times, starting from 32 characters: v would expand to
    // 320,000 characters and the three uses in a to 960,000, and the reader has to refuse it.
    const QByteArray laughs = R"(<!DOCTYPE a [<!ENTITY x "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx">
<!ENTITY y "&x;&x;&x;&x;&x;&x;&x;&x;&x;&x;"><!ENTITY z "&y;&y;&y;&y;&y;&y;&y;&y;&y;&y;">
<!ENTITY w "&z;&z;&z;&z;&z;&z;&z;&z;&z;&z;"><!ENTITY v "&w;&w;&w;&w;&w;&w;&w;&w;&w;&w;">]><a>&v;&v;&v;</a>)";
    const struct {
        const char* name;
        QByteArray xml;
    } cases[] = {
        {"empty", ""},
        {"plain text", "no tracking record"},
        {"JSON", R"({"QueryResponse": {}})"},
        {"unclosed", "<QueryResponse><Orders>"},
        {"crossed", "<a><b></a></b>"},
        {"two roots", "<a/><b/>"},
        {"bad UTF-8 without a declaration", "<a>\xd6\xd0\xce\xc4</a>"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-unheard-of\"?><a>x</a>"},
        {"entity bomb", laughs},
        {"nesting past the bound", tooDeep},
    };
    // Every case must give both an empty map and a non-empty error.
    for (const auto& c : cases) {
        QString error;
        EXPECT_TRUE(read(c.xml, &error).isEmpty()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }

    // Nesting up to the bound is fine.
    QByteArray deepest;
    for (int i = 0; i < XmlDictionaryReader::maximumDepth; ++i)
        deepest += "<d>";
    for (int i = 0; i < XmlDictionaryReader::maximumDepth; ++i)
        deepest += "</d>";
    // Exactly maximumDepth levels, opened and closed, still read, so the bound itself is allowed.
    EXPECT_FALSE(read(deepest).isEmpty());
}

TEST(XmlDictionaryReader, ReadsHugeDocumentsWhole) {
    // 100,000 Step elements plus one 8 MiB text; the checks on the first and last remark and on
    // the text's full length show nothing is cut off.
    constexpr int count = 100000;
    QByteArray xml = "<Steps>\n";
    for (int i = 0; i < count; ++i)
        xml += "  <Step><Remark>" + QByteArray::number(i) + "</Remark></Step>\n";
    xml += "  <Long>" + QByteArray(8 * 1024 * 1024, 'x') + "</Long>\n</Steps>";

    const QVariantMap steps = at(read(xml), "Steps");
    const QVariantList list = steps.value("Step").toList();
    ASSERT_EQ(list.size(), count);
    EXPECT_EQ(text(at(list.first().toMap(), "Remark")), "0");
    EXPECT_EQ(text(at(list.last().toMap(), "Remark")), QString::number(count - 1));
    EXPECT_EQ(text(at(steps, "Long")).size(), 8 * 1024 * 1024);
}

TEST(XmlDictionaryReader, ReadsFromText) {
    // The QString entry point trims text the same way, here " 中 " to "中".
    EXPECT_EQ(text(at(XmlDictionaryReader::dictionaryForXMLString(QStringLiteral("<a> 中 </a>")), "a")),
              "中");
    QString error;
    // An unclosed element read from text also gives an empty map and a reason.
    EXPECT_TRUE(XmlDictionaryReader::dictionaryForXMLString(QStringLiteral("<a>"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(XmlDictionaryReader, RefusesAnElementWithMoreAttributesThanTheBound) {
    // Each attribute's value holds '=' and '>', and the prelude holds a comment with a=1 b=2, so
    // only real attributes of e may count towards the bound.
    const auto withAttributes = [](int count, const QByteArray& noise = {}) {
        QByteArray xml = "<?xml version=\"1.0\"?><!-- a=1 b=2 --><r>" + noise + "<e";
        for (int i = 0; i < count; ++i)
            xml += " a" + QByteArray::number(i) + "='x=y>'";
        return xml + "/></r>";
    };
    // Exactly maximumAttributes is accepted; one more is refused with an error that mentions
    // attributes.
    const int bound = XmlDictionaryReader::maximumAttributes;
    QString error;
    EXPECT_FALSE(XmlDictionaryReader::dictionaryForXMLData(withAttributes(bound), &error).isEmpty())
        << error.toStdString();
    // Equals signs in text, comments and CDATA are no attributes.
    const QByteArray noise = "<![CDATA[" + QByteArray(1000, '=') + "]]>" + QByteArray(1000, '=');
    EXPECT_FALSE(XmlDictionaryReader::dictionaryForXMLData(withAttributes(bound, noise), &error).isEmpty())
        << error.toStdString();
    EXPECT_TRUE(XmlDictionaryReader::dictionaryForXMLData(withAttributes(bound + 1), &error).isEmpty());
    EXPECT_TRUE(error.contains("attributes")) << error.toStdString();
    // 200,000 attributes through the text entry point are refused as well.
    EXPECT_TRUE(XmlDictionaryReader::dictionaryForXMLString(QString::fromUtf8(withAttributes(200000)), &error)
                    .isEmpty());
}
