/*
 * Runs the service-point screen with two faces switched by a segmented control. The search face
 * lets the member pick a region and, optionally, a street on a picker panel, then query points.
 * The followed face lists the points a signed-in member follows. Both requests go through
 * DBMessage, with callbacks that hold a shared pointer to the screen. A found list goes to the
 * list screen through "serviceToList", and a tapped followed point opens the detail screen through
 * "serviceToDetail". The picker wheels change `region` as they turn, and a cancel restores the
 * copy taken when the panel opened.
 */
#include "ServicePointViewController.h"

#include "AppDelegate.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Image.h"
#include "Log.h"
#include "LogFormat.h"
#include "NotificationCenter.h"
#include "PickerRow.h"
#include "ProgressHUD.h"
#include "ServiceDetailViewController.h"
#include "ServiceListPointViewController.h"
#include "ServiceListTableViewCell.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "Theme.h"

REGISTER_VIEW_CONTROLLER(ServicePointViewController)

namespace {
// The place label's text before a region is confirmed: at most two characters, so that the
// checks on its length tell a confirmed region from none.
const QString placePlaceholder = QStringLiteral("未选");
} // namespace

ServicePointViewController::ServicePointViewController() {
    // Both faces run to the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

// The callbacks capture this pointer, so the screen stays alive until each request's answer or
// failure has run.
std::shared_ptr<ServicePointViewController> ServicePointViewController::self() {
    return std::static_pointer_cast<ServicePointViewController>(sharedFromThis());
}

void ServicePointViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    buildSearchFace();

    // The observer is added before the faces are used. Its callback does anything only while the
    // followed face is selected.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("autoRefreshList"),
                                                    [this](const std::any&) { autoRefreshList(); });
    titleLabel->setText(QStringLiteral("服务网点"));
    // The region data loads from the app's database, or from null when there is no app delegate.
    region.load(sharedAppDelegate() ? sharedAppDelegate()->database.get() : nullptr);
    queryPointArray.clear();
    // Only the search face shows at first, matching segment 0 chosen in buildSearchFace.
    viewTwo->setHidden(true);
    streetLabel->setFont(Font::systemFontOfSize(11));
}

void ServicePointViewController::buildSearchFace() {
    View* root = view();
    root->setBackgroundColor(QColor(240, 240, 244));
    const double height = sharedAppDelegate() ? sharedAppDelegate()->mainFrame.height : Device::screenHeight();

    segmentedControl = new SegmentedControl({QStringLiteral("网点查询"), QStringLiteral("我的关注")}, root);
    segmentedControl->setObjectName(QStringLiteral("segmentedControl"));
    segmentedControl->setFrame(Rect{40, 75, 240, 29});
    segmentedControl->setTintColor(themeColor());
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->addTarget(ControlEvent::ValueChanged, [this](Control* sender) {
        pressChangeSegmentAction(qobject_cast<SegmentedControl*>(sender));
    });

    // Both faces start at 114, just under the control (75 + 29 = 104, plus 10), and have the same
    // size. Hiding one therefore shows the other in the same place.
    const double faceTop = 114;
    viewOne = new View(Rect{0, faceTop, 320, height - faceTop}, root);
    viewOne->setObjectName(QStringLiteral("viewOne"));
    placeBtn = regionPickerRow(viewOne, 10, QStringLiteral("地区"), &placeLabel, QStringLiteral("placeLabel"));
    placeLabel->setText(placePlaceholder);
    placeBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressSelectPlaceBtn(); });
    streetBtn = regionPickerRow(viewOne, 53, QStringLiteral("街道"), &streetLabel, QStringLiteral("streetLabel"));
    streetLabel->setText(streetPlaceholder);
    streetBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressSelectStreetBtn(); });

    searchBtn = new Button(Rect{20, 127, 280, 44}, viewOne);
    searchBtn->setObjectName(QStringLiteral("searchBtn"));
    searchBtn->setBackgroundColor(themeColor());
    searchBtn->setTitle(QStringLiteral("查询"));
    searchBtn->setTitleColor(Qt::white);
    searchBtn->setTitleColor(QColor(170, 170, 170), ControlStateHighlighted);
    searchBtn->setTitleFont(Font::systemFontOfSize(17));
    searchBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressSearchPointBtn(); });

    viewTwo = new View(Rect{0, faceTop, 320, height - faceTop}, root);
    viewTwo->setObjectName(QStringLiteral("viewTwo"));
    focusStoreTableView = new TableView(Rect{0, 0, 320, height - faceTop}, TableViewStyle::Plain, viewTwo);
    focusStoreTableView->setObjectName(QStringLiteral("focusStoreTableView"));
    focusStoreTableView->setDataSource(this);
    focusStoreTableView->setDelegate(this);
}

