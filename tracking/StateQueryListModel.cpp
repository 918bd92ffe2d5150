/*
 * Lists the record's six fields for JSON reading, one JSON_FIELD entry each, every field under the
 * key of its own name.
 */
#include "StateQueryListModel.h"

QList<JsonField<StateQueryListModel>> StateQueryListModel::keyMap() {
    return {JSON_FIELD(StateQueryListModel, RowNumber),   JSON_FIELD(StateQueryListModel, acceptaddress),
            JSON_FIELD(StateQueryListModel, accepttime),  JSON_FIELD(StateQueryListModel, billcode),
            JSON_FIELD(StateQueryListModel, sendaddress), JSON_FIELD(StateQueryListModel, status)};
}
