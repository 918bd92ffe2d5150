/*
 * Tests AddressModel::listFromJson, fed the "data" value of a parsed JSON object. It checks how
 * every key of a list entry maps to a field, that a numeric id and a boolean default become text,
 * that null or missing keys stay empty, that non-object items are skipped, and that anything other
 * than an array gives no entries.
 */
#include "AddressModel.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QJsonValue parse(const char* json) {
    // A missing "data" key gives an undefined value, which the last check feeds in.
    return QJsonDocument::fromJson(json).object().value("data");
}

TEST(AddressModel, ReadsEveryKeyOfAListEntry) {
    const QList<AddressModel> list = AddressModel::listFromJson(parse(R"({"data":[
        {"address":"滨江路 12 号","cname":"杭州市","coname":"西湖区","isDefault":true,"id":501,
         "mobile":"13800138000","name":"林汐","pname":"浙江省","city":"330100","province":"330000",
         "county":"330106"}]})"));
    ASSERT_EQ(list.size(), 1);
    const AddressModel& a = list.first();
    EXPECT_EQ(a.address, "滨江路 12 号");
    EXPECT_EQ(a.cityName, "杭州市");
    EXPECT_EQ(a.countryName, "西湖区");
    // A true isDefault becomes the text "1".
    EXPECT_EQ(a.defaultAddress, "1");
    EXPECT_EQ(a.addressId, "501"); // numeric ids arrive as their decimal text
    EXPECT_EQ(a.mobile, "13800138000");
    EXPECT_EQ(a.name, "林汐");
    EXPECT_EQ(a.provinceName, "浙江省");
    EXPECT_EQ(a.city, "330100");
    EXPECT_EQ(a.province, "330000");
    EXPECT_EQ(a.county, "330106");
}

TEST(AddressModel, MissingOrNullKeysLeaveFieldsEmptyAndStrayEntriesAreSkipped) {
    // Of the four items, the text and the null are skipped, while both objects are kept, even the
    // empty one, which gives two entries.
    const QList<AddressModel> list =
        AddressModel::listFromJson(parse(R"({"data":[{"id":"7","coname":null}, "stray", null, {}]})"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].addressId, "7");
    // A null coname leaves countryName empty, the same as a key that is absent.
    EXPECT_EQ(list[0].countryName, std::nullopt);
    EXPECT_EQ(list[0].county, std::nullopt);
    EXPECT_EQ(list[1].addressId, std::nullopt);

    // "data" that is not a list gives no entries
    EXPECT_TRUE(AddressModel::listFromJson(parse(R"({"data":{"id":"7"}})")).isEmpty());
    // Key lookup is case-sensitive, so "Data" leaves "data" undefined and the list empty.
    EXPECT_TRUE(AddressModel::listFromJson(parse(R"({"Data":[]})")).isEmpty());
}

} // namespace
