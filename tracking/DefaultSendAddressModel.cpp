/*
 * Maps each JSON key to the field of the same name, except the record's "Id", which fills
 * AddressId.
 */
#include "DefaultSendAddressModel.h"

QList<JsonField<DefaultSendAddressModel>> DefaultSendAddressModel::keyMap() {
    using M = DefaultSendAddressModel;
    return {JSON_FIELD(M, Address),  JSON_FIELD(M, CName),     JSON_FIELD(M, COName), JSON_FIELD(M, City),
            JSON_FIELD(M, County),   JSON_FIELD(M, Default),   {"Id", &M::AddressId}, JSON_FIELD(M, MemberId),
            JSON_FIELD(M, Mobile),   JSON_FIELD(M, Name),      JSON_FIELD(M, PName),  JSON_FIELD(M, Province),
            JSON_FIELD(M, UpdateTime)};
}
