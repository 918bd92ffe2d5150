#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

class Label;

// A captioned row: the caption on the left, the value on the right. The order confirmation
// fills both; the waybill data page writes only the caption.
class ConfirmTableViewCellTwo : public TableViewCell {
    Q_OBJECT
public:
    explicit ConfirmTableViewCellTwo(QWidget* parent = nullptr);

    Label* labelName = nullptr;
    Label* labelContent = nullptr;
};
