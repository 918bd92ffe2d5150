/*
 * Runs the freight query form. viewDidLoad builds three tappable rows and a query button, fills
 * the weight list and loads provinces from the app database. A row tap sets whichType and
 * whichTag, then opens the shared picker panel; the data-source methods switch between weights and
 * provinces on whichType. Done writes the choice into the row's label and stores the province
 * code, and Cancel restores the confirmed weight. Query checks both places, posts weight and
 * codes, and on an amount segues to the detail screen, which prepareForSegue fills from the labels
 * and count.
 */
#include "TransportExpenseViewController.h"

#include "AppDelegate.h"
#include "CaptionedRow.h"
#include "DBMessage.h"
#include "Db.h"
#include "Envelope.h"
#include "Image.h"
#include "Log.h"
#include "LogFormat.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "Storyboard.h"
#include "Theme.h"
#include "TransportDetailViewController.h"

REGISTER_VIEW_CONTROLLER(TransportExpenseViewController)

namespace {
const QString originPlaceholder = QStringLiteral("原寄地");
const QString destinationPlaceholder = QStringLiteral("目的地");
const QColor pageColor(239, 239, 244);
const QColor placeholderColor(170, 170, 170);
const QColor valueColor(51, 51, 51);
constexpr double rowHeight = captionedRowHeight;

// For example, "1.0" gives "1.0 公斤/KG"; this full text is what the result screen later shows as
// the weight.
QString weightText(const QString& weight) {
    return QStringLiteral("%1 公斤/KG").arg(weight);
}

// One row of the form: a caption on the left, the chosen value beside it, a chevron at the
// right end, and a button over the whole row that takes the taps.
Button* choiceRow(View* parent, double y, const QString& caption, const char* valueName, const QString& value,
                  Label** valueLabel, const char* buttonName) {
    Label* label = captionedRow(parent, y, caption, valueColor, valueName, 190);
    label->setText(value);
    *valueLabel = label;
    // captionedRow returns the value label, so its parent is the row, and the chevron and button
    // are placed in row coordinates.
    auto* row = static_cast<View*>(label->parentWidget());
    auto* chevron = new Label(Rect{290, 0, 20, rowHeight}, row);
    chevron->setFont(Font::systemFontOfSize(18));
    chevron->setTextColor(QColor(199, 199, 204));
    chevron->setText(QStringLiteral("›"));
    // Created last and 320 wide, the button lies over the caption, value and chevron, so taps
    // anywhere on the row reach it.
    auto* button = new Button(Rect{0, 0, 320, rowHeight}, row);
    button->setObjectName(buttonName);
    return button;
}

void showChoice(Label* label, const QString& text, bool chosen) {
    label->setText(text);
    // Dark text marks a real choice, light grey a placeholder.
    label->setTextColor(chosen ? valueColor : placeholderColor);
}
} // namespace

TransportExpenseViewController::TransportExpenseViewController() {
    setHidesBottomBarWhenPushed(true);
}

void TransportExpenseViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("运费查询"));
    View* root = view();
    root->setBackgroundColor(pageColor);

    sendPlaceBtn = choiceRow(root, 85, QStringLiteral("寄件地区"), "sendPlaceResultLabel", originPlaceholder,
                             &sendPlaceResultLabel, "sendPlaceBtn");
    // pressChoosePlaceBtn reads this tag: 0 means the wheel picks the origin.
    sendPlaceBtn->setTag(0);
    sendPlaceBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressChoosePlaceBtn(s); });
    receivePlaceBtn = choiceRow(root, 85 + rowHeight, QStringLiteral("收件地区"), "receiveResultLabel",
                                destinationPlaceholder, &receiveResultLabel, "receivePlaceBtn");
    receivePlaceBtn->setTag(1);
    receivePlaceBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressChoosePlaceBtn(s); });
    // Before any choice the weight sent is the first of the wheel, and the label says so.
    weightBtn = choiceRow(root, 85 + 2 * rowHeight + 15, QStringLiteral("物品重量"), "weightLabel",
                          weightText(QStringLiteral("1.0")), &weightLabel, "weightBtn");
    weightBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressChooseWeight(s); });
    // The query tells an unchosen place by comparing the label text with these exact placeholder
    // strings, so the labels must keep them until a province is chosen.
    showChoice(sendPlaceResultLabel, originPlaceholder, false);
    showChoice(receiveResultLabel, destinationPlaceholder, false);
    // The weight already holds a valid value, so it is shown dark from the start.
    showChoice(weightLabel, weightLabel->text(), true);

    // The button sits 45 below the third row's regular position, clearing the weight row, which is
    // itself 15 lower.
    queryBtn = new Button(Rect{20, 85 + 3 * rowHeight + 45, 280, 44});
    queryBtn->setObjectName("queryBtn");
    queryBtn->setBackgroundColor(themeColor());
    queryBtn->setTitle(QStringLiteral("查询"));
    queryBtn->setTitleColor(Qt::white);
    queryBtn->setTitleColor(QColor(170, 170, 170), ControlStateHighlighted);
    queryBtn->setTitleFont(Font::systemFontOfSize(17));
    queryBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressqueryBtn(s); });
    root->addSubview(queryBtn);

    currentRow = 0;
    weightArray.clear();
    // Row r holds r + 1 kg, e.g. row 4 is "5.0".
    for (int kg = 1; kg <= 100; ++kg) weightArray << QStringLiteral("%1.0").arg(kg);
    // Without an app delegate or database, placeArray stays empty and the province wheel has no
    // rows.
    if (AppDelegate* app = sharedAppDelegate(); app && app->database)
        placeArray = app->database->selectAddressFromTable(QStringLiteral("0"));
}

void TransportExpenseViewController::showPanel() {
    // One panel serves both wheels. Reloading makes it ask the data source again, so whichType
    // must be set before this call. Row 0 is selected on every opening.
    PickerPriceView* panel = PickerPriceView::preparePanel(
        pickerPriceView, this, this, [this](Control* s) { closePicker(s); }, [this](Control* s) { donePicker(s); });
    if (!panel) return;
    panel->pricePicker->reloadAllComponents();
    panel->pricePicker->selectRow(0, 0, true);
    panel->showOn(view());
}

void TransportExpenseViewController::pressChooseWeight(Control*) {
    whichType = true;
    // Matches the row 0 that showPanel selects. confirmedRow_ still holds the last confirmed
    // weight for Cancel.
    currentRow = 0;
    showPanel();
}

void TransportExpenseViewController::pressChoosePlaceBtn(Control* sender) {
    // A null sender counts as the destination.
    whichTag = sender && sender->tag() == 0;
    whichType = false;
    showPanel();
}

int TransportExpenseViewController::numberOfComponentsInPickerView(PickerView*) {
    return 1;
}

int TransportExpenseViewController::numberOfRowsInComponent(PickerView*, int) {
    return int(whichType ? weightArray.size() : placeArray.size());
}

double TransportExpenseViewController::rowHeightForComponent(PickerView*, int) {
    return 40;
}

QWidget* TransportExpenseViewController::viewForRow(PickerView*, int row, int, QWidget*) {
    auto* label = new Label(Rect{0, 0, 120, 30});
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(Font::systemFontOfSize(16));
    label->setBackgroundColor(Qt::transparent);
    // value() returns an empty string for a row past the end, rather than failing.
    label->setText(whichType ? weightArray.value(row) : placeArray.value(row).value(QStringLiteral("name")));
    return label;
}

void TransportExpenseViewController::didSelectRow(PickerView*, int row, int) {
    // Only the weight wheel is tracked as it turns; the province row is read from the picker when
    // Done is pressed.
    if (whichType) currentRow = row;
}

