/*
 * Builds a history row from its interface file alone, with no outlets kept.
 */
#include "HistoryTableViewCell.h"

#include "Nib.h"
#include "ui_HistoryTableViewCell.h"

REGISTER_NIB(HistoryTableViewCell)

HistoryTableViewCell::HistoryTableViewCell(QWidget* parent) : TableViewCell(parent) {
    Ui::HistoryTableViewCell ui;
    ui.setupUi(this);
}
