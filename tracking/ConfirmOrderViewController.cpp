/*
 * Shows the order handed over by the form as a four-section table (sender, receiver, seven detail
 * rows, and a header holding the confirm button) and, on confirm, runs a two-step submission. The
 * button leads to calculateOrderExpanseMethod, which checks the order and the sign-in and asks
 * Freight/Calculate.ashx for the freight. Its answer feeds submitOrderToServerMethod, which checks
 * the sign-in again and sends the 24 parameters of orderParameters to Order/Add.ashx, and
 * showOrderAnswer reports that answer. submitting_ is set just before the first request and
 * cleared on every failure path and on the final answer, so a second confirm in between returns at
 * once.
 */
#include "ConfirmOrderViewController.h"

#include "AppDelegate.h"
#include "ConfirmTableViewCellOne.h"
#include "ConfirmTableViewCellTwo.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Image.h"
#include "Label.h"
#include "Log.h"
#include "LogFormat.h"
#include "NavigationController.h"
#include "OrderWeight.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"

#include <QRegularExpression>

REGISTER_VIEW_CONTROLLER(ConfirmOrderViewController)

namespace {
const QColor kLightGray = rgb(170, 170, 170);
const QColor kDarkGray = rgb(85, 85, 85);
const QString kFailure = QStringLiteral("提交失败");

// Reuses a queued cell of the identifier or loads a new one from its interface file; the result
// can still be null, which callers answer with a plain cell.
template <class Cell> Cell* dequeueOrLoad(TableView* tableView, const QString& identifier) {
    auto* cell = qobject_cast<Cell*>(tableView->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<Cell>(identifier);
    return cell;
}

// The phone's whole-number reading of a text: its leading digits after blanks and a sign.
qint64 leadingInteger(const QString& text) {
    // At most 18 digits are taken, so the number always fits qint64: " +12kg" reads as 12, and
    // "kg" or an empty text reads as 0.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?[0-9]{1,18})"));
    const QRegularExpressionMatch m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// The freight as the order carries it: a number, or a text with something in it.
std::optional<QString> freightOf(const QJsonValue& answer) {
    const QJsonValue count = Envelope::value(answer, QStringLiteral("count"));
    // A numeric count is handed back in Envelope's text form, and a string is returned as it is,
    // untrimmed, as long as it is not blank; a missing, null, blank, boolean or object count gives
    // no freight.
    if (count.isDouble()) return Envelope::text(answer, QStringLiteral("count"));
    if (count.isString() && !count.toString().trimmed().isEmpty()) return count.toString();
    return std::nullopt;
}
} // namespace

ConfirmOrderViewController::ConfirmOrderViewController() {
    // The list runs to the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

// The request callbacks hold this shared pointer, so the screen stays alive after a pop until the
// answer comes.
std::shared_ptr<ConfirmOrderViewController> ConfirmOrderViewController::self() {
    return std::static_pointer_cast<ConfirmOrderViewController>(sharedFromThis());
}

void ConfirmOrderViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("订单确认"));
    // The table starts under the 64-point bar and takes the rest of the main frame's height;
    // automatic insets are turned off below so the table gets no extra inset on top of that.
    const double y = 64;
    confirmOrderTableView = new TableView(Rect{0, y, 320, sharedAppDelegate()->mainFrame.height - y});
    confirmOrderTableView->setObjectName(QStringLiteral("confirmOrderTableView"));
    confirmOrderTableView->setBackgroundColor(rgb(250, 250, 250));
    confirmOrderTableView->setDataSource(this);
    confirmOrderTableView->setDelegate(this);
    view()->addSubview(confirmOrderTableView);
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The captions follow the cases of detailContentForRow: row n of section 2 shows titleArray[n]
    // beside detailContentForRow(n).
    titleArray = {QStringLiteral("付款方式"), QStringLiteral("重量"),     QStringLiteral("数量"),
                  QStringLiteral("备注"),     QStringLiteral("寄托物"),   QStringLiteral("保价金额"),
                  QStringLiteral("预约时间")};
}

// ---- the list ----

int ConfirmOrderViewController::numberOfRowsInSection(TableView*, int section) {
    // Section 3 has no rows; it exists only for its header with the confirm button.
    if (section == 0 || section == 1) return 1;
    if (section == 2) return 7;
    return 0;
}

double ConfirmOrderViewController::heightForHeaderInSection(TableView*, int section) {
    // Only section 3's header is tall, to fit the confirm button under its hidden label.
    return section == 3 ? 120 : 36;
}

double ConfirmOrderViewController::heightForRowAtIndexPath(TableView*, IndexPath indexPath) {
    return indexPath.section == 2 ? 50 : 100;
}

QWidget* ConfirmOrderViewController::viewForHeaderInSection(TableView*, int section) {
    // A new header is built on each call; section 3 gets the confirm button instead of a caption.
    auto* header = new View(Rect{0, 0, 320, 36});
    header->setBackgroundColor(rgb(250, 250, 250));
    auto* label = new Label(Rect{20, 10, 100, 21}, header);
    label->setObjectName(QStringLiteral("headerLabel"));
    label->setTextColor(kDarkGray);
    label->setFont(Font::systemFontOfSize(15));
    static const QStringList titles{QStringLiteral("寄件人"), QStringLiteral("收件人"), QStringLiteral("详细资料")};
    if (section < 3) {
        label->setText(titles.at(section));
        return header;
    }
    label->setHidden(true);
    auto* confirm = new Button(Rect{21, 36, 278, 42}, header);
    confirm->setObjectName(QStringLiteral("confirmBtn"));
    confirm->setImage(QStringLiteral("confirm-normal.png"), ControlStateNormal);
    confirm->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressConfirmBtn(s); });
    return header;
}

