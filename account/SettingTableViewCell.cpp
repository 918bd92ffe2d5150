#include "SettingTableViewCell.h"

#include "Image.h"

SettingTableViewCell::SettingTableViewCell(QWidget* parent)
    : TableViewCell(TableViewCellStyle::Default, QStringLiteral("SettingTableViewCell"), parent) {
    resize(320, int(kRowHeight));
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);

    nameLabel = new Label(Rect{15, 0, 250, kRowHeight});
    nameLabel->setObjectName("nameLabel");
    nameLabel->setFont(Font::systemFontOfSize(16));
    nameLabel->setTextColor(rgb(51, 51, 51));
    contentView()->addSubview(nameLabel);

    // On the cell itself, not its content view, so that a full-width line passes under the
    // disclosure arrow.
    seperateLineView = new View(Rect{15, kRowHeight - 1, 305, 1}, this);
    seperateLineView->setObjectName("seperateLineView");
    seperateLineView->setBackgroundColor(rgb(221, 221, 221));
    seperateLineView->raise();
    seperateLineView->show();
}
