#include "ExpressDataTableViewCell.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_ExpressDataTableViewCell.h"

REGISTER_NIB(ExpressDataTableViewCell)

ExpressDataTableViewCell::ExpressDataTableViewCell(QWidget* parent) : TableViewCell(parent) {
    Ui::ExpressDataTableViewCell ui;
    ui.setupUi(this);
    // Interface files cannot give the phone's point sizes; the captions read at 15.
    for (Label* label : findChildren<Label*>()) label->setFont(Font::systemFontOfSize(15));
}
