/*
 * Loads the detail fact cell from its interface file and styles its label and line. The detail
 * screen sets the text, icon and frames per row.
 */
#include "ServiceDetailTableViewCell.h"

#include "Image.h"
#include "Nib.h"
#include "ui_ServiceDetailTableViewCell.h"

REGISTER_NIB(ServiceDetailTableViewCell)

ServiceDetailTableViewCell::ServiceDetailTableViewCell(QWidget* parent)
    : TableViewCell(parent), ui_(new Ui::ServiceDetailTableViewCell) {
    ui_->setupUi(this);
    // Must match the detail screen's `cellIdentifier` for dequeued cells to be reused.
    setReuseIdentifier(QStringLiteral("ServiceDetailTableViewCell"));
    logoImageView = ui_->logoImageView;
    nameLabel = ui_->nameLabel;
    seperateLineView = ui_->seperateLineView;
    nameLabel->setFont(Font::systemFontOfSize(16));
    seperateLineView->setBackgroundColor(QColor(218, 219, 228));
    // The row draws its own line.
    separatorView()->setHidden(true);
}

// `ui_` is allocated in the constructor and owned only by this cell.
ServiceDetailTableViewCell::~ServiceDetailTableViewCell() {
    delete ui_;
}
