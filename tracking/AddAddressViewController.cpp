/*
 * Adds or changes one address-book entry. viewDidLoad builds the form and fills the three region
 * lists from the local database, each level starting on the first row of the level above; in
 * change mode it then loads the entry from the server. Confirm goes to the add or change path, and
 * each path validates the form, posts its parameters through AddressBookRequest and hands the
 * answer to saved. saved announces the refresh and leaves the screen. A change can only be sent
 * once the entry has loaded, because its id and region codes come from the loaded record.
 */
#include "AddAddressViewController.h"

#include "AddressBookRequest.h"
#include "AppDelegate.h"
#include "CommonAddressViewController.h"
#include "Envelope.h"
#include "Log.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(AddAddressViewController)

AddAddressViewController::AddAddressViewController() {
    setHidesBottomBarWhenPushed(true);
}

AddAddressViewController::~AddAddressViewController() = default;

// Returns no rows when there is no parent or no database; otherwise it returns the rows stored
// under the parent's "code".
QList<AddAddressViewController::Region>
AddAddressViewController::regionsUnder(const std::optional<Region>& parent) const {
    AppDelegate* app = sharedAppDelegate();
    if (!parent || !app || !app->database) return {};
    return app->database->selectAddressFromTable(parent->value(QStringLiteral("code")));
}

void AddAddressViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    buildForm();

    // Asking under code "0" gives the provinces. Each lower wheel starts on the first row of the
    // wheel above; an empty level leaves its choice empty, and so every level below it comes out
    // empty too.
    provinceArray = regionsUnder(Region{{QStringLiteral("code"), QStringLiteral("0")}});
    provinceDic = provinceArray.isEmpty() ? std::nullopt : std::optional<Region>(provinceArray.first());
    cityArray = regionsUnder(provinceDic);
    cityDic = cityArray.isEmpty() ? std::nullopt : std::optional<Region>(cityArray.first());
    countryArray = regionsUnder(cityDic);
    countryDic = countryArray.isEmpty() ? std::nullopt : std::optional<Region>(countryArray.first());

    addTapGestureRecognizer(view(), [this](TapGestureRecognizer*) { keyboardHide(); });

    // isEdit_ must already be "YES" when the view loads for change mode, which hides the detail
    // label and fetches the entry.
    if (isChangeMode()) {
        titleLabel->setText(QStringLiteral("编辑地址"));
        detailLabel->setHidden(true);
        getAddressFromServerMethod();
    } else {
        titleLabel->setText(QStringLiteral("新增地址"));
        detailLabel->setHidden(false);
    }
}

void AddAddressViewController::getAddressFromServerMethod() {
    if (addressId_.isEmpty()) {
        // An entry the book listed without an id: there is nothing to ask for.
        Log::info(QStringLiteral("address entry without an id: not loaded"));
        AddressBookRequest::refuseToSend(this, QStringLiteral("加载失败"));
        return;
    }
    // The shared pointer captured by the callback keeps the controller alive until the answer
    // arrives.
    auto self = std::static_pointer_cast<AddAddressViewController>(sharedFromThis());
    AddressBookRequest::post(
        self, {{QStringLiteral("id"), addressId_}},
        {QStringLiteral("MA/Show.ashx"), QStringLiteral("加载中..."), QStringLiteral("加载失败")},
        [self](const QJsonValue& answer) { self->showEntry(answer); });
}

void AddAddressViewController::showEntry(const QJsonValue& answer) {
    const QJsonValue data = Envelope::data(answer);
    if (!data.isObject()) {
        // A success that carries no entry leaves nothing to change: saving stays refused.
        Log::info(QStringLiteral("address entry answer without an entry"));
        ProgressHUD::showErrorWithStatus(QStringLiteral("加载失败"));
        return;
    }
    ProgressHUD::dismiss();
    editAddressShowModel = EditAddressShowModel::fromJson(data);
    fillAddressUI();
}

// The text fields take the loaded entry's values, empty where a value is missing, but the region
// label is built from the names the address book handed over, not from the entry.
void AddAddressViewController::fillAddressUI() {
    if (!editAddressShowModel) return;
    nameTextFd->setText(editAddressShowModel->Name.value_or(QString()));
    phoneTextFd->setText(editAddressShowModel->Mobile.value_or(QString()));
    detailPlaceTextFd->setText(editAddressShowModel->Address.value_or(QString()));
    placeLabel->setText(QStringLiteral("%1/%2/%3").arg(provinceName_, cityName_, countryName_));
}

