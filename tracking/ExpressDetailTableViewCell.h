#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

// The head row of the waybill data page: the waybill number and state captions. Its look
// lies wholly in its interface file; it has no outlets and nothing to fill.
class ExpressDetailTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit ExpressDetailTableViewCell(QWidget* parent = nullptr);
};
