#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

class Label;

// A row of the status list: the waybill's status and time, its number and both addresses.
// Laid out by its interface file; the screen fills it.
class StatequeryTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit StatequeryTableViewCell(QWidget* parent = nullptr);

    Label* billStateLabel = nullptr;
    Label* timeLabel = nullptr;
    Label* billCodeLabel = nullptr;
    Label* sendAddressLabel = nullptr;
    Label* accepetAddressLabel = nullptr;
};
