#include "ExpressDetailTableViewCell.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_ExpressDetailTableViewCell.h"

REGISTER_NIB(ExpressDetailTableViewCell)

ExpressDetailTableViewCell::ExpressDetailTableViewCell(QWidget* parent) : TableViewCell(parent) {
    Ui::ExpressDetailTableViewCell ui;
    ui.setupUi(this);
    // Interface files cannot give the phone's point sizes; the captions read at 15.
    for (Label* label : findChildren<Label*>()) label->setFont(Font::systemFontOfSize(15));
}
