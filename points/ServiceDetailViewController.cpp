/*
 * Runs the service-point detail screen: a map, a bar with the follow button, and a table of five
 * facts. `viewDidLoad` builds the view and requests the point by `serviceId_`. The answer fills
 * `serviceDetailModel`, starts a geocode of its address and reloads the rows. Follow state lives
 * only in the button image: `viewWillAppear` queries it, the button toggles it, and
 * `postFollowOperation` carries every follow request. Tapping the phone row offers the numbers
 * split from `ServiceTel` in an action sheet.
 */
#include "ServiceDetailViewController.h"

#include "AppDelegate.h"
#include "Application.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Image.h"
#include "Log.h"
#include "LogFormat.h"
#include "MapServices.h"
#include "NotificationCenter.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "ServiceDetailTableViewCell.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"

#include <QUrl>

REGISTER_VIEW_CONTROLLER(ServiceDetailViewController)

namespace {
const QString cellIdentifier = QStringLiteral("ServiceDetailTableViewCell");
const QColor lineColor(218, 219, 228);
// The map spans 64 to 270, then the 44-point bar follows, so the table starts at 270 + 44 = 314.
constexpr double tableTop = 314;
} // namespace

ServiceDetailViewController::ServiceDetailViewController() {
    // The facts run to the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

ServiceDetailViewController::~ServiceDetailViewController() {
    // The map and the search client go with the view; neither may call back into a screen
    // that is being destroyed.
    if (mapView) mapView->setDelegate(nullptr);
    if (search) search->setDelegate(nullptr);
}

std::shared_ptr<ServiceDetailViewController> ServiceDetailViewController::self() {
    return std::static_pointer_cast<ServiceDetailViewController>(sharedFromThis());
}

void ServiceDetailViewController::buildScene() {
    View* root = view();
    auto* bar = new View(Rect{0, 270, 320, 44}, root);
    bar->setObjectName(QStringLiteral("focusBar"));
    bar->setBackgroundColor(Qt::white);
    auto* line = new View(Rect{0, 43, 320, 1}, bar);
    line->setBackgroundColor(lineColor);
    storePlaceLabel = new Label(Rect{15, 0, 190, 44}, bar);
    storePlaceLabel->setObjectName(QStringLiteral("storePlaceLabel"));
    storePlaceLabel->setFont(Font::systemFontOfSize(15));
    storePlaceLabel->setTextColor(QColor(102, 102, 102));
    storePlaceLabel->setText(QStringLiteral("网点信息"));
    focusBtn = new Button(Rect{220, 0, 44, 44}, bar);
    focusBtn->setObjectName(QStringLiteral("focusBtn"));
    // The button opens as not followed; `viewWillAppear` corrects it once the follow query
    // answers.
    focusBtn->setImage(notFollowedImage, ControlStateNormal);
    focusLabel = new Label(Rect{262, 0, 50, 44}, bar);
    focusLabel->setObjectName(QStringLiteral("focusLabel"));
    focusLabel->setFont(Font::systemFontOfSize(15));
    focusLabel->setTextColor(QColor(0x0B, 0x6E, 0x8A));
    focusLabel->setText(QStringLiteral("关注"));

    serviceDetailTableView = new TableView(Rect{0, tableTop, 320, 100}, TableViewStyle::Plain, root);
    serviceDetailTableView->setObjectName(QStringLiteral("serviceDetailTableView"));
    serviceDetailTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    serviceDetailTableView->setDataSource(this);
    serviceDetailTableView->setDelegate(this);
}

void ServiceDetailViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    buildScene();
    titleLabel->setText(QStringLiteral("服务网点详情"));

    setAutomaticallyAdjustsScrollViewInsets(false);
    const Rect t = serviceDetailTableView->frame();
    const double height = sharedAppDelegate() ? sharedAppDelegate()->mainFrame.height : Device::screenHeight();
    serviceDetailTableView->setFrame(Rect{t.x, t.y, t.width, height - t.y});

    // Creates `mapView`, which the next lines dereference, so it must run first.
    initMapView();
    mapView->setDelegate(this);
    mapView->setShowsCompass(false);
    mapView->setUserTrackingMode(UserTrackingMode::Follow);
    mapView->setZoomLevel(14, true);

    search = new GeocodeSearch(MapServices::apiKey(), this, this);

    // Indexed by table row: the icon of row n is entry n.
    imageArray = {QStringLiteral("detail-place.png"), QStringLiteral("detail-star.png"),
                  QStringLiteral("detail-ZRXXX.png"), QStringLiteral("detail-time.png"),
                  QStringLiteral("detail-phone.png")};

    focusBtn->addTarget(ControlEvent::TouchUpInside, [this](Control*) { pressChangeFocusBtn(); });
    getDetailServicePointMethod();
}

void ServiceDetailViewController::initMapView() {
    mapView = new MapView(Rect{0, 64, 320, 206});
    mapView->setObjectName(QStringLiteral("mapView"));
    view()->addSubview(mapView);
    // The location manager is only created when the reported system version is 8.0 or above.
    if (Device::systemVersion().toDouble() >= 8.0) {
        locationManager = std::make_unique<LocationManager>();
        locationManager->requestAlwaysAuthorization();
    }
}

