#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

// A row of the history screen. It carries nothing yet: the screen's rows are placeholders.
class HistoryTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit HistoryTableViewCell(QWidget* parent = nullptr);
};
