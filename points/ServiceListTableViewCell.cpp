/*
 * Builds the list row from its interface file and styles the picture and labels once, in the
 * constructor. rowFor fills the name and place texts for each point. It first asks the table's
 * reuse pool under the shared identifier, then loads a new cell from the nib. If neither gives a
 * row of this type, it returns a plain default cell that shows no point data.
 */
#include "ServiceListTableViewCell.h"

#include "Image.h"
#include "Nib.h"
#include "PathTools.h"
#include "ServicePointModel.h"
#include "ui_ServiceListTableViewCell.h"

REGISTER_NIB(ServiceListTableViewCell)

namespace {
const QString identifier = QStringLiteral("ServiceListTableViewCell");
}

ServiceListTableViewCell::ServiceListTableViewCell(QWidget* parent)
    : TableViewCell(parent), ui_(new Ui::ServiceListTableViewCell) {
    ui_->setupUi(this);
    // rowFor dequeues with this same identifier, so cells built from the nib go back into the pool
    // it draws from.
    setReuseIdentifier(identifier);
    headImageView = ui_->headImageView;
    storeNameLabel = ui_->storeNameLabel;
    distaceLabel = ui_->distaceLabel;
    detailPlaceLabel = ui_->detailPlaceLabel;

    headImageView->setImage(QStringLiteral("item-service.png"));
    storeNameLabel->setFont(Font::systemFontOfSize(16));
    distaceLabel->setFont(Font::systemFontOfSize(12));
    distaceLabel->setTextColor(QColor(142, 142, 147));
    distaceLabel->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    detailPlaceLabel->setFont(Font::systemFontOfSize(13));
    detailPlaceLabel->setTextColor(QColor(142, 142, 147));
    detailPlaceLabel->setNumberOfLines(2);
    detailPlaceLabel->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
}

ServiceListTableViewCell::~ServiceListTableViewCell() {
    // The cell owns the generated interface object and frees it here; the label pointers copied
    // from it belong to the cell's widget tree.
    delete ui_;
}

TableViewCell* ServiceListTableViewCell::rowFor(TableView* tableView, const ServicePointModel& model) {
    auto* cell = qobject_cast<ServiceListTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<ServiceListTableViewCell>(identifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, identifier);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->storeNameLabel->setText(model.name.value_or(QString()));
    // A missing province or address becomes an empty string, so a point with neither shows a
    // single space.
    cell->detailPlaceLabel->setText(
        QStringLiteral("%1 %2").arg(model.pname.value_or(QString()), model.address.value_or(QString())));
    return cell;
}
