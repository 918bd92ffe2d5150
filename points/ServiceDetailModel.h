/*
 * Holds one service point's full record decoded from JSON. `keyMap` pairs each JSON key with the
 * member that receives it, for `JsonRecord` to fill.
 */
#pragma once
#include "JsonRecord.h"

// One service point in full, as "Site/Show.ashx" gives it in "Data".
class ServiceDetailModel : public JsonRecord<ServiceDetailModel> {
public:
    // Each member is optional; the detail screen reads every one through `value_or`, so an unset
    // field shows as empty text.
    std::optional<QString> Address, CName, COName, City, Code, County, serviceId, Name, PName, Province, SName,
        Service, ServiceTel, ServiceTime, Stree, point_x, point_y;

    // Three entries are written out because their JSON keys "Id", "X" and "Y" differ from the
    // member names `serviceId`, `point_x` and `point_y`.
    static QList<JsonField<ServiceDetailModel>> keyMap() {
        return {JSON_FIELD(ServiceDetailModel, Address),
                JSON_FIELD(ServiceDetailModel, CName),
                JSON_FIELD(ServiceDetailModel, COName),
                JSON_FIELD(ServiceDetailModel, City),
                JSON_FIELD(ServiceDetailModel, Code),
                JSON_FIELD(ServiceDetailModel, County),
                {QStringLiteral("Id"), &ServiceDetailModel::serviceId},
                JSON_FIELD(ServiceDetailModel, Name),
                JSON_FIELD(ServiceDetailModel, PName),
                JSON_FIELD(ServiceDetailModel, Province),
                JSON_FIELD(ServiceDetailModel, SName),
                JSON_FIELD(ServiceDetailModel, Service),
                JSON_FIELD(ServiceDetailModel, ServiceTel),
                JSON_FIELD(ServiceDetailModel, ServiceTime),
                JSON_FIELD(ServiceDetailModel, Stree),
                {QStringLiteral("X"), &ServiceDetailModel::point_x},
                {QStringLiteral("Y"), &ServiceDetailModel::point_y}};
    }
};
