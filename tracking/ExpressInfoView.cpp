/*
 * Builds the goods-and-payment part of an order form from its interface file. It keeps member
 * pointers to the fields and buttons other code reads. It then gives them the colours, fonts,
 * keyboards and images the file cannot carry. No values are filled and no actions are wired here.
 */
#include "ExpressInfoView.h"

#include "Image.h"
#include "Nib.h"
#include "Theme.h"
#include "ui_ExpressInfoView.h"

REGISTER_NIB(ExpressInfoView)

namespace {
const QColor kDarkGray = rgb(51, 51, 51);
const QColor kSectionGray = rgb(136, 136, 136);
} // namespace

ExpressInfoView::ExpressInfoView(QWidget* parent) : View(parent) {
    Ui::ExpressInfoView ui;
    // The widgets setupUi creates are children of this view, so the pointers copied below stay
    // valid after the local `ui` object is gone.
    ui.setupUi(this);
    sendProductTextFd = ui.sendProductTextFd;
    weightTextFd = ui.weightTextFd;
    countTextFd = ui.countTextFd;
    cutBtn = ui.cutBtn;
    addBtn = ui.addBtn;
    remarkTextFd = ui.remarkTextFd;
    priceTextFd = ui.priceTextFd;
    finalPriceTextFd = ui.finalPriceTextFd;
    payWayOneBtn = ui.payWayOneBtn;
    payWayTwoBtn = ui.payWayTwoBtn;
    payWayThreeBtn = ui.payWayThreeBtn;
    chooseTimeBtn = ui.chooseTimeBtn;
    selectTimeLabel = ui.selectTimeLabel;
    submitBtn = ui.submitBtn;

    // The look the interface file cannot carry: colours, images and the phone's point sizes.
    for (View* row : {ui.productRow, ui.weightRow, ui.countRow, ui.remarkRow, ui.timeRow, ui.priceRow, ui.payRow,
                      ui.finalPriceRow})
        row->setBackgroundColor(Qt::white);
    // The section headings are set at 14 in a lighter gray than the 15-point captions, so they
    // stand apart from the rows.
    for (Label* section : {ui.goodsSectionLabel, ui.paySectionLabel}) {
        section->setFont(Font::systemFontOfSize(14));
        section->setTextColor(kSectionGray);
    }
    for (Label* caption : {ui.productCaption, ui.weightCaption, ui.countCaption, ui.remarkCaption, ui.timeCaption,
                           ui.priceCaption, ui.finalPriceCaption}) {
        caption->setFont(Font::systemFontOfSize(15));
        caption->setTextColor(kDarkGray);
    }
    for (TextField* field :
         {sendProductTextFd, weightTextFd, countTextFd, remarkTextFd, priceTextFd, finalPriceTextFd})
        field->setFont(Font::systemFontOfSize(15));
    // Weight and both prices get the decimal pad, while the count gets the number pad, so only
    // whole counts can be typed.
    weightTextFd->setKeyboardType(KeyboardType::DecimalPad);
    countTextFd->setKeyboardType(KeyboardType::NumberPad);
    // The count is centred in its field.
    countTextFd->setTextAlignment(Qt::AlignCenter);
    priceTextFd->setKeyboardType(KeyboardType::DecimalPad);
    finalPriceTextFd->setKeyboardType(KeyboardType::DecimalPad);
    for (Button* step : {cutBtn, addBtn}) {
        step->setTitleFont(Font::systemFontOfSize(20));
        step->setTitleColor(themeColor());
        // Pressed, the title turns gray, so a touch on these buttons shows.
        step->setTitleColor(rgb(170, 170, 170), ControlStateHighlighted);
    }
    selectTimeLabel->setFont(Font::systemFontOfSize(15));
    selectTimeLabel->setTextColor(kDarkGray);
    ui.timeArrowLabel->setTextColor(kSectionGray);
    ui.timeArrowLabel->setFont(Font::systemFontOfSize(18));
    // The order starts with the sender paying.
    for (Button* way : {payWayOneBtn, payWayTwoBtn, payWayThreeBtn}) {
        way->setTitleFont(Font::systemFontOfSize(13));
        way->setTitleColor(kDarkGray);
        // Each way starts with the unselected image.
        way->setImage(QStringLiteral("select-normal.png"), ControlStateNormal);
    }
    // This comes after the loop so it replaces the unselected image the loop gave the first
    // button; the first button is therefore the only one shown as selected.
    payWayOneBtn->setImage(QStringLiteral("select-selected.png"), ControlStateNormal);
    // The submit button is filled with the theme colour and carries a white title that grays while
    // pressed.
    submitBtn->setBackgroundColor(themeColor());
    submitBtn->setTitleColor(Qt::white);
    submitBtn->setTitleColor(rgb(170, 170, 170), ControlStateHighlighted);
    submitBtn->setTitleFont(Font::systemFontOfSize(17));
}
