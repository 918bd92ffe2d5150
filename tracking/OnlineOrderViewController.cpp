/*
 * Runs the online-order form. viewDidLoad stacks the sender and receiver panel above the goods
 * panel in a scroll view, wires their controls and asks the service for the member's default
 * sender. orderDic carries the order: the default sender or an address-book choice fills sendInfo
 * or receiveInfo, the pay-way buttons set sendPayInfo, and pressSubmitBtn copies the goods fields
 * in before the confirmation segue hands it on. whichType must be set before the address-book
 * segue, because the address that comes back through the reFreshOnlineAddress notification is
 * filed by it. The insured value is held to 20000 when its field ends editing and again at submit.
 */
#include "OnlineOrderViewController.h"

#include "AppDelegate.h"
#include "CommonAddressViewController.h"
#include "ConfirmOrderViewController.h"
#include "DBMessage.h"
#include "Dispatch.h"
#include "Envelope.h"
#include "Log.h"
#include "LogFormat.h"
#include "NotificationCenter.h"
#include "OrderWeight.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

#include <QPointer>
#include <QRegularExpression>
#include <limits>

REGISTER_VIEW_CONTROLLER(OnlineOrderViewController)

namespace {
const QColor kFormBackground = rgb(240, 240, 240);
// Compared with the leading integer of the insured-value field; the error notice where it is used
// quotes the same amount.
constexpr qint64 kInsuredValueLimit = 20000;
// A time label whose text is this length or shorter counts as no time chosen, so a chosen time
// must be longer than that.
constexpr int kUnchosenTimeLength = 4;

// The phone's whole-number reading of a text: its leading integer part (blanks and a sign
// allowed), 0 when there is none; huge numbers stop at the largest integer.
qint64 leadingInteger(const QString& text) {
    // Example: "  -12kg" matches with the sign "-" and the digits "12" and gives -12; "kg12" does
    // not match and gives 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?)([0-9]+)"));
    const QRegularExpressionMatch m = leading.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    const qint64 value = m.captured(2).toLongLong(&ok);
    // Digits too long for a qint64 make toLongLong fail, so the magnitude becomes the largest
    // qint64, and a minus sign then negates it.
    const qint64 magnitude = ok ? value : std::numeric_limits<qint64>::max();
    return m.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}
} // namespace

