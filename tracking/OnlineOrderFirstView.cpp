#include "OnlineOrderFirstView.h"

#include "Image.h"
#include "Nib.h"
#include "Theme.h"
#include "ui_OnlineOrderFirstView.h"

REGISTER_NIB(OnlineOrderFirstView)

namespace {
const QColor kDarkGray = rgb(51, 51, 51);
const QColor kLightGray = rgb(136, 136, 136);
} // namespace

OnlineOrderFirstView::OnlineOrderFirstView(QWidget* parent) : View(parent) {
    Ui::OnlineOrderFirstView ui;
    ui.setupUi(this);
    firstBtn = ui.firstBtn;
    secondBtn = ui.secondBtn;
    nameLabel = ui.nameLabel;
    phoneLabel = ui.phoneLabel;
    addressLabel = ui.addressLabel;
    receiveNameLabel = ui.receiveNameLabel;
    receivePhoneLabel = ui.receivePhoneLabel;
    receiveAddressLabel = ui.receiveAddressLabel;

    // The look the interface file cannot carry: colours and the phone's point sizes.
    for (View* block : {ui.sendView, ui.receiveView}) block->setBackgroundColor(Qt::white);
    for (Label* badge : {ui.sendBadgeLabel, ui.receiveBadgeLabel}) {
        badge->setBackgroundColor(themeColor());
        badge->setTextColor(Qt::white);
        badge->setFont(Font::boldSystemFontOfSize(16));
    }
    for (Label* arrow : {ui.sendArrowLabel, ui.receiveArrowLabel}) {
        arrow->setTextColor(kLightGray);
        arrow->setFont(Font::systemFontOfSize(18));
    }
    for (Label* name : {nameLabel, receiveNameLabel}) {
        name->setFont(Font::systemFontOfSize(16));
        name->setTextColor(kDarkGray);
    }
    for (Label* phone : {phoneLabel, receivePhoneLabel}) {
        phone->setFont(Font::systemFontOfSize(15));
        phone->setTextColor(kDarkGray);
    }
    // A long address takes two lines and ends with an ellipsis after them, clear of the
    // chevron beside it (the interface file leaves a gap between them).
    for (Label* address : {addressLabel, receiveAddressLabel}) {
        address->setFont(Font::systemFontOfSize(14));
        address->setTextColor(kLightGray);
        address->setNumberOfLines(2);
    }
}