// Checks run in the order name, mobile, region, and only the first fault is shown; an empty name
// with a bad number reports only the name. The detail address is never checked.
bool AddAddressViewController::checkInput() {
    QString fault;
    if (nameTextFd->text().isEmpty())
        fault = QStringLiteral("请输入姓名");
    else if (!sharedAppDelegate()->validateMobile(phoneTextFd->text()))
        fault = QStringLiteral("请输入正确的手机号");
    else if (placeLabel->text().isEmpty())
        fault = QStringLiteral("请选择所在地");
    if (fault.isEmpty()) return true;
    ProgressHUD::showShortError(fault);
    return false;
}

void AddAddressViewController::pressConfirmBtn(Control*) {
    if (isChangeMode())
        editNewAddressMethod();
    else
        addNewAddressMethod();
}

// The region codes come from the current wheel choices: with no county chosen "-1" is sent, and
// with no province or city an empty string. New entries are always sent as not the default.
void AddAddressViewController::addNewAddressMethod() {
    if (!checkInput()) return;
    const QString code = QStringLiteral("code");
    const QMap<QString, QString> params{
        {QStringLiteral("name"), nameTextFd->text()},
        {QStringLiteral("mobile"), phoneTextFd->text()},
        {QStringLiteral("province"), provinceDic ? provinceDic->value(code) : QString()},
        {QStringLiteral("city"), cityDic ? cityDic->value(code) : QString()},
        {QStringLiteral("county"), countryDic ? countryDic->value(code) : QStringLiteral("-1")},
        {QStringLiteral("address"), detailPlaceTextFd->text()},
        {QStringLiteral("default"), QStringLiteral("0")}};
    auto self = std::static_pointer_cast<AddAddressViewController>(sharedFromThis());
    AddressBookRequest::post(
        self, params,
        {QStringLiteral("MA/Add.ashx"), QStringLiteral("添加中..."), QStringLiteral("添加地址失败")},
        [self](const QJsonValue& answer) { self->saved(true, answer); });
}

void AddAddressViewController::editNewAddressMethod() {
    if (!checkInput()) return;
    // The loaded entry's own id takes priority; the id handed over by the book is used only when
    // the entry carries none.
    const QString id =
        editAddressShowModel ? editAddressShowModel->AddressId.value_or(addressId_) : QString();
    if (!editAddressShowModel || id.isEmpty()) {
        // The entry never loaded: there is no id or region to send back.
        Log::info(QStringLiteral("address change before the entry loaded: not sent"));
        AddressBookRequest::refuseToSend(this, QStringLiteral("修改失败"));
        return;
    }
    // The region codes go back from the loaded record, not from the wheels. A missing county is
    // sent as "-1" and an empty detail address as a single space.
    const EditAddressShowModel& record = *editAddressShowModel;
    const QString detail = detailPlaceTextFd->text();
    const QMap<QString, QString> params{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), nameTextFd->text()},
        {QStringLiteral("mobile"), phoneTextFd->text()},
        {QStringLiteral("province"), record.Province.value_or(QString())},
        {QStringLiteral("city"), record.City.value_or(QString())},
        {QStringLiteral("county"), record.County.value_or(QStringLiteral("-1"))},
        {QStringLiteral("address"), detail.isEmpty() ? QStringLiteral(" ") : detail},
        {QStringLiteral("default"), QStringLiteral("0")}};
    auto self = std::static_pointer_cast<AddAddressViewController>(sharedFromThis());
    AddressBookRequest::post(
        self, params,
        {QStringLiteral("MA/Modify.ashx"), QStringLiteral("修改中..."), QStringLiteral("修改失败")},
        [self](const QJsonValue& answer) { self->saved(false, answer); });
}

// Adding posts the refresh with this controller as its object before the success notice. Changing
// shows the notice first and posts without an object. In both cases the screen then pops itself if
// it sits in a navigation controller.
void AddAddressViewController::saved(bool adding, const QJsonValue& answer) {
    const QString msg = Envelope::msg(answer);
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    if (adding) {
        centre.postNotificationName(CommonAddressViewController::refreshNotification,
                                    std::static_pointer_cast<AddAddressViewController>(sharedFromThis()));
        ProgressHUD::showSuccessWithStatus(msg);
    } else {
        ProgressHUD::showSuccessWithStatus(msg);
        centre.postNotificationName(CommonAddressViewController::refreshNotification);
    }
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
