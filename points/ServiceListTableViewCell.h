#pragma once
#include "ImageView.h"
#include "Label.h"
#include "TableView.h" // TableViewCell.h needs the table complete
#include "TableViewCell.h"

namespace Ui {
class ServiceListTableViewCell;
}

class ServicePointModel;

// A row of the service-point lists: a picture, the point's name and, under it, its
// province and address. Laid out by its interface file; the lists fill the two texts.
class ServiceListTableViewCell : public TableViewCell {
    Q_OBJECT
public:
    explicit ServiceListTableViewCell(QWidget* parent = nullptr);
    ~ServiceListTableViewCell() override;

    ImageView* headImageView = nullptr;
    Label* storeNameLabel = nullptr;
    Label* distaceLabel = nullptr;
    Label* detailPlaceLabel = nullptr;

    // A list row for `model` from `tableView`'s reuse pool or the interface file, with the
    // disclosure indicator: the name, then "<province> <address>".
    static TableViewCell* rowFor(TableView* tableView, const ServicePointModel& model);

private:
    Ui::ServiceListTableViewCell* ui_;
};
