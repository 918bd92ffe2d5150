/*
 * Builds the captioned row from its generated interface and keeps its two labels, both at 15
 * points, with the caption in dark gray.
 */
#include "ConfirmTableViewCellTwo.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_ConfirmTableViewCellTwo.h"

REGISTER_NIB(ConfirmTableViewCellTwo)

ConfirmTableViewCellTwo::ConfirmTableViewCellTwo(QWidget* parent) : TableViewCell(parent) {
    Ui::ConfirmTableViewCellTwo ui;
    ui.setupUi(this);
    labelName = ui.labelName;
    labelContent = ui.labelContent;
    labelName->setFont(Font::systemFontOfSize(15));
    labelName->setTextColor(rgb(85, 85, 85));
    labelContent->setFont(Font::systemFontOfSize(15));
}