OnlineOrderViewController::OnlineOrderViewController() {
    // The form scrolls down to the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

// Casts this form's shared owner to the form's own type, so that blocks capturing it keep the form
// alive and can call its members.
std::shared_ptr<OnlineOrderViewController> OnlineOrderViewController::self() {
    return std::static_pointer_cast<OnlineOrderViewController>(sharedFromThis());
}

// The goods panel's six text fields. viewDidLoad makes the form the delegate of each one, which
// routes their editing to textFieldDidBeginEditing and textFieldDidEndEditing.
QList<TextField*> OnlineOrderViewController::textFields() const {
    return {expressInfoView->sendProductTextFd, expressInfoView->weightTextFd,  expressInfoView->remarkTextFd,
            expressInfoView->priceTextFd,       expressInfoView->finalPriceTextFd, expressInfoView->countTextFd};
}

void OnlineOrderViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    // Observed for the form's life only: the centre drops the observer with the form.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("reFreshOnlineAddress"), [this](const std::any& object) { reFreshOnlineAddress(object); });
    titleLabel->setText(QStringLiteral("在线下单"));
    setAutomaticallyAdjustsScrollViewInsets(false);

    componentOneRow = 0;
    componentTwoRow = 0;
    firstTimeArray.clear();
    secondTimeArray.clear();

    orderDic = std::make_shared<OrderDictionary>();
    // Pay way "1" stands until a pay-way button is pressed; pressSubmitBtn reads this value.
    orderDic->setValue(QStringLiteral("sendPayInfo"), QStringLiteral("1"));

    const double mainHeight = sharedAppDelegate()->mainFrame.height;
    // The page body: from under the drawn bar to the bottom of the screen.
    scrollView = new ScrollView(Rect{0, 64, 320, mainHeight - 64});
    scrollView->setObjectName(QStringLiteral("scrollView"));
    view()->addSubview(scrollView);
    // The bar stays above the page as it scrolls.
    view()->bringSubviewToFront(navBarImageView);
    view()->bringSubviewToFront(titleLabel);
    view()->bringSubviewToFront(leftBtn);

    onlineOrderFirstView = PathTools::initUCViewWithNibName<OnlineOrderFirstView>(QStringLiteral("OnlineOrderFirstView"));
    const Rect first = onlineOrderFirstView->frame();
    // The panel keeps its interface-file size but is moved to the top of the scroll content.
    onlineOrderFirstView->setFrame(Rect{0, 0, first.width, first.height});
    scrollView->addSubview(onlineOrderFirstView);
    onlineOrderFirstView->firstBtn->addTarget(ControlEvent::TouchUpInside,
                                              [this](Control* s) { pressSendInboxAddressDetail(s); });
    onlineOrderFirstView->secondBtn->addTarget(ControlEvent::TouchUpInside,
                                               [this](Control* s) { pressInboxAddressDetail(s); });
    onlineOrderFirstView->nameLabel->setText(QStringLiteral("寄件人信息"));
    onlineOrderFirstView->receiveNameLabel->setText(QStringLiteral("收件人信息"));

    expressInfoView = PathTools::initUCViewWithNibName<ExpressInfoView>(QStringLiteral("ExpressInfoView"));
    const Rect second = expressInfoView->frame();
    // The goods panel starts right under the first panel, at y = 0 + first.height.
    expressInfoView->setFrame(Rect{0, onlineOrderFirstView->frame().y + first.height, second.width, second.height});
    scrollView->addSubview(expressInfoView);
    expressInfoView->chooseTimeBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressChooseTime(s); });
    expressInfoView->submitBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressSubmitBtn(s); });
    for (Button* b : {expressInfoView->addBtn, expressInfoView->cutBtn})
        b->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressAddOrCutCountBtn(s); });
    for (Button* b : {expressInfoView->payWayOneBtn, expressInfoView->payWayTwoBtn, expressInfoView->payWayThreeBtn})
        b->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressChangePayWayBtn(s); });
    for (TextField* field : textFields()) field->setDelegate(this);

    scrollView->setBackgroundColor(kFormBackground);
    view()->setBackgroundColor(kFormBackground);
    // The content height is the two panels stacked; a 480-point-tall screen gets 100 extra points
    // so that the lower fields can scroll higher.
    scrollView->setContentSize(
        Size{320, first.height + second.height + (mainHeight == 480 ? 100.0 : 0.0)});

    // A tap on the goods panel hides the keyboard through keyboardHide.
    new TapGestureRecognizer(expressInfoView, [this](TapGestureRecognizer*) { keyboardHide(); });

    getDefaultSendAddressMethod();
}

// ---- default sender ----

void OnlineOrderViewController::getDefaultSendAddressMethod() {
    ProgressHUD::showWithStatus(QStringLiteral("加载中..."));
    const QMap<QString, QString> params{
        {QStringLiteral("token"), SignInRecord::value(QStringLiteral("Token")).value_or(QString())},
        {QStringLiteral("mid"), SignInRecord::value(QStringLiteral("Id")).value_or(QString())}};
    // The blocks keep the form alive until the answer comes.
    auto form = self();
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("MA/ShowDefault.ashx"), [form](const QJsonValue& answer) { form->showDefaultAddress(answer); },
        [](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            ProgressHUD::showErrorWithStatus(QStringLiteral("获取失败"));
        });
}

void OnlineOrderViewController::showDefaultAddress(const QJsonValue& answer) {
    Log::info(Envelope::msg(answer));
    if (Envelope::isSuccess(answer)) {
        defaultSendAddressModel = DefaultSendAddressModel::fromJson(Envelope::data(answer));
        // Only a default that carries a name fills the sender; without one, the panel keeps its
        // placeholder text.
        if (defaultSendAddressModel->Name) {
            orderDic->sendInfo = *defaultSendAddressModel;
            // The default sender's address is joined with emptyCountyCounts set to true, while an
            // address-book choice passes false.
            showAddress(OrderAddress::of(*defaultSendAddressModel), true, true);
        }
    } else {
        // An ended sign-in brings up the login stack; its "Msg" is not shown here.
        SignInRecord::reLoginMethod(this, answer);
    }
    ProgressHUD::dismiss();
}

void OnlineOrderViewController::showAddress(const OrderAddress& address, bool sender, bool emptyCountyCounts) {
    OnlineOrderFirstView* panel = onlineOrderFirstView;
    if (!panel) return;
    (sender ? panel->nameLabel : panel->receiveNameLabel)->setText(address.name);
    (sender ? panel->phoneLabel : panel->receivePhoneLabel)->setText(address.mobile);
    (sender ? panel->addressLabel : panel->receiveAddressLabel)->setText(address.joinedAddress(emptyCountyCounts));
}

