/*
 * Tests JsonRecord, a base that each model takes with itself as the template argument. A model
 * lists, in keyMap, pairs of a JSON key and a pointer to one of its optional QString members.
 * fromJson fills each mapped member with a text form of the key's value, and listFromJson makes
 * one model per object in an array. PointModel maps keys onto members with other names, while
 * RowModel uses JSON_FIELD with members named as the keys. The checks cover strings, numbers,
 * booleans, nested objects, null and absent keys, and the number forms given by textForm.
 */
#include "JsonRecord.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

class PointModel : public JsonRecord<PointModel> {
public:
    // A member stays nullopt when its key is absent or null, as the second parse in the first test
    // shows.
    std::optional<QString> pointId, name, phone, focused, distance, extra;
    static QList<JsonField<PointModel>> keyMap() {
        return {{"Id", &PointModel::pointId},      {"Name", &PointModel::name},
                {"Phone", &PointModel::phone},     {"IsFocus", &PointModel::focused},
                {"Distance", &PointModel::distance}, {"Extra", &PointModel::extra}};
    }
};

// Fields named as the answer names its keys.
class RowModel : public JsonRecord<RowModel> {
public:
    std::optional<QString> BillCode, State;
    static QList<JsonField<RowModel>> keyMap() { return {JSON_FIELD(RowModel, BillCode), JSON_FIELD(RowModel, State)}; }
};

// The parsed object is returned as a QJsonValue; text that fails to parse gives an empty object.
QJsonValue parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

TEST(JsonRecord, MapsKeysToOptionalTexts) {
    // The "Other" key has no mapping and is ignored. Numbers, booleans and the nested object below
    // are all turned into text.
    const PointModel p = PointModel::fromJson(parse(
        R"({"Id":1024,"Name":"汐垣 总部","Phone":"","IsFocus":true,"Distance":12.5,"Extra":{"a":[1,null]},"Other":"x"})"));
    EXPECT_EQ(p.pointId, "1024");
    EXPECT_EQ(p.name, "汐垣 总部");
    EXPECT_EQ(p.phone, ""); // an empty text is a text, not an absence
    EXPECT_EQ(p.focused, "1");
    EXPECT_EQ(p.distance, "12.5");
    // A nested object becomes its compact JSON text, with null kept inside it.
    EXPECT_EQ(p.extra, R"({"a":[1,null]})");

    const PointModel q = PointModel::fromJson(parse(R"({"Id":null,"IsFocus":false})"));
    EXPECT_EQ(q.pointId, std::nullopt);
    EXPECT_EQ(q.name, std::nullopt);
    EXPECT_EQ(q.focused, "0");
}

TEST(JsonRecord, TextFormsOfNumbers) {
    // Worked forms: 3.0 gives "3", 1e3 gives "1000", an integer above 2^53 keeps every digit, and
    // 1.5e300 keeps exponent form as "1.5e+300".
    const struct {
        const char* json;
        const char* text;
    } cases[] = {{"0", "0"},     {"-7", "-7"},       {"3.0", "3"},           {"0.1", "0.1"},
                 {"1e3", "1000"}, {"9007199254740993", "9007199254740993"}, {"1.5e300", "1.5e+300"}};
    for (const auto& c : cases) {
        // Each number is parsed inside an array, because QJsonDocument reads only a top-level
        // array or object.
        const QJsonValue v = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array().first();
        EXPECT_EQ(JsonRecordBase::textForm(v), QString(c.text)) << c.json;
    }
}

TEST(JsonRecord, MapsByFieldNameAndReadsLists) {
    const QJsonValue list = QJsonDocument::fromJson(
                                R"([{"BillCode":"TV100","State":"已签收"},"stray",null,{"BillCode":7}])")
                                .array();
    // The string and the null entries are not objects and are skipped, so four entries give two
    // rows; the number 7 becomes "7" and the missing State stays nullopt.
    const QList<RowModel> rows = RowModel::listFromJson(list);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].BillCode, "TV100");
    EXPECT_EQ(rows[0].State, "已签收");
    EXPECT_EQ(rows[1].BillCode, "7");
    EXPECT_EQ(rows[1].State, std::nullopt);

    // Input that is not an array, including an undefined value, gives an empty list, and fromJson
    // on null leaves every field nullopt.
    EXPECT_TRUE(RowModel::listFromJson(QJsonValue("not a list")).isEmpty());
    EXPECT_TRUE(RowModel::listFromJson(QJsonValue(QJsonValue::Undefined)).isEmpty());
    const RowModel empty = RowModel::fromJson(QJsonValue(QJsonValue::Null));
    EXPECT_EQ(empty.BillCode, std::nullopt);
}

} // namespace
