#include "ExpressTableViewCellThree.h"

#include "Image.h"
#include "Nib.h"
#include "ui_ExpressTableViewCellThree.h"

REGISTER_NIB(ExpressTableViewCellThree)

ExpressTableViewCellThree::ExpressTableViewCellThree(QWidget* parent)
    : TableViewCell(parent), ui_(new Ui::ExpressTableViewCellThree) {
    ui_->setupUi(this);
    setReuseIdentifier(QStringLiteral("ExpressTableViewCellThree"));
    stateImageView = ui_->stateImageView;
    stateContentLabel = ui_->stateContentLabel;
    stateTimeLabel = ui_->stateTimeLabel;

    // A remark runs to two lines and is cut after them, from the top so that a long one
    // still shows how it begins; the time sits under it, smaller.
    stateContentLabel->setFont(Font::systemFontOfSize(14));
    stateContentLabel->setNumberOfLines(2);
    stateContentLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    stateTimeLabel->setFont(Font::systemFontOfSize(12));
    stateTimeLabel->setTextColor(QColor(142, 142, 147));
}

ExpressTableViewCellThree::~ExpressTableViewCellThree() {
    delete ui_;
}
