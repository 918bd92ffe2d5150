/*
 * Builds the fixed table and its rows for both settings screens. make must get the same row count
 * as the caller's numberOfRowsInSection, because the table's height is computed from it.
 */
#include "SettingList.h"

#include "AccountForm.h"
#include "SettingTableViewCell.h"
#include "TableView.h"

namespace SettingList {

TableView* make(View* parent, const char* name, int rows, View** footView) {
    parent->setBackgroundColor(AccountForm::pageColor());
    // The height is rows × 50 plus 20 for the footer: four rows give 220, three give 170.
    auto* table = new TableView(Rect{0, 75, 320, rows * SettingTableViewCell::kRowHeight + 20});
    table->setObjectName(name);
    table->setBackgroundColor(AccountForm::pageColor());
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    table->setScrollEnabled(false);
    parent->addSubview(table);

    *footView = new View(Rect{0, 0, 320, 20});
    (*footView)->setObjectName("footView");
    (*footView)->setBackgroundColor(AccountForm::pageColor());
    table->setTableFooterView(*footView);
    return table;
}

TableViewCell* cell(TableView* tableView, const QStringList& titles, int row) {
    auto* cell = static_cast<SettingTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QStringLiteral("SettingTableViewCell")));
    if (!cell) cell = new SettingTableViewCell();
    // QStringList::value gives an empty string for a row past the titles, rather than failing.
    cell->nameLabel->setText(titles.value(row));
    // Only the row at titles.size() − 1 hides its line, and with an empty list no row matches.
    cell->seperateLineView->setHidden(row == titles.size() - 1);
    return cell;
}

} // namespace SettingList
