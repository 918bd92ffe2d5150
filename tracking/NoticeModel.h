#pragma once
#include "JsonRecord.h"

// One notice the firm pushed to the member's phone number, as the notices list shows it.
class NoticeModel : public JsonRecord<NoticeModel> {
public:
    std::optional<QString> desc;       // "description": the notice's text
    std::optional<QString> title;      // "title"
    std::optional<QString> insertdate; // "insertdate": when it was sent, as the service writes it

    static QList<JsonField<NoticeModel>> keyMap();
};