void ServiceDetailViewController::viewWillAppear(bool animated) {
    BaseNavBarViewController::viewWillAppear(animated);
    // Checked on every appearance, so returning from the login screen refreshes the follow state.
    if (SignInRecord::isLogin())
        isFocusServicePointMethod();
    else
        showFocusState(false);
}

// ---- the point's record

void ServiceDetailViewController::getDetailServicePointMethod() {
    ProgressHUD::showWithStatus(QStringLiteral("加载中..."));
    auto self = this->self();
    DBMessage::shareInstance()->callInterfaceByType(
        {{QStringLiteral("id"), serviceId_}}, QStringLiteral("Site/Show.ashx"),
        [self](const QJsonValue& answer) { self->detailAnswered(answer); },
        [self](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            ProgressHUD::showErrorWithStatus(QStringLiteral("加载失败"));
        });
}

void ServiceDetailViewController::detailAnswered(const QJsonValue& answer) {
    // The envelope's message is logged whether or not the call succeeded.
    Log::info(Envelope::msg(answer));
    if (!Envelope::isSuccess(answer)) {
        SignInRecord::reLoginMethod(this, answer);
        ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
        if (serviceDetailTableView) serviceDetailTableView->reloadData();
        return;
    }
    ProgressHUD::dismiss();
    serviceDetailModel = ServiceDetailModel::fromJson(Envelope::data(answer));
    const ServiceDetailModel& m = *serviceDetailModel;
    // The geocode key joins `CName`, `COName` and `Address` with no separator between them.
    searchGeocodeWithKey(m.CName.value_or(QString()) + m.COName.value_or(QString()) + m.Address.value_or(QString()));
    if (serviceDetailTableView) serviceDetailTableView->reloadData();
}

// ---- rows

Size ServiceDetailViewController::textSizeForText(const QString& text) {
    // Measured at the label's 220-point width with the row's 16-point font, capped at 1000 high.
    return Label::sizeForText(text, Font::systemFontOfSize(16), 220, 1000);
}

QString ServiceDetailViewController::rowText(int row) const {
    const ServiceDetailModel m = serviceDetailModel.value_or(ServiceDetailModel());
    // Row 0 is the address, 1 the send service, 2 the code, 3 the hours, and 4 or above the phone
    // text.
    switch (row) {
    case 0: return m.PName.value_or(QString()) + m.COName.value_or(QString()) + m.Address.value_or(QString());
    case 1: return QStringLiteral("寄件服务:%1").arg(m.Service.value_or(QString()));
    case 2: return m.Code.value_or(QString());
    case 3: return m.ServiceTime.value_or(QString());
    default: return m.ServiceTel.value_or(QString());
    }
}

double ServiceDetailViewController::heightForRowAtIndexPath(TableView*, IndexPath indexPath) {
    // Only the first two rows grow with their text. For example, 40 points of text give a 70-point
    // row; every other row is 50.
    if (indexPath.row <= 1) return textSizeForText(rowText(indexPath.row)).height + 30;
    return 50;
}

TableViewCell* ServiceDetailViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell = qobject_cast<ServiceDetailTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<ServiceDetailTableViewCell>(cellIdentifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, cellIdentifier);

    const int row = indexPath.row;
    const QString text = rowText(row);
    cell->nameLabel->setText(text);
    const Rect label = cell->nameLabel->frame();
    const Rect line = cell->seperateLineView->frame();
    if (row <= 1) {
        const double measured = textSizeForText(text).height;
        cell->nameLabel->setNumberOfLines(0);
        cell->nameLabel->setFrame(Rect{label.x, label.y, label.width, measured});
        // The line goes at `measured` + 29, the last point of the `measured` + 30 row height.
        cell->seperateLineView->setFrame(Rect{line.x, measured + 29, line.width, line.height});
    } else {
        // A cell that served a tall row before comes back to the one-line layout.
        cell->nameLabel->setNumberOfLines(1);
        // Fixed frames for the 50-point row, with the line at 49, its last point.
        cell->nameLabel->setFrame(Rect{label.x, 15, label.width, 20});
        cell->seperateLineView->setFrame(Rect{line.x, 49, line.width, line.height});
    }
    cell->setAccessoryType(row == 4 ? TableViewCellAccessoryType::DisclosureIndicator
                                    : TableViewCellAccessoryType::None);
    // `value()` gives an empty name for a row past the array, so no icon is shown.
    cell->logoImageView->setImage(imageArray.value(row));
    return cell;
}

void ServiceDetailViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row != 4) return;
    const QStringList numbers = phoneNumbers();
    if (numbers.isEmpty()) return; // nothing to call
    // The sheet holds only a weak pointer, so an open sheet does not keep a closed screen alive.
    std::weak_ptr<ServiceDetailViewController> weak = self();
    callSheet = ActionSheet::make(QStringLiteral("拨打电话"), [weak](int index) {
        if (auto screen = weak.lock()) screen->actionSheetClickedButtonAtIndex(index);
    });
    for (const QString& number : numbers) callSheet->addButtonWithTitle(number);
    callSheet->setDestructiveButtonIndex(0);
    // The cancel button comes after all the numbers. With 2 numbers, cancel is index 2, which
    // `actionSheetClickedButtonAtIndex` ignores as out of range.
    callSheet->setCancelButtonIndex(callSheet->addButtonWithTitle(QStringLiteral("取消")));
    callSheet->showInView(view());
}

QStringList ServiceDetailViewController::phoneNumbers() const {
    QStringList numbers;
    if (!serviceDetailModel) return numbers;
    // Numbers are separated by '/'. For example, "A/ /B" gives "A" and "B"; blank parts are
    // dropped, while kept parts keep their own spacing.
    for (const QString& n : serviceDetailModel->ServiceTel.value_or(QString()).split(QLatin1Char('/')))
        if (!n.trimmed().isEmpty()) numbers << n;
    return numbers;
}

void ServiceDetailViewController::actionSheetClickedButtonAtIndex(int buttonIndex) {
    const QStringList numbers = phoneNumbers();
    if (buttonIndex < 0 || buttonIndex >= numbers.size()) return;
    // Blanks inside a number only group its digits for the eye.
    const QString number = QString(numbers.at(buttonIndex)).remove(QLatin1Char(' '));
    // In strict mode, a number that cannot form a valid URL is only logged and not dialled.
    const QUrl url(QStringLiteral("tel://%1").arg(number), QUrl::StrictMode);
    if (!url.isValid()) {
        Log::info(QStringLiteral("no phone address for %1").arg(numbers.at(buttonIndex)));
        return;
    }
    if (Application* app = Application::shared()) app->openURL(url);
}

// ---- follow state

void ServiceDetailViewController::showFocusState(bool followed) {
    focusBtn->setImage(followed ? followedImage : notFollowedImage, ControlStateNormal);
    focusLabel->setText(followed ? QStringLiteral("已关注") : QStringLiteral("关注"));
}

bool ServiceDetailViewController::showsFollowed() const {
    // The button image is the screen's only record of follow state, so toggling depends on
    // `showFocusState` having run.
    return focusBtn && focusBtn->imageNameForState(ControlStateNormal) == followedImage;
}

void ServiceDetailViewController::pressChangeFocusBtn() {
    if (!SignInRecord::isLogin()) {
        // Without a login, the tap opens the login screen instead of toggling.
        if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv) presentViewController(app->loginNv, true);
        return;
    }
    if (showsFollowed())
        cancelFocusServicePointMethod();
    else
        addFocusServicePointMethod();
}

void ServiceDetailViewController::postFollowOperation(const QString& operation,
                                                      std::function<void(const QJsonValue&)> answered) {
    // "mid" is the signed-in member's "Id" from the sign-in record, and "sid" is the point shown.
    const QMap<QString, QString> params{
        {QStringLiteral("mid"), SignInRecord::value(QStringLiteral("Id")).value_or(QString())},
        {QStringLiteral("sid"), serviceId_},
    };
    auto self = this->self();
    DBMessage::shareInstance()->callInterfaceByType(
        params, operation,
        [self, answered = std::move(answered)](const QJsonValue& answer) {
            Log::info(Envelope::msg(answer));
            answered(answer);
        },
        [self](const HttpError& error) { Log::info(LogFormat::describe(error)); });
}

void ServiceDetailViewController::isFocusServicePointMethod() {
    auto self = this->self();
    // Only a success envelope counts as followed; any failure shows not followed and goes through
    // the re-login check.
    postFollowOperation(QStringLiteral("Site/IsFocus.ashx"), [self](const QJsonValue& answer) {
        if (Envelope::isSuccess(answer)) {
            self->showFocusState(true);
            return;
        }
        SignInRecord::reLoginMethod(self.get(), answer);
        self->showFocusState(false);
    });
}

void ServiceDetailViewController::addFocusServicePointMethod() {
    auto self = this->self();
    postFollowOperation(QStringLiteral("Site/AddFocus.ashx"), [self](const QJsonValue& answer) {
        if (Envelope::isSuccess(answer)) {
            self->showFocusState(true);
            // Posted only on success, so observers of "autoRefreshList" reload after a real
            // change.
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("autoRefreshList"));
            return;
        }
        // A failed follow leaves the button in its prior, not-followed state.
        self->showFocusState(false);
        ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
    });
}

void ServiceDetailViewController::cancelFocusServicePointMethod() {
    auto self = this->self();
    postFollowOperation(QStringLiteral("Site/CancelFocus.ashx"), [self](const QJsonValue& answer) {
        if (Envelope::isSuccess(answer)) {
            self->showFocusState(false);
            NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("autoRefreshList"));
            return;
        }
        // A failed unfollow puts the followed state back before the error shows.
        self->showFocusState(true);
        ProgressHUD::showErrorWithStatus(Envelope::msg(answer));
        SignInRecord::reLoginMethod(self.get(), answer);
    });
}
