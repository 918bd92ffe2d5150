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

void ExpressTableViewCellThree::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (!stateContentLabel || !stateTimeLabel) return;
    // The remark keeps the room of its two lines in the interface file, and the time its
    // place under them; a one-line remark pulls the time up to it.
    if (remarkFrame_.width == 0) {
        remarkFrame_ = stateContentLabel->frame();
        timeFrame_ = stateTimeLabel->frame();
    }
    const double used = Label::sizeForText(stateContentLabel->text(), stateContentLabel->font(),
                                           remarkFrame_.width, remarkFrame_.height)
                            .height;
    const double remarkHeight = std::min(remarkFrame_.height, used);
    stateContentLabel->setFrame({remarkFrame_.x, remarkFrame_.y, remarkFrame_.width, remarkHeight});
    const double gap = timeFrame_.y - remarkFrame_.maxY();
    stateTimeLabel->setFrame({timeFrame_.x, remarkFrame_.y + remarkHeight + gap, timeFrame_.width, timeFrame_.height});
}

ExpressTableViewCellThree::~ExpressTableViewCellThree() {
    delete ui_;
}