void ServicePointViewController::viewWillAppear(bool animated) {
    BaseNavBarViewController::viewWillAppear(animated);
    // isCurrentVC is set on every appearance and cleared only by autoRefreshList. A refresh
    // started while another screen is in front therefore runs quietly, and coming back turns
    // messages on again.
    isCurrentVC = true;
}

void ServicePointViewController::autoRefreshList() {
    // With the search face shown the list is fetched when the member next asks for it.
    if (!segmentedControl || segmentedControl->selectedSegmentIndex() != 1) return;
    // Cleared before the fetch so that its progress, empty-list and failure messages stay hidden.
    // For example, unfollowing the last point on the detail screen stores an empty list here
    // without the "暂无服务网点" message.
    isCurrentVC = false;
    getMyFocusServicePointMethod();
}

// ---- pickers

void ServicePointViewController::pressSelectPlaceBtn() {
    isStreet = false;
    // The panel's buttons live in this screen's view, so they never outlast the screen; a
    // strong hold on it here would keep a closed screen alive for good.
    if (!PickerPriceView::preparePanel(
            pickerPriceView, this, this, [this](Control*) { closePicker(); }, [this](Control*) { donePicker(); }))
        return;
    // The street label goes back to the placeholder as soon as the panel opens, even if the member
    // then cancels. The query sends no street while the placeholder shows.
    streetLabel->setText(streetPlaceholder);
    // This copy is what closePicker restores, since didSelectRow changes `region` while the wheels
    // turn.
    regionBeforePicking_ = region;
    pickerPriceView->showOn(view());
    region.showRegionWheels(pickerPriceView->pricePicker);
}

void ServicePointViewController::pressSelectStreetBtn() {
    // The placeholder has two characters, so fewer than three means no region has been confirmed.
    // queryServicePointMethod uses the same test.
    if (placeLabel->text().size() < 3) {
        ProgressHUD::showShortError(QStringLiteral("请先选择地区"));
        return;
    }
    isStreet = true;
    // The panel is prepared only by a region pick, which must come first for the label test above
    // to pass. Without a panel nothing opens.
    if (!pickerPriceView) return;
    regionBeforePicking_ = region;
    pickerPriceView->showOn(view());
    region.showStreetWheel(pickerPriceView->pricePicker);
}

void ServicePointViewController::closePicker() {
    // The wheels changed the held entries as they turned; cancelling puts back the ones the
    // labels show, so that the next request sends what the member sees.
    region = regionBeforePicking_;
    if (pickerPriceView) pickerPriceView->close();
}

void ServicePointViewController::donePicker() {
    if (isStreet) {
        // A county without streets has no name to show: the label keeps saying no street is chosen.
        if (region.streetDic) streetLabel->setText(region.streetDic->value(QStringLiteral("name")));
    } else {
        // The place label takes the region's text only on Done. This is what later lets the length
        // tests treat the region as confirmed.
        placeLabel->setText(region.placeText());
    }
    if (pickerPriceView) pickerPriceView->close();
}

int ServicePointViewController::numberOfComponentsInPickerView(PickerView*) {
    // Street picking uses one wheel; region picking uses three, each sized by region.rowCount for
    // its component.
    return isStreet ? 1 : 3;
}

int ServicePointViewController::numberOfRowsInComponent(PickerView*, int component) {
    return isStreet ? int(region.streetArray.size()) : region.rowCount(component);
}

QWidget* ServicePointViewController::viewForRow(PickerView*, int row, int component, QWidget*) {
    return isStreet ? region.streetRowView(row) : region.regionRowView(row, component);
}

void ServicePointViewController::didSelectRow(PickerView* picker, int row, int component) {
    if (isStreet) {
        region.pickStreet(row);
        return;
    }
    region.pickRegion(picker, row, component);
}

// ---- search

void ServicePointViewController::pressSearchPointBtn() {
    queryServicePointMethod();
}

void ServicePointViewController::queryServicePointMethod() {
    if (placeLabel->text().size() <= 2) {
        ProgressHUD::showShortError(QStringLiteral("请选择地区"));
        return;
    }
    // The street code is sent only when the label shows a confirmed street, otherwise as an empty
    // value. So a street left in `region` by a cancelled pick is not sent.
    const QMap<QString, QString> params{
        {QStringLiteral("province"), RegionSelection::codeOf(region.provinceDic)},
        {QStringLiteral("city"), RegionSelection::codeOf(region.cityDic)},
        {QStringLiteral("county"), RegionSelection::codeOf(region.countryDic)},
        {QStringLiteral("stree"), streetLabel->text() == streetPlaceholder ? QString()
                                                                           : RegionSelection::codeOf(region.streetDic)},
    };
    ProgressHUD::showWithStatus(QStringLiteral("查询中..."));
    auto self = this->self();
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Site/Query.ashx"), [self](const QJsonValue& answer) { self->searchAnswered(answer); },
        [self](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            ProgressHUD::showErrorWithStatus(QStringLiteral("查询失败"));
        });
}

