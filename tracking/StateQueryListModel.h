#pragma once
#include "JsonRecord.h"

// One waybill of the member's phone number, as the status list shows it and hands it to
// the tracking detail. Each field reads the JSON key of its own name.
class StateQueryListModel : public JsonRecord<StateQueryListModel> {
public:
    std::optional<QString> RowNumber;     // carried only
    std::optional<QString> acceptaddress; // the recipient's address
    std::optional<QString> accepttime;
    std::optional<QString> billcode;    // the waybill number
    std::optional<QString> sendaddress; // the sender's address
    std::optional<QString> status;

    static QList<JsonField<StateQueryListModel>> keyMap();
};