QString ConfirmOrderViewController::detailContentForRow(int row) const {
    const OrderDictionary empty;
    // Without an order every row reads from an empty dictionary, so the values come out empty and
    // row 0 falls to the third payment text.
    const OrderDictionary& dic = confirmOrderDic_ ? *confirmOrderDic_ : empty;
    switch (row) {
    case 0: {
        // 1 means the sender pays and 2 the receiver; any other reading, including a text with no
        // leading digits (read as 0), shows the collect-on-delivery text.
        const qint64 way = leadingInteger(dic.value(QStringLiteral("sendPayInfo")));
        if (way == 1) return QStringLiteral("寄件人付款");
        if (way == 2) return QStringLiteral("收货人付款");
        return QStringLiteral("代收货款");
    }
    case 1:
        // The unit is appended even to an empty value, so an empty weight shows just "KG"; the
        // insured value below gets its unit the same way.
        return dic.value(QStringLiteral("sendWeightInfo")) + QStringLiteral("KG");
    case 2:
        return dic.value(QStringLiteral("sendProductCountInfo"));
    case 3:
        return dic.value(QStringLiteral("sendRemarkInfo"));
    case 4:
        return dic.value(QStringLiteral("sendProductInfo"));
    case 5:
        return dic.value(QStringLiteral("sendPriceInfo")) + QStringLiteral("元");
    case 6:
        return dic.value(QStringLiteral("sendTimeInfo"));
    default:
        return QString();
    }
}

TableViewCell* ConfirmOrderViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    if (indexPath.section == 0 || indexPath.section == 1) {
        static const QString identifier = QStringLiteral("ConfirmTableViewCellOne");
        auto* cell = dequeueOrLoad<ConfirmTableViewCellOne>(tableView, identifier);
        if (!cell) return new TableViewCell(TableViewCellStyle::Default, identifier);
        // Colours are set on every call, not only when a cell is loaded, so a reused cell shows
        // them too.
        for (Label* label : {cell->sendNameLabel, cell->sendPhoneLabel, cell->sendAddressLabel})
            label->setTextColor(kLightGray);
        std::optional<OrderAddress> address;
        // Section 0 shows the sender and section 1 the receiver; a missing address leaves all
        // three labels empty, and joinedAddress is called only on a present one.
        if (confirmOrderDic_) address = indexPath.section == 0 ? confirmOrderDic_->sender() : confirmOrderDic_->receiver();
        const OrderAddress shown = address.value_or(OrderAddress{});
        cell->sendNameLabel->setText(shown.name);
        cell->sendPhoneLabel->setText(shown.mobile);
        cell->sendAddressLabel->setText(address ? shown.joinedAddress() : QString());
        return cell;
    }
    static const QString identifier = QStringLiteral("ConfirmTableViewCellTwo");
    auto* cell = dequeueOrLoad<ConfirmTableViewCellTwo>(tableView, identifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, identifier);
    // titleArray.value gives an empty caption for a row beyond the seven.
    cell->labelName->setText(titleArray.value(indexPath.row));
    cell->labelContent->setTextColor(kLightGray);
    cell->labelContent->setText(detailContentForRow(indexPath.row));
    return cell;
}

void ConfirmOrderViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    // The rows only show data, so a selection is undone at once.
    tableView->deselectRowAtIndexPath(indexPath, true);
}

// ---- confirming ----

void ConfirmOrderViewController::pressConfirmBtn(Control*) { calculateOrderExpanseMethod(); }

std::optional<QMap<QString, QString>> ConfirmOrderViewController::signInForOrder() {
    const std::optional<QMap<QString, QString>> record = SignInRecord::record();
    // The id, the token and the phone must all be non-empty; a record lacking any of them is
    // treated as gone and removed.
    if (record && !record->value(QStringLiteral("Id")).isEmpty() && !record->value(QStringLiteral("Token")).isEmpty() &&
        !record->value(QStringLiteral("Mobile")).isEmpty())
        return record;
    // An order without its member would be refused at best: the member signs in again, as
    // when the service ends a sign-in.
    Log::info(QStringLiteral("order not sent: the sign-in record has gone"));
    SignInRecord::remove();
    // The login stack is shown only when the app delegate has one; either way nothing is sent.
    if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv) presentViewController(app->loginNv, true);
    return std::nullopt;
}

void ConfirmOrderViewController::endSubmission() { submitting_ = false; }

void ConfirmOrderViewController::calculateOrderExpanseMethod() {
    // One confirmation at a time: the indicator blocks touches, and this holds for any
    // other way a second confirm could arrive.
    if (submitting_) return;
    // Without an order there is nothing to send, so the press does nothing and shows no error.
    if (!confirmOrderDic_) return;
    const std::optional<OrderAddress> sender = confirmOrderDic_->sender();
    const std::optional<OrderAddress> receiver = confirmOrderDic_->receiver();
    // The freight request uses the weight as OrderWeight::freightWeight turns it, while the order
    // itself later sends the raw sendWeightInfo text.
    const std::optional<QString> weight = OrderWeight::freightWeight(confirmOrderDic_->value(QStringLiteral("sendWeightInfo")));
    if (!sender || !receiver || !weight) {
        // The form lets no such order through; nothing half-made is sent either way.
        Log::info(QStringLiteral("order not sent: it lacks its sender, receiver or weight"));
        ProgressHUD::showShortError(kFailure);
        return;
    }
    // This is checked before submitting_ is set, so a failed sign-in leaves nothing to clear.
    if (!signInForOrder()) return;

    // From here every path ends in endSubmission: a freight error, a freight answer without a
    // count, a record lost before the order, an order error, or the order's answer.
    submitting_ = true;
    ProgressHUD::showWithStatus(QStringLiteral("提交中..."));
    // The freight is asked for by weight and by the two addresses' province fields, not their
    // province names.
    const QMap<QString, QString> params{{QStringLiteral("weight"), *weight},
                                        {QStringLiteral("fromCity"), sender->province},
                                        {QStringLiteral("toCity"), receiver->province}};
    auto screen = self();
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Freight/Calculate.ashx"),
        [screen](const QJsonValue& answer) {
            const std::optional<QString> freight = freightOf(answer);
            if (!freight) {
                // An order needs its freight: without one, nothing is sent.
                Log::info(QStringLiteral("freight answer without a count: %1").arg(LogFormat::describe(answer)));
                screen->endSubmission();
                ProgressHUD::showErrorWithStatus(kFailure);
                return;
            }
            // submitting_ stays set across the second request, and the indicator shown above stays
            // up until that request answers or the record proves gone.
            screen->submitOrderToServerMethod(*freight);
        },
        [screen](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            screen->endSubmission();
            ProgressHUD::showErrorWithStatus(kFailure);
        });
}

