#pragma once
#include "JsonRecord.h"

// One service point as the search and the followed list give it. Only the name, the
// province name, the address and the id are shown or handed on; the rest is kept.
class ServicePointModel : public JsonRecord<ServicePointModel> {
public:
    std::optional<QString> address, cname, coname, addressId, name, pname, sname, point_x, point_y;

    static QList<JsonField<ServicePointModel>> keyMap() {
        return {{QStringLiteral("address"), &ServicePointModel::address},
                {QStringLiteral("cname"), &ServicePointModel::cname},
                {QStringLiteral("coname"), &ServicePointModel::coname},
                {QStringLiteral("id"), &ServicePointModel::addressId},
                {QStringLiteral("name"), &ServicePointModel::name},
                {QStringLiteral("pname"), &ServicePointModel::pname},
                {QStringLiteral("sname"), &ServicePointModel::sname},
                {QStringLiteral("x"), &ServicePointModel::point_x},
                {QStringLiteral("y"), &ServicePointModel::point_y}};
    }
};
