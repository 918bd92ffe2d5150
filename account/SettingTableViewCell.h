#pragma once
#include "Label.h"
#include "TableViewCell.h"

// A row of the settings and personal-information lists: the entry's title and the line
// under the row (the last row hides it).
class SettingTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SettingTableViewCell(QWidget* parent = nullptr);

    Label* nameLabel = nullptr;
    View* seperateLineView = nullptr;

    static constexpr double kRowHeight = 50;
};