void ServicePointViewController::searchAnswered(const QJsonValue& answer) {
    Log::info(Envelope::msg(answer));
    if (!Envelope::isSuccess(answer)) {
        SignInRecord::reLoginMethod(this, answer);
        ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
        return;
    }
    // Items that are not records (null, texts) name no point and are passed over.
    const QList<ServicePointModel> found = ServicePointModel::listFromJson(Envelope::list(answer));
    if (found.isEmpty()) {
        ProgressHUD::showErrorWithStatus(QStringLiteral("暂无服务网点"));
    } else {
        // queryPointArray is replaced only by a non-empty result, so the list screen never opens
        // empty. The previous result stays when nothing is found.
        queryPointArray = found;
        performSegueWithIdentifier(QStringLiteral("serviceToList"), self());
        ProgressHUD::dismiss();
    }
    if (focusStoreTableView) focusStoreTableView->reloadData();
}

// ---- followed points

void ServicePointViewController::pressChangeSegmentAction(SegmentedControl* sender) {
    if (!sender) return;
    // Segment 0 needs no sign-in: it just shows the search face.
    if (sender->selectedSegmentIndex() == 0) {
        viewOne->setHidden(false);
        viewTwo->setHidden(true);
        return;
    }
    if (SignInRecord::isLogin()) {
        viewOne->setHidden(true);
        viewTwo->setHidden(false);
        // The list is fetched whenever it is still empty. After an empty answer, each later switch
        // to this face asks again; otherwise changes arrive through autoRefreshList.
        if (myFocusArray.isEmpty()) getMyFocusServicePointMethod();
        return;
    }
    // Not signed in: the login screen is presented if the app has one, and the control goes back
    // to segment 0, whose face was never hidden.
    if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv) presentViewController(app->loginNv, true);
    segmentedControl->setSelectedSegmentIndex(0);
}

void ServicePointViewController::getMyFocusServicePointMethod() {
    // A token or member id missing from the sign-in record is sent as an empty string.
    const QMap<QString, QString> params{
        {QStringLiteral("token"), SignInRecord::value(QStringLiteral("Token")).value_or(QString())},
        {QStringLiteral("mid"), SignInRecord::value(QStringLiteral("Id")).value_or(QString())},
    };
    if (isCurrentVC) ProgressHUD::showWithStatus(QStringLiteral("加载中..."));
    auto self = this->self();
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Site/FocusList.ashx"),
        [self](const QJsonValue& answer) { self->focusListAnswered(answer); },
        [self](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            if (self->isCurrentVC) ProgressHUD::showErrorWithStatus(QStringLiteral("加载失败"));
        });
}

void ServicePointViewController::focusListAnswered(const QJsonValue& answer) {
    Log::info(Envelope::msg(answer));
    if (!Envelope::isSuccess(answer)) {
        if (isCurrentVC) ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
        return;
    }
    const QList<ServicePointModel> followed = ServicePointModel::listFromJson(Envelope::list(answer));
    // A non-empty list is always stored, but an empty one only in a quiet refresh. While this
    // screen is in front, an empty answer keeps the old list and shows "暂无服务网点".
    if (!followed.isEmpty() || !isCurrentVC) {
        myFocusArray = followed;
        if (isCurrentVC) ProgressHUD::dismiss();
    } else {
        ProgressHUD::showErrorWithStatus(QStringLiteral("暂无服务网点"));
    }
    if (focusStoreTableView) focusStoreTableView->reloadData();
}

int ServicePointViewController::numberOfRowsInSection(TableView*, int) {
    return int(myFocusArray.size());
}

TableViewCell* ServicePointViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    // The row is read with at(), which relies on the table asking only for rows below
    // myFocusArray's size.
    return ServiceListTableViewCell::rowFor(tableView, myFocusArray.at(indexPath.row));
}

void ServicePointViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A row outside the list is ignored, and no segue runs.
    if (indexPath.row < 0 || indexPath.row >= myFocusArray.size()) return;
    tempModel = myFocusArray.at(indexPath.row);
    performSegueWithIdentifier(QStringLiteral("serviceToDetail"), self());
}

void ServicePointViewController::prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    BaseNavBarViewController::prepareForSegue(segue, sender);
    // The list screen gets its own copy of the last non-empty search result. The detail screen
    // gets the kept point's id, empty when the point has none.
    if (segue.identifier == QLatin1String("serviceToList")) {
        if (auto list = std::dynamic_pointer_cast<ServiceListPointViewController>(segue.destination))
            list->setDataSourceArray(queryPointArray);
    } else if (segue.identifier == QLatin1String("serviceToDetail") && tempModel) {
        if (auto detail = std::dynamic_pointer_cast<ServiceDetailViewController>(segue.destination))
            detail->setServiceId(tempModel->addressId.value_or(QString()));
    }
}
