#pragma once
#include "ImageView.h"
#include "Label.h"
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

namespace Ui {
class ExpressTableViewCellThree;
}

// One tracking step: its icon, its description and its time. Laid out by its interface
// file; the screen fills it.
class ExpressTableViewCellThree : public TableViewCell {
    Q_OBJECT
public:
    explicit ExpressTableViewCellThree(QWidget* parent = nullptr);
    ~ExpressTableViewCellThree() override;

    // The time sits right under the remark, one line or two; call after setting the texts.
    void layoutSubviews() override;

    ImageView* stateImageView = nullptr;
    Label* stateContentLabel = nullptr;
    Label* stateTimeLabel = nullptr;

private:
    Ui::ExpressTableViewCellThree* ui_;
    // Where the interface file puts the remark and the time.
    Rect remarkFrame_, timeFrame_;
};
