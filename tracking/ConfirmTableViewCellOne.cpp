#include "ConfirmTableViewCellOne.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_ConfirmTableViewCellOne.h"

REGISTER_NIB(ConfirmTableViewCellOne)

ConfirmTableViewCellOne::ConfirmTableViewCellOne(QWidget* parent) : TableViewCell(parent) {
    Ui::ConfirmTableViewCellOne ui;
    ui.setupUi(this);
    sendNameLabel = ui.sendNameLabel;
    sendPhoneLabel = ui.sendPhoneLabel;
    sendAddressLabel = ui.sendAddressLabel;
    sendNameLabel->setFont(Font::systemFontOfSize(16));
    sendPhoneLabel->setFont(Font::systemFontOfSize(15));
    // A long address wraps to a second line and ends with an ellipsis after it.
    sendAddressLabel->setFont(Font::systemFontOfSize(14));
    sendAddressLabel->setNumberOfLines(2);
}
