#pragma once
#include "JsonRecord.h"

// The member's default sender address, as "MA/ShowDefault.ashx" gives it under "Data". The
// order form fills its sender with it when it has a name; the confirmation sends its names
// and its province code.
class DefaultSendAddressModel : public JsonRecord<DefaultSendAddressModel> {
public:
    std::optional<QString> Address;    // the detail address
    std::optional<QString> CName;      // city name
    std::optional<QString> COName;     // county name (may be empty)
    std::optional<QString> City;       // city region code
    std::optional<QString> County;     // county region code
    std::optional<QString> Default;    // default-address flag
    std::optional<QString> AddressId;  // "Id"
    std::optional<QString> MemberId;   // owning member's id
    std::optional<QString> Mobile;     // phone number
    std::optional<QString> Name;       // person's name
    std::optional<QString> PName;      // province name
    std::optional<QString> Province;   // province region code: the freight's origin
    std::optional<QString> UpdateTime; // time of the last change

    static QList<JsonField<DefaultSendAddressModel>> keyMap();
};
