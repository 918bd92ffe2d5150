/*
 * Pairs each JSON key of an address-book entry with the AddressModel field it fills. The short
 * keys "pname", "cname" and "coname" carry the province, city and county names.
 */
#include "AddressModel.h"

QList<JsonField<AddressModel>> AddressModel::keyMap() {
    return {{"address", &AddressModel::address},    {"cname", &AddressModel::cityName},
            {"coname", &AddressModel::countryName}, {"isDefault", &AddressModel::defaultAddress},
            {"id", &AddressModel::addressId},       {"mobile", &AddressModel::mobile},
            {"name", &AddressModel::name},          {"pname", &AddressModel::provinceName},
            {"city", &AddressModel::city},          {"province", &AddressModel::province},
            {"county", &AddressModel::county}};
}
