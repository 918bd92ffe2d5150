/*
 * Builds the history row from its generated interface layout, keeps the number and time labels,
 * and styles them: a dark 16-point number and a smaller grey time aligned right.
 */
#include "SearchTableViewCell.h"

#include "Image.h"
#include "Label.h"
#include "Nib.h"
#include "ui_SearchTableViewCell.h"

REGISTER_NIB(SearchTableViewCell)

SearchTableViewCell::SearchTableViewCell(QWidget* parent) : TableViewCell(parent) {
    // The setup object is local: setupUi parents the widgets to this cell, so only the two label
    // pointers are kept.
    Ui::SearchTableViewCell ui;
    ui.setupUi(this);
    orderLabel = ui.orderLabel;
    timeLabel = ui.timeLabel;
    orderLabel->setFont(Font::systemFontOfSize(16));
    orderLabel->setTextColor(QColor(51, 51, 51));
    timeLabel->setFont(Font::systemFontOfSize(13));
    timeLabel->setTextColor(Qt::gray);
    timeLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setBackgroundColor(rgb(250, 250, 250));
}
