#pragma once
#include "ImageView.h"
#include "Label.h"
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

namespace Ui {
class ServiceDetailTableViewCell;
}

// A fact row of the service-point detail: an icon, the text and a separator line of its
// own. Laid out by its interface file; the screen fills it.
class ServiceDetailTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit ServiceDetailTableViewCell(QWidget* parent = nullptr);
    ~ServiceDetailTableViewCell() override;

    ImageView* logoImageView = nullptr;
    Label* nameLabel = nullptr;
    View* seperateLineView = nullptr;

private:
    Ui::ServiceDetailTableViewCell* ui_;
};
