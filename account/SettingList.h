#pragma once
#include "Geometry.h"

#include <QStringList>

class TableView;
class TableViewCell;
class View;

// What the settings and personal-information lists share: a short white list on the grey
// page that does not scroll, a plain footer, and rows of SettingTableViewCell whose last
// row hides its line.
namespace SettingList {
// The list under the drawn bar, with its footer; the caller sets source and delegate.
TableView* make(View* parent, const char* name, int rows, View** footView);
TableViewCell* cell(TableView* tableView, const QStringList& titles, int row);
} // namespace SettingList
