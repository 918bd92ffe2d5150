#pragma once
#include "JsonRecord.h"

// One entry of the member's address book, as "MA/List.ashx" lists it. The book shows the
// names; the order form and its confirmation send the region codes (the region store's
// "code" values) and the names as the order's address parts.
class AddressModel : public JsonRecord<AddressModel> {
public:
    std::optional<QString> address;        // the detail address as typed
    std::optional<QString> cityName;       // "cname"
    std::optional<QString> countryName;    // "coname": the county's name, may be empty
    std::optional<QString> defaultAddress; // "isDefault": carried only
    std::optional<QString> addressId;      // "id": the entry's id on the main service
    std::optional<QString> mobile;
    std::optional<QString> name;
    std::optional<QString> provinceName; // "pname"
    std::optional<QString> city;         // the city's region code
    std::optional<QString> province;     // the province's region code
    std::optional<QString> county;       // the county's region code

    static QList<JsonField<AddressModel>> keyMap();
};
