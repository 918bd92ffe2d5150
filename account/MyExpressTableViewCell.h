#pragma once
#include "ImageView.h"
#include "Label.h"
#include "TableViewCell.h"

// A row of the member's page: the entry's icon, its title and the line under the row,
// which starts under the title (the last row's runs the full width).
class MyExpressTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit MyExpressTableViewCell(QWidget* parent = nullptr);

    ImageView* logoImageView = nullptr;
    Label* nameLabel = nullptr;
    View* seperateLineView = nullptr;

    // Where the line lies in every row but the last.
    static constexpr Rect kLineFrame{50, 49, 270, 1};
};