QMap<QString, QString> ConfirmOrderViewController::orderParameters(const QString& freight,
                                                                   const QMap<QString, QString>& record) const {
    // Precondition: confirmOrderDic_ is set; the only path here starts in
    // calculateOrderExpanseMethod, which returns early without it.
    const OrderDictionary& dic = *confirmOrderDic_;
    const OrderAddress sender = dic.sender().value_or(OrderAddress{});
    const OrderAddress receiver = dic.receiver().value_or(OrderAddress{});
    // "2015-01-05 14:00-17:00": the day is the first piece, the slot the last one.
    const QStringList pieces = dic.value(QStringLiteral("sendTimeInfo")).split(QLatin1Char(' '));
    const QString day = pieces.first();
    // Worked through: a day D and a slot "14:00-17:00" give makesdate "D 14:00:00" and makeedate
    // "D 17:00:00". A time text without a space uses the whole text as both day and slot, and a
    // slot without a hyphen gives the same start and end.
    const QStringList slot = pieces.last().split(QLatin1Char('-'));
    return {
        {QStringLiteral("token"), record.value(QStringLiteral("Token"))},
        {QStringLiteral("mid"), record.value(QStringLiteral("Id"))},
        {QStringLiteral("sname"), sender.name},
        {QStringLiteral("sprovince"), sender.provinceName},
        {QStringLiteral("scity"), sender.cityName},
        {QStringLiteral("scounty"), sender.countyForOrder()},
        {QStringLiteral("saddress"), sender.address},
        {QStringLiteral("rname"), receiver.name},
        {QStringLiteral("rcontact"), receiver.mobile},
        {QStringLiteral("rprovince"), receiver.provinceName},
        {QStringLiteral("rcity"), receiver.cityName},
        {QStringLiteral("rcounty"), receiver.countyForOrder()},
        {QStringLiteral("raddress"), receiver.address},
        {QStringLiteral("payment"), dic.value(QStringLiteral("sendPayInfo"))},
        {QStringLiteral("itemname"), dic.value(QStringLiteral("sendProductInfo"))},
        {QStringLiteral("piece"), dic.value(QStringLiteral("sendProductCountInfo"))},
        {QStringLiteral("offeramount"), dic.value(QStringLiteral("sendPriceInfo"))},
        {QStringLiteral("camount"), dic.value(QStringLiteral("sendFinalPriceInfo"))},
        {QStringLiteral("weight"), dic.value(QStringLiteral("sendWeightInfo"))},
        {QStringLiteral("freight"), freight},
        {QStringLiteral("smobile"), record.value(QStringLiteral("Mobile"))},
        {QStringLiteral("remark"), dic.value(QStringLiteral("sendRemarkInfo"))},
        {QStringLiteral("makesdate"), QStringLiteral("%1 %2:00").arg(day, slot.first())},
        {QStringLiteral("makeedate"), QStringLiteral("%1 %2:00").arg(day, slot.last())},
    };
}

void ConfirmOrderViewController::submitOrderToServerMethod(const QString& freight) {
    // The record may have gone while the freight was asked for (an expiry seen elsewhere).
    const std::optional<QMap<QString, QString>> record = signInForOrder();
    if (!record) {
        endSubmission();
        ProgressHUD::dismiss();
        return;
    }
    auto screen = self();
    // The order's answer, success or refusal, goes to showOrderAnswer; only a transport error is
    // handled here.
    DBMessage::shareInstance()->callInterfaceByType(
        orderParameters(freight, *record), QStringLiteral("Order/Add.ashx"),
        [screen](const QJsonValue& answer) { screen->showOrderAnswer(answer); },
        [screen](const HttpError& error) {
            Log::info(LogFormat::describe(error));
            screen->endSubmission();
            ProgressHUD::showErrorWithStatus(kFailure);
        });
}

void ConfirmOrderViewController::showOrderAnswer(const QJsonValue& answer) {
    Log::info(Envelope::msg(answer));
    // This is cleared before either outcome, so after a refusal the member can confirm again.
    endSubmission();
    if (Envelope::isSuccess(answer)) {
        ProgressHUD::showSuccessWithStatus(QStringLiteral("提交成功"));
        // On acceptance the whole stack goes back to its root, not just this screen.
        if (NavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
        return;
    }
    // A refusal is first handed to SignInRecord::reLoginMethod with the answer; then its message
    // is shown.
    SignInRecord::reLoginMethod(this, answer);
    // A refusal without a message still says that the order did not go through.
    const QString msg = Envelope::msg(answer);
    ProgressHUD::showErrorWithStatus(msg.isEmpty() ? kFailure : msg);
}
