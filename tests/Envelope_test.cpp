/*
 * Tests how Envelope reads fields from a JSON server answer and how LogFormat writes values for
 * the log. Envelope is expected to be lenient: flags and codes are read from booleans, numbers or
 * text, and wrong types or missing keys fall back to false, 0, "" or undefined. LogFormat is
 * expected to hide secret fields at any depth.
 */
#include "Envelope.h"
#include "LogFormat.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// An array at the top level stays an array. Text that is not JSON yields an empty array, because
// QJsonDocument::array returns one for any non-array document.
QJsonValue answer(const char* json) {
    const QJsonDocument d = QJsonDocument::fromJson(json);
    return d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array());
}

// Any non-zero number, "true" or "001" counts as success; 0, "false", null, an object or a missing
// key do not. Codes are cut to whole numbers (101.9 gives 101), read from leading digits in text
// (" -12abc" gives -12) and clamped to qint64's maximum when too large. An array answer has no
// keys at all.
TEST(Envelope, ReadsIsSuccessAndCodeTheWayScreensDo) {
    const struct {
        const char* json;
        bool isSuccess;
        qint64 code;
    } cases[] = {
        {R"({"IsSuccess":true,"Code":0})", true, 0},
        {R"({"IsSuccess":false,"Code":101})", false, 101},
        {R"({"IsSuccess":0,"Code":"102"})", false, 102},
        {R"({"IsSuccess":2,"Code":" -12abc"})", true, -12},
        {R"({"IsSuccess":"true","Code":101.9})", true, 101},
        {R"({"IsSuccess":"false","Code":"abc"})", false, 0},
        {R"({"IsSuccess":"001","Code":true})", true, 1},
        {R"({"IsSuccess":null,"Code":null})", false, 0},
        {R"({"IsSuccess":{},"Code":[101]})", false, 0},
        {R"({})", false, 0},
        {R"([{"IsSuccess":true,"Code":101}])", false, 0},
        {R"({"IsSuccess":true,"Code":99999999999999999999999})", true, std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Envelope::isSuccess(answer(c.json)), c.isSuccess) << c.json;
        EXPECT_EQ(Envelope::code(answer(c.json)), c.code) << c.json;
    }
    // No value at all (an empty body): every key is absent.
    const QJsonValue none(QJsonValue::Undefined);
    EXPECT_FALSE(Envelope::isSuccess(none));
    EXPECT_EQ(Envelope::code(none), 0);
    EXPECT_EQ(Envelope::msg(none), "");
    EXPECT_TRUE(Envelope::data(none).isUndefined());
}

TEST(Envelope, KeepsNullApartFromAbsent) {
    // "Data" is present but null, while "Site" is absent, and the two must read differently.
    // listArray reads the lower-case "data" key. text turns the number 5 into "5" and keeps
    // "12.00" as it is.
    const QJsonValue a = answer(R"({"Msg":null,"Data":null,"data":[{"Id":1}],"count":"12.00","Range":5})");
    EXPECT_TRUE(Envelope::data(a).isNull());
    EXPECT_TRUE(Envelope::value(a, "Site").isUndefined());
    EXPECT_TRUE(Envelope::dataObject(a).isEmpty());
    EXPECT_EQ(Envelope::listArray(a).size(), 1);
    EXPECT_EQ(Envelope::msg(a), "");
    EXPECT_EQ(Envelope::text(a, "count"), "12.00");
    EXPECT_EQ(Envelope::text(a, "Range"), "5");
    EXPECT_EQ(Envelope::msg(answer(R"({"Msg":"登录成功"})")), "登录成功");
}

// The secret keys sit at the top level, inside Data and inside objects of a nested list, in
// several spellings. Each value becomes "***" while other fields stay readable. A secret-named key
// whose value is null still shows null.
TEST(LogFormat, MasksSecretsAtAnyDepth) {
    const QJsonValue a = answer(
        R"({"IsSuccess":true,"Data":{"Id":"7","Token":"T0K3N","Pwd":"e10adc39","list":[{"token":"t2"},{"newPwd":"p3"}]},"Msg":"ok","TokenNull":null})");
    const QString text = LogFormat::describe(a);
    for (const char* secret : {"T0K3N", "e10adc39", "t2", "p3"}) EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_TRUE(text.contains(R"("Id":"7")"));
    EXPECT_TRUE(text.contains(R"("Token":"***")"));
    EXPECT_TRUE(text.contains(R"("TokenNull":null)"));
    EXPECT_TRUE(text.contains("ok"));
    // No value at all is written as "(null)"; a string map is masked the same way as JSON.
    EXPECT_EQ(LogFormat::describe(QJsonValue(QJsonValue::Undefined)), "(null)");
    EXPECT_EQ(LogFormat::describe(QMap<QString, QString>{{"mobile", "138"}, {"pwd", "abc"}}),
              R"({"mobile":"138","pwd":"***"})");
    const HttpError error(HttpError::Kind::BadStatus, "http://h/Invoke/Login.ashx", "internal server error", 500);
    EXPECT_EQ(LogFormat::describe(error), "Request failed: internal server error (500) [http://h/Invoke/Login.ashx]");
}

} // namespace
