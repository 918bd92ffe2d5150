/*
 * Runs the delivery-range screen. Two picker rows fill a `RegionSelection` through one shared
 * picker panel, with `isStreet` choosing between the three region wheels and the single street
 * wheel. The search button posts the held codes to "Site/Range.ashx", and the answer fills `range`
 * and `dataSourceArray`. The table shows the range in its header, then a heading row, then one row
 * per point. `selectPath` carries the tapped row into `prepareForSegue`, which hands that point's
 * id to the detail screen.
 */
#include "PutAwayViewController.h"

#include "AppDelegate.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Image.h"
#include "Log.h"
#include "LogFormat.h"
#include "PathTools.h"
#include "PickerRow.h"
#include "ProgressHUD.h"
#include "PutAwayTableViewCell.h"
#include "ServiceDetailViewController.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "Theme.h"

REGISTER_VIEW_CONTROLLER(PutAwayViewController)

namespace {
const QString cellIdentifier = QStringLiteral("PutAwayTableViewCell");
} // namespace

PutAwayViewController::PutAwayViewController() {
    setHidesBottomBarWhenPushed(true);
}

std::shared_ptr<PutAwayViewController> PutAwayViewController::self() {
    return std::static_pointer_cast<PutAwayViewController>(sharedFromThis());
}

void PutAwayViewController::buildScene() {
    View* root = view();
    root->setBackgroundColor(QColor(240, 240, 244));
    // Rows at 74 and 117 overlap by one point: 74 + 44 = 118. So the first row's bottom line lies
    // under the second row's top line, and the two rows show one shared line.
    placeBtn = regionPickerRow(root, 74, QStringLiteral("查询地"), &placeLabel, QStringLiteral("placeLabel"));
    placeLabel->setText(placePlaceholder);
    placeBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressChoosePlaceBtn(); });
    streetBtn =
        regionPickerRow(root, 117, QStringLiteral("街道"), &streetLabel, QStringLiteral("streetLabel"));
    streetLabel->setText(streetPlaceholder);
    streetBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressChooseStreetBtn(); });

    searchBtn = new Button(Rect{20, 172, 280, 40}, root);
    searchBtn->setObjectName(QStringLiteral("searchBtn"));
    searchBtn->setBackgroundColor(themeColor());
    searchBtn->setTitle(QStringLiteral("查询"));
    searchBtn->setTitleColor(Qt::white);
    searchBtn->setTitleColor(QColor(170, 170, 170), ControlStateHighlighted);
    searchBtn->setTitleFont(Font::systemFontOfSize(17));
    searchBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressSearchPutAwayBtn(); });

    // The height of 100 is only a start; `viewDidLoad` stretches the table to the bottom of the
    // screen.
    puawayTableView = new TableView(Rect{0, 222, 320, 100}, TableViewStyle::Plain, root);
    puawayTableView->setObjectName(QStringLiteral("puawayTableView"));
    puawayTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    puawayTableView->setDataSource(this);
    puawayTableView->setDelegate(this);
}

void PutAwayViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    buildScene();
    titleLabel->setText(QStringLiteral("收送范围"));
    // An empty string, not none, so the header reads "未查询" until the first answer arrives.
    range = QString();
    const Rect t = puawayTableView->frame();
    const double height =
        sharedAppDelegate() ? sharedAppDelegate()->mainFrame.height : Device::screenHeight();
    // The table runs from its top to the main frame's bottom. For example, with a height of 568 it
    // gets 568 − 222 = 346.
    puawayTableView->setFrame(Rect{t.x, t.y, t.width, height - t.y});
    // With no app delegate, the database pointer is null and every level of the region stays
    // empty.
    region.load(sharedAppDelegate() ? sharedAppDelegate()->database.get() : nullptr);
}

// ---- pickers

void PutAwayViewController::pressChoosePlaceBtn() {
    // Set before the panel opens, because the picker data source methods consult it for wheel
    // count, rows and views.
    isStreet = false;
    // The panel's buttons live in this screen's view, so they never outlast the screen; a
    // strong hold on it here would keep a closed screen alive for good.
    if (!PickerPriceView::preparePanel(
            pickerPriceView, this, this, [this](Control*) { closePicker(); },
            [this](Control*) { donePicker(); }))
        return;
    // Opening the place panel resets the street label, since picking a place re-reads the streets
    // and holds the first one.
    streetLabel->setText(streetPlaceholder);
    regionBeforePicking_ = region;
    pickerPriceView->showOn(view());
    region.showRegionWheels(pickerPriceView->pricePicker);
}

void PutAwayViewController::pressChooseStreetBtn() {
    // The street wheel needs a confirmed place; the label only changes from its placeholder in
    // `donePicker`.
    if (placeLabel->text() == placePlaceholder) {
        ProgressHUD::showShortError(QStringLiteral("请先选择地区"));
        return;
    }
    isStreet = true;
    // The panel is only created by `preparePanel` in the place path, so the street wheel opens
    // only after the place panel has been opened.
    if (!pickerPriceView) return;
    regionBeforePicking_ = region;
    pickerPriceView->showOn(view());
    region.showStreetWheel(pickerPriceView->pricePicker);
}

void PutAwayViewController::closePicker() {
    // The wheels changed the held entries as they turned; cancelling puts back the ones the
    // labels show, so that the next request sends what the member sees.
    region = regionBeforePicking_;
    if (pickerPriceView) pickerPriceView->close();
}

void PutAwayViewController::donePicker() {
    // A confirm with no street held leaves the street label as it was.
    if (isStreet) {
        if (region.streetDic) streetLabel->setText(region.streetDic->value(QStringLiteral("name")));
    } else {
        placeLabel->setText(region.placeText());
    }
    if (pickerPriceView) pickerPriceView->close();
}

