#pragma once
#include "JsonRecord.h"

// One address-book entry as "MA/Show.ashx" gives it to the editor. A change is sent back
// from it, so the region codes the member leaves alone go back as they came.
class EditAddressShowModel : public JsonRecord<EditAddressShowModel> {
public:
    std::optional<QString> Address;
    std::optional<QString> City; // region codes
    std::optional<QString> County;
    std::optional<QString> Default;   // carried only
    std::optional<QString> AddressId; // "Id"
    std::optional<QString> MemberId;  // carried only
    std::optional<QString> Mobile;
    std::optional<QString> Name;
    std::optional<QString> Province;
    std::optional<QString> UpdateTime; // carried only

    static QList<JsonField<EditAddressShowModel>> keyMap();
};
