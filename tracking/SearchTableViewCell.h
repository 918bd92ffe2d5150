#pragma once
#include "TableView.h"
#include "TableViewCell.h"

class Label;

// A row of the home screen's query history: the waybill number and when it was queried.
class SearchTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SearchTableViewCell(QWidget* parent = nullptr);

    Label* orderLabel = nullptr;
    Label* timeLabel = nullptr;
};
