#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading the main service's answer envelope. An answer that is not an object (no value at
// all, for an empty body) reads as if every key were absent. JSON null stays distinct from
// an absent key where that matters: `value` gives Null for one and Undefined for the other.
class Envelope {
public:
    // "IsSuccess": true or false; a number counts as true when not 0, a text as true when it
    // starts (after blanks, sign and zeros) with "Y", "y", "T", "t" or a digit 1 to 9.
    // Absent, null and anything else read as false.
    static bool isSuccess(const QJsonValue& answer);
    // "Code" as an integer: numbers (truncated), texts of digits (leading blanks and a sign
    // allowed, reading stops at the first non-digit), true 1; absent, null and anything else 0.
    static qint64 code(const QJsonValue& answer);
    // "Msg" as text: texts as they are, numbers and booleans in their text form; an empty
    // text when absent or null.
    static QString msg(const QJsonValue& answer);
    // "Data": the one record of an operation (Undefined when absent, Null when null).
    static QJsonValue data(const QJsonValue& answer);
    // "Data" as an object; an empty object when it is not one.
    static QJsonObject dataObject(const QJsonValue& answer);
    // "data": the records of a list operation (Undefined when absent, Null when null).
    static QJsonValue list(const QJsonValue& answer);
    // "data" as an array; an empty array when it is not one.
    static QJsonArray listArray(const QJsonValue& answer);
    // Any top-level key ("count", "Range", "Site"): Undefined when absent, Null when null.
    static QJsonValue value(const QJsonValue& answer, const QString& key);
    // The text form of any top-level key ("count" as the freight amount); the empty text
    // when absent or null.
    static QString text(const QJsonValue& answer, const QString& key);

    // The readings above for one value, for records that carry their own flags.
    static bool boolValue(const QJsonValue& value);
    static qint64 integerValue(const QJsonValue& value);
};