void TransportExpenseViewController::donePicker(Control*) {
    if (whichType) {
        // For example, currentRow 4 shows "5.0 公斤/KG" and becomes the row that Cancel returns to.
        weightLabel->setText(weightText(weightArray.value(currentRow)));
        confirmedRow_ = currentRow;
    } else {
        const int row = pickerPriceView->pricePicker->selectedRowInComponent(0);
        // Without provinces (no region file) there is nothing to choose; the labels stay.
        if (row >= 0 && row < placeArray.size()) {
            const QMap<QString, QString>& place = placeArray.at(row);
            if (whichTag) {
                showChoice(sendPlaceResultLabel, place.value(QStringLiteral("name")), true);
                // These codes, not the names, are sent as fromCity and toCity.
                sendProvinceCode = place.value(QStringLiteral("code"));
            } else {
                showChoice(receiveResultLabel, place.value(QStringLiteral("name")), true);
                receiveProvinceCode = place.value(QStringLiteral("code"));
            }
        }
    }
    pickerPriceView->close();
}

void TransportExpenseViewController::closePicker(Control*) {
    // The weight sent stays the one the label shows.
    if (whichType) currentRow = confirmedRow_;
    pickerPriceView->close();
}

void TransportExpenseViewController::pressqueryBtn(Control*) {
    calculateOrderExpanseMethod();
}

void TransportExpenseViewController::calculateOrderExpanseMethod() {
    // A place still showing its placeholder has not been chosen.
    if (sendPlaceResultLabel->text() == originPlaceholder) {
        ProgressHUD::showShortError(QStringLiteral("请选择原寄地"));
        return;
    }
    if (receiveResultLabel->text() == destinationPlaceholder) {
        ProgressHUD::showShortError(QStringLiteral("请选择目的地"));
        return;
    }
    ProgressHUD::showWithStatus(QStringLiteral("查询中..."));
    // Weight is sent as a whole number: "100.0" becomes 100, then "100". A row past the end gives
    // "", which becomes 0.
    const QMap<QString, QString> params{
        {QStringLiteral("weight"), QString::number(qint64(weightArray.value(currentRow).toDouble()))},
        {QStringLiteral("fromCity"), sendProvinceCode},
        {QStringLiteral("toCity"), receiveProvinceCode}};
    // Holding a shared pointer keeps the controller alive until a callback runs, even after the
    // user leaves the screen.
    auto self = std::static_pointer_cast<TransportExpenseViewController>(sharedFromThis());
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Freight/Calculate.ashx"), [self](const QJsonValue& answer) { self->showAnswer(answer); },
        [self](const HttpError& error) { self->showFailure(error); });
}

void TransportExpenseViewController::showAnswer(const QJsonValue& answer) {
    // The amount may come back as a number or as a string; both count as an answer.
    const QJsonValue amount = Envelope::value(answer, QStringLiteral("count"));
    // Only an amount makes a result: a refusal or an answer without one says why, or that it failed.
    if (!amount.isDouble() && !amount.isString()) {
        Log::info(QStringLiteral("freight answer without an amount: %1").arg(LogFormat::describe(answer)));
        const QString msg = Envelope::msg(answer);
        ProgressHUD::showErrorWithStatus(msg.isEmpty() ? QStringLiteral("查询失败") : msg);
        return;
    }
    ProgressHUD::dismiss();
    // Kept as text for prepareForSegue, which passes it as the result's expense.
    count = Envelope::text(answer, QStringLiteral("count"));
    // A screen the user has left opens nothing.
    if (!navigationController()) return;
    performSegueWithIdentifier(QStringLiteral("queryResult"), sharedFromThis());
}

void TransportExpenseViewController::showFailure(const HttpError& error) {
    Log::info(LogFormat::describe(error));
    ProgressHUD::showErrorWithStatus(QStringLiteral("查询失败"));
}

void TransportExpenseViewController::prepareForSegue(StoryboardSegue& segue, const std::any&) {
    // Other segues are ignored, and so is a destination of any other type.
    if (segue.identifier != QLatin1String("queryResult")) return;
    auto result = std::dynamic_pointer_cast<TransportDetailViewController>(segue.destination);
    if (!result) return;
    // Copying the label texts makes the result show exactly what the form showed, including the
    // weight with its unit.
    result->sendCity = sendPlaceResultLabel->text();
    result->receiveCity = receiveResultLabel->text();
    result->expense = count;
    result->weight = weightLabel->text();
}
