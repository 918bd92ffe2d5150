/*
 * Maps each JSON key of an address-book entry to its member, both for reading a record and sending
 * it back. Every key matches its member name except "Id", which fills AddressId.
 */
#include "EditAddressShowModel.h"

QList<JsonField<EditAddressShowModel>> EditAddressShowModel::keyMap() {
    return {JSON_FIELD(EditAddressShowModel, Address),
            JSON_FIELD(EditAddressShowModel, City),
            JSON_FIELD(EditAddressShowModel, County),
            JSON_FIELD(EditAddressShowModel, Default),
            {QStringLiteral("Id"), &EditAddressShowModel::AddressId},
            JSON_FIELD(EditAddressShowModel, MemberId),
            JSON_FIELD(EditAddressShowModel, Mobile),
            JSON_FIELD(EditAddressShowModel, Name),
            JSON_FIELD(EditAddressShowModel, Province),
            JSON_FIELD(EditAddressShowModel, UpdateTime)};
}
