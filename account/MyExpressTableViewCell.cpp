/*
 * Lays out a fixed 320-by-50 row in code: a 22-point icon at the left, a title label starting at x
 * 50 and a disclosure arrow. A one-point grey line sits at kLineFrame, and the controller moves
 * that line for the last row.
 */
#include "MyExpressTableViewCell.h"

#include "Image.h"

MyExpressTableViewCell::MyExpressTableViewCell(QWidget* parent)
    : TableViewCell(TableViewCellStyle::Default, QStringLiteral("MyExpressTableViewCell"), parent) {
    resize(320, 50);
    setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    View* content = contentView();

    logoImageView = new ImageView(Rect{15, 14, 22, 22});
    logoImageView->setObjectName("logoImageView");
    content->addSubview(logoImageView);

    nameLabel = new Label(Rect{50, 0, 220, 50});
    nameLabel->setObjectName("nameLabel");
    nameLabel->setFont(Font::systemFontOfSize(16));
    nameLabel->setTextColor(rgb(51, 51, 51));
    content->addSubview(nameLabel);

    // On the cell itself, not its content view, so that a full-width line passes under the
    // disclosure arrow.
    seperateLineView = new View(kLineFrame, this);
    seperateLineView->setObjectName("seperateLineView");
    seperateLineView->setBackgroundColor(rgb(221, 221, 221));
    // The line is raised so it draws above the content view, which is its sibling on the cell.
    seperateLineView->raise();
    // It is shown explicitly, because a Qt child widget created after its parent is already
    // visible stays hidden until shown.
    seperateLineView->show();
}
