#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// Records filled from one JSON object of an answer.
//
// Fields are std::optional<QString>: std::nullopt when the answer lacks the key or holds
// null for it, the text otherwise (an empty text stays an empty text). Values that are not
// texts take their text form: numbers in plain decimal, true "1" and false "0", objects and
// arrays as compact JSON.
//
// A record class derives from JsonRecord<Itself> and lists its fields with their JSON keys:
//
//     class AddressModel : public JsonRecord<AddressModel> {
//     public:
//         std::optional<QString> addressId, name;
//         static QList<JsonField<AddressModel>> keyMap() {
//             return {{"Id", &AddressModel::addressId}, {"Name", &AddressModel::name}};
//         }
//     };
//
// A record whose fields carry the JSON keys' own names maps by name instead:
//     return {JSON_FIELD(StateQueryListModel, BillCode), JSON_FIELD(StateQueryListModel, State)};

template <class Record>
struct JsonField {
    QString key;
    std::optional<QString> Record::*field;
};

#define JSON_FIELD(Record, name) JsonField<Record>{QStringLiteral(#name), &Record::name}

class JsonRecordBase {
public:
    // The text form of a JSON value; nullopt for null and absent values.
    static std::optional<QString> textForm(const QJsonValue& value);
};

template <class Record>
class JsonRecord : public JsonRecordBase {
public:
    // A record from a JSON object; anything else gives a record with every field empty.
    static Record fromJson(const QJsonValue& value) {
        Record record;
        record.fill(value.toObject());
        return record;
    }

    // Records from a JSON array of objects; entries that are not objects are skipped,
    // anything but an array gives no records.
    static QList<Record> listFromJson(const QJsonValue& value) {
        QList<Record> records;
        for (const QJsonValue& entry : value.toArray())
            if (entry.isObject()) records.append(fromJson(entry));
        return records;
    }

    // Sets every mapped field from `object`; keys it lacks (or holds null for) leave their
    // field empty.
    void fill(const QJsonObject& object) {
        Record& self = static_cast<Record&>(*this);
        for (const JsonField<Record>& f : Record::keyMap()) self.*(f.field) = textForm(object.value(f.key));
    }
};
