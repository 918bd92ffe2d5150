/*
 * Loads the delivery-range cell from its interface file, then styles its labels and icon. The
 * controller later hides one face or the other per row.
 */
#include "PutAwayTableViewCell.h"

#include "Image.h"
#include "Nib.h"
#include "Theme.h"
#include "ui_PutAwayTableViewCell.h"

REGISTER_NIB(PutAwayTableViewCell)

PutAwayTableViewCell::PutAwayTableViewCell(QWidget* parent)
    : TableViewCell(parent), ui_(new Ui::PutAwayTableViewCell) {
    ui_->setupUi(this);
    // Must match the controller's `cellIdentifier`, or dequeued cells would never be found again.
    setReuseIdentifier(QStringLiteral("PutAwayTableViewCell"));
    placeImageView = ui_->placeImageView;
    placeOneLabel = ui_->placeOneLabel;
    placeTwoLabel = ui_->placeTwoLabel;
    seperateLineView = ui_->seperateLineView;

    placeImageView->setImage(QStringLiteral("detail-place.png"));
    // The heading text is set once here. Address rows reuse the same cell with this label hidden.
    placeTwoLabel->setText(QStringLiteral("服务网点"));
    placeTwoLabel->setFont(Font::systemFontOfSize(16));
    placeTwoLabel->setTextColor(themeColor());
    placeOneLabel->setFont(Font::systemFontOfSize(15));
    // Long addresses wrap to at most two lines inside the 60-point row.
    placeOneLabel->setNumberOfLines(2);
    seperateLineView->setBackgroundColor(QColor(218, 219, 228));
    // The table's own separator is hidden; the cell's `seperateLineView` draws the line instead.
    separatorView()->setHidden(true);
}

PutAwayTableViewCell::~PutAwayTableViewCell() {
    delete ui_;
}