// ---- address book ----

void OnlineOrderViewController::pressSendInboxAddressDetail(Control*) {
    // true marks the sender; reFreshOnlineAddress and prepareForSegue read this flag to learn
    // which side the address book is serving.
    whichType = true;
    keyboardHide();
    performSegueWithIdentifier(QStringLiteral("OnlineToAddress"), self());
}

void OnlineOrderViewController::pressInboxAddressDetail(Control*) {
    whichType = false;
    keyboardHide();
    performSegueWithIdentifier(QStringLiteral("OnlineToAddress"), self());
}

// Reached through the notification observed in viewDidLoad; an object that is not an AddressModel
// is logged and dropped.
void OnlineOrderViewController::reFreshOnlineAddress(const std::any& object) {
    const AddressModel* model = std::any_cast<AddressModel>(&object);
    if (!model) {
        Log::info(QStringLiteral("reFreshOnlineAddress without an address entry: ignored"));
        return;
    }
    if (whichType)
        orderDic->sendInfo = *model;
    else
        orderDic->receiveInfo = *model;
    showAddress(OrderAddress::of(*model), whichType, false);
}

void OnlineOrderViewController::prepareForSegue(StoryboardSegue& segue, const std::any&) {
    if (segue.identifier == QLatin1String("OnlineToAddress")) {
        // The identify string chosen from whichType tells the address book which side it was
        // opened for.
        if (auto book = std::dynamic_pointer_cast<CommonAddressViewController>(segue.destination))
            book->setIdentify(whichType ? QStringLiteral("SendOnlineOrder") : QStringLiteral("ReceiveOnlineOrder"));
    } else if (segue.identifier == QLatin1String("confirmOrder")) {
        // Hands orderDic, filled by pressSubmitBtn, to the confirmation screen.
        if (auto confirm = std::dynamic_pointer_cast<ConfirmOrderViewController>(segue.destination))
            confirm->setConfirmOrderDic(orderDic);
    }
}

// ---- goods and payment ----

void OnlineOrderViewController::pressAddOrCutCountBtn(Control* sender) {
    // Tag 0 is the minus button, and it stops at 1. Example: a field reading "3 boxes" counts as
    // 3, so plus writes "4". Text with no number counts as 0: plus turns it into 1, while minus
    // writes "0" back.
    qint64 count = leadingInteger(expressInfoView->countTextFd->text());
    if (sender->tag() == 0) {
        if (count > 1) --count;
    } else if (count < std::numeric_limits<qint64>::max()) {
        ++count;
    }
    expressInfoView->countTextFd->setText(QString::number(count));
}

void OnlineOrderViewController::pressChangePayWayBtn(Control* sender) {
    const QList<Button*> ways{expressInfoView->payWayOneBtn, expressInfoView->payWayTwoBtn,
                             expressInfoView->payWayThreeBtn};
    const int tag = sender->tag();
    // Tag 0 maps to pay way "1", tag 1 to "2" and any other tag to "3"; only the pressed button
    // shows the selected image.
    const QString way = tag == 0 ? QStringLiteral("1") : tag == 1 ? QStringLiteral("2") : QStringLiteral("3");
    orderDic->setValue(QStringLiteral("sendPayInfo"), way);
    for (Button* button : ways)
        button->setImage(button == sender ? QStringLiteral("select-selected.png") : QStringLiteral("select-normal.png"),
                         ControlStateNormal);
}

// ---- keyboard ----

void OnlineOrderViewController::keyboardHide() {
    for (TextField* field : {expressInfoView->sendProductTextFd, expressInfoView->countTextFd,
                             expressInfoView->weightTextFd, expressInfoView->remarkTextFd,
                             expressInfoView->priceTextFd, expressInfoView->finalPriceTextFd})
        field->resignFirstResponder();
}

void OnlineOrderViewController::textFieldDidBeginEditing(TextField* textField) {
    // Each field scrolls the form to a fixed offset, which is larger on a 480-point-tall screen;
    // any other field leaves y at -1 and the offset alone.
    const bool small = sharedAppDelegate()->mainFrame.height == 480;
    double y = -1;
    if (textField == expressInfoView->sendProductTextFd) y = small ? 260 : 160;
    else if (textField == expressInfoView->weightTextFd) y = small ? 300 : 190;
    else if (textField == expressInfoView->countTextFd) y = small ? 380 : 270;
    else if (textField == expressInfoView->remarkTextFd) y = small ? 430 : 320;
    else if (textField == expressInfoView->priceTextFd) y = small ? 560 : 440;
    else if (textField == expressInfoView->finalPriceTextFd) y = small ? 630 : 530;
    if (y >= 0) scrollView->setContentOffset(Point{0, y}, true);
}

