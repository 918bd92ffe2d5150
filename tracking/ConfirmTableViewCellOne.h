#pragma once
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

class Label;

// An address row of the order confirmation: name, phone and the address parts joined by "/".
// Laid out by its interface file; the confirmation fills it.
class ConfirmTableViewCellOne : public TableViewCell {
    Q_OBJECT
public:
    explicit ConfirmTableViewCellOne(QWidget* parent = nullptr);

    Label* sendNameLabel = nullptr;
    Label* sendPhoneLabel = nullptr;
    Label* sendAddressLabel = nullptr;
};
