#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

// A person block of the waybill data page: name, phone and address captions. Its look lies
// wholly in its interface file; it has no outlets and nothing to fill.
class ExpressDataTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit ExpressDataTableViewCell(QWidget* parent = nullptr);
};