int PutAwayViewController::numberOfComponentsInPickerView(PickerView*) {
    return isStreet ? 1 : 3;
}

int PutAwayViewController::numberOfRowsInComponent(PickerView*, int component) {
    return isStreet ? int(region.streetArray.size()) : region.rowCount(component);
}

QWidget* PutAwayViewController::viewForRow(PickerView*, int row, int component, QWidget*) {
    return isStreet ? region.streetRowView(row) : region.regionRowView(row, component);
}

void PutAwayViewController::didSelectRow(PickerView* picker, int row, int component) {
    if (isStreet) {
        region.pickStreet(row);
        return;
    }
    region.pickRegion(picker, row, component);
}

// ---- query

void PutAwayViewController::pressSearchPutAwayBtn() {
    getPutAwayInfoMethod();
}

void PutAwayViewController::getPutAwayInfoMethod() {
    if (placeLabel->text() == placePlaceholder) {
        ProgressHUD::showShortError(QStringLiteral("请选择查询地"));
        return;
    }
    ProgressHUD::showWithStatus(QStringLiteral("查询中..."));
    // Levels with nothing held send "" through `codeOf`, so a search without a street sends an
    // empty "stree".
    const QMap<QString, QString> params{
        {QStringLiteral("province"), RegionSelection::codeOf(region.provinceDic)},
        {QStringLiteral("city"), RegionSelection::codeOf(region.cityDic)},
        {QStringLiteral("county"), RegionSelection::codeOf(region.countryDic)},
        {QStringLiteral("stree"), RegionSelection::codeOf(region.streetDic)},
    };
    // The shared pointer captured in both callbacks keeps the screen alive until the request
    // answers.
    auto self = this->self();
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Site/Range.ashx"),
        [self](const QJsonValue& answer) { self->rangeAnswered(answer); },
        [self](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            ProgressHUD::showErrorWithStatus(QStringLiteral("查询失败"));
        });
}

void PutAwayViewController::rangeAnswered(const QJsonValue& answer) {
    // On a failed envelope, the list keeps the previous answer's points; the reload only redraws
    // them.
    if (!Envelope::isSuccess(answer)) {
        SignInRecord::reLoginMethod(this, answer);
        ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
        if (puawayTableView) puawayTableView->reloadData();
        return;
    }
    ProgressHUD::dismiss();
    range = JsonRecordBase::textForm(Envelope::value(answer, QStringLiteral("Range")));
    dataSourceArray = PutAwayModel::listFromJson(Envelope::value(answer, QStringLiteral("Site")));
    if (puawayTableView) puawayTableView->reloadData();
}

// ---- list

int PutAwayViewController::numberOfRowsInSection(TableView*, int) {
    // An empty answer shows no rows at all, not even the heading. Otherwise row 0 is the heading,
    // so 3 points give 4 rows.
    return dataSourceArray.isEmpty() ? 0 : int(dataSourceArray.size()) + 1;
}

QWidget* PutAwayViewController::viewForHeaderInSection(TableView*, int) {
    // A new header view is built on every call, so each reload shows the current `range`.
    auto* header = new View(Rect{0, 0, 320, 60});
    header->setObjectName(QStringLiteral("rangeHeader"));
    header->setBackgroundColor(Qt::white);
    auto* label = new Label(Rect{20, 18, 100, 30}, header);
    label->setObjectName(QStringLiteral("rangeLabel"));
    label->setTextColor(Qt::red);
    label->setFont(Font::systemFontOfSize(22));
    // "未查询" shows only while `range` holds an empty string. When `range` is none, the label is
    // blank.
    label->setText(range && range->isEmpty() ? QStringLiteral("未查询") : range.value_or(QString()));
    for (double y : {0.0, 60.0}) {
        auto* line = new View(Rect{0, y, 320, 1}, header);
        line->setBackgroundColor(QColor::fromRgbF(218 / 255.0f, 219 / 255.0f, 228 / 255.0f, 1.0f));
    }
    return header;
}

TableViewCell* PutAwayViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell =
        qobject_cast<PutAwayTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<PutAwayTableViewCell>(cellIdentifier);
    // If the interface file cannot be loaded, a plain cell of the same identifier is returned so
    // the table still gets a row.
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, cellIdentifier);
    const bool heading = indexPath.row == 0;
    cell->placeOneLabel->setHidden(heading);
    cell->placeTwoLabel->setHidden(!heading);
    cell->placeImageView->setHidden(!heading);
    // Data rows are offset by one for the heading. For example, row 2 shows `dataSourceArray[1]`.
    if (!heading)
        cell->placeOneLabel->setText(dataSourceArray.at(indexPath.row - 1).address.value_or(QString()));
    return cell;
}

void PutAwayViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    // Stored before the segue, because `prepareForSegue` receives no index path and reads the row
    // from here.
    selectPath = indexPath.row;
    tableView->deselectRowAtIndexPath(indexPath, true);
    // The heading row and any row past the list open nothing.
    if (indexPath.row == 0 || indexPath.row > dataSourceArray.size()) return;
    performSegueWithIdentifier(QStringLiteral("putAwatToServiceDetail"), sharedFromThis());
}

void PutAwayViewController::prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    BaseNavBarViewController::prepareForSegue(segue, sender);
    if (segue.identifier != QLatin1String("putAwatToServiceDetail")) return;
    // The same one-row offset as in `cellForRowAtIndexPath`, checked again because `selectPath`
    // may be stale.
    const int index = selectPath - 1;
    if (index < 0 || index >= dataSourceArray.size()) return;
    if (auto detail = std::dynamic_pointer_cast<ServiceDetailViewController>(segue.destination))
        detail->setServiceId(dataSourceArray.at(index).address_id.value_or(QString()));
}
