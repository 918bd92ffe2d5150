/*
 * Maps the service's JSON keys onto the notice's three optional text fields.
 */
#include "NoticeModel.h"

QList<JsonField<NoticeModel>> NoticeModel::keyMap() {
    return {{QStringLiteral("description"), &NoticeModel::desc},
            {QStringLiteral("title"), &NoticeModel::title},
            {QStringLiteral("insertdate"), &NoticeModel::insertdate}};
}
