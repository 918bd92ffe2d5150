#pragma once
#include "ImageView.h"
#include "Label.h"
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

namespace Ui {
class PutAwayTableViewCell;
}

// A row of the delivery range: the heading row ("服务网点" with its icon) or one point's
// address. Laid out by its interface file; the screen shows one face or the other.
class PutAwayTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit PutAwayTableViewCell(QWidget* parent = nullptr);
    ~PutAwayTableViewCell() override;

    ImageView* placeImageView = nullptr;
    Label* placeOneLabel = nullptr;
    Label* placeTwoLabel = nullptr;
    View* seperateLineView = nullptr;

private:
    Ui::PutAwayTableViewCell* ui_;
};