void OnlineOrderViewController::textFieldDidEndEditing(TextField*) { applyInsuredValueLimit(); }

// Returns true when the insured value's leading integer is over 20000, in which case the field is
// cleared, refocused and an error shown. Example: "25000" is cleared, while "20000" and "abc"
// (read as 0) pass.
bool OnlineOrderViewController::applyInsuredValueLimit() {
    TextField* price = expressInfoView->priceTextFd;
    if (leadingInteger(price->text()) <= kInsuredValueLimit) return false;
    price->setText(QString());
    // Back into the field once the touch that ended its editing has done its work, so that
    // the field that touch went to does not take the keyboard from it again.
    Dispatch::mainAsync([field = QPointer<TextField>(price)] {
        // QPointer lets the block see whether the field was destroyed before it ran.
        if (field && field->isVisible()) field->becomeFirstResponder();
    });
    ProgressHUD::showShortError(QStringLiteral("最大金额为20000元"));
    return true;
}

// ---- submit ----

void OnlineOrderViewController::pressSubmitBtn(Control*) {
    ExpressInfoView* info = expressInfoView;
    const QString payWay = orderDic->value(QStringLiteral("sendPayInfo"));
    // The checks run in order and only the first failing one is shown, so a missing sender address
    // is reported before anything else.
    const struct {
        bool fails;
        const char* notice;
    } checks[] = {
        {onlineOrderFirstView->addressLabel->text().isEmpty(), "请选择寄件人地址"},
        {onlineOrderFirstView->receiveAddressLabel->text().isEmpty(), "请选择收件人地址"},
        {info->sendProductTextFd->text().isEmpty(), "请填写寄出的物品"},
        {info->weightTextFd->text().isEmpty(), "请填写物品重量"},
        // The freight is priced by the weight: it must be a number above 0.
        {!OrderWeight::isValid(info->weightTextFd->text()), "请填写正确的物品重量"},
        {info->selectTimeLabel->text().size() <= kUnchosenTimeLength, "请选择预约时间"},
        {leadingInteger(payWay) == 3 && info->finalPriceTextFd->text().isEmpty(), "请填写代收金额"},
    };
    for (const auto& check : checks) {
        if (check.fails) {
            ProgressHUD::showShortError(QString::fromUtf8(check.notice));
            return;
        }
    }
    // A value typed past the limit while the field is still being edited has not met the
    // limit yet; it must not slip into the order.
    if (applyInsuredValueLimit()) return;

    orderDic->setValue(QStringLiteral("sendProductInfo"), info->sendProductTextFd->text());
    orderDic->setValue(QStringLiteral("sendWeightInfo"), info->weightTextFd->text());
    orderDic->setValue(QStringLiteral("sendRemarkInfo"), info->remarkTextFd->text());
    orderDic->setValue(QStringLiteral("sendTimeInfo"), info->selectTimeLabel->text());
    orderDic->setValue(QStringLiteral("sendPriceInfo"), info->priceTextFd->text());
    // The collection amount is kept only for pay way 3; every other way stores "0".
    orderDic->setValue(QStringLiteral("sendFinalPriceInfo"),
                       leadingInteger(payWay) == 3 ? info->finalPriceTextFd->text() : QStringLiteral("0"));
    orderDic->setValue(QStringLiteral("sendProductCountInfo"), info->countTextFd->text());
    keyboardHide();
    // This segue leads to prepareForSegue, which hands orderDic to the confirmation screen.
    performSegueWithIdentifier(QStringLiteral("confirmOrder"));
}

// Compares zero-padded "HH:mm" text, which sorts in the same order as the times themselves.
// Example: "13:30" is below "14:00" but not below "11:00", so it gives row 1; "20:00" and anything
// later give 4.
int OnlineOrderViewController::enableSelectRowForTime(const QString& hhmm) {
    if (hhmm < QLatin1String("11:00")) return 0;
    if (hhmm < QLatin1String("14:00")) return 1;
    if (hhmm < QLatin1String("17:00")) return 2;
    if (hhmm < QLatin1String("20:00")) return 3;
    return 4;
}
