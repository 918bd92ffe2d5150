#pragma once
#include "JsonRecord.h"

// One service point of a delivery range, as "Site/Range.ashx" lists it under "Site": only its
// address is shown and its id handed to the detail; the rest is kept.
class PutAwayModel : public JsonRecord<PutAwayModel> {
public:
    std::optional<QString> address, cname, coname, address_id, name, pname, sname;

    static QList<JsonField<PutAwayModel>> keyMap() {
        return {{QStringLiteral("address"), &PutAwayModel::address},
                {QStringLiteral("cname"), &PutAwayModel::cname},
                {QStringLiteral("coname"), &PutAwayModel::coname},
                {QStringLiteral("id"), &PutAwayModel::address_id},
                {QStringLiteral("name"), &PutAwayModel::name},
                {QStringLiteral("pname"), &PutAwayModel::pname},
                {QStringLiteral("sname"), &PutAwayModel::sname}};
    }
};
