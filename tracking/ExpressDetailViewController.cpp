/*
 * Shows the tracking steps of one waybill. On load it builds the table, then sends the waybill
 * number to "billQuery.do". The number comes from the status-list record if one was set, else the
 * typed number. The XML answer is read on a background queue along QueryResponse, Orders, Order,
 * Steps, Step. It is reversed so the newest step comes first, and passed to the main thread, which
 * fills dataSourceArray and reloads. The header is either short, with the number alone, or, for a
 * status-list record, taller, sized from the measured height of both addresses.
 */
#include "ExpressDetailViewController.h"

#include "AppDelegate.h"
#include "DBMessage.h"
#include "Dispatch.h"
#include "ExpressTableViewCellThree.h"
#include "Image.h"
#include "Log.h"
#include "LogFormat.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "Storyboard.h"
#include "TextEncoding.h"
#include "XmlDictionaryReader.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

REGISTER_VIEW_CONTROLLER(ExpressDetailViewController)

namespace {
const QString cellIdentifier = QStringLiteral("ExpressTableViewCellThree");
const QColor lightGray(170, 170, 170);
const QColor lineColor(231, 232, 233);
constexpr double headerFontSize = 15;
constexpr double addressWidth = 230;
constexpr double addressMaxHeight = 1000;
constexpr int timeLength = 16;

// One step of the path down a tracking answer. Where the service repeats an element that
// should be single (several orders in "Orders"), the first one is read.
QVariantMap childOf(const QVariantMap& node, const QString& name) {
    const QVariant value = node.value(name);
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QVariantMap() : list.constFirst().toMap();
    }
    return value.toMap();
}

QString textOf(const QVariantMap& step, const QString& name) {
    // The element's character data sits under the reader's text-node key; a step lacking the
    // child, or its text, gives an empty string.
    return childOf(step, name).value(QString::fromLatin1(XmlDictionaryReader::textNodeKey)).toString();
}

Label* headerLabel(const Rect& frame, const QString& text, const QString& name, QWidget* parent) {
    auto* label = new Label(frame, parent);
    label->setObjectName(name);
    label->setFont(Font::systemFontOfSize(headerFontSize));
    label->setText(text);
    return label;
}
} // namespace

ExpressDetailViewController::ExpressDetailViewController() {
    // The step list runs to the bottom of the screen, so the tab bar stays away while it is shown.
    setHidesBottomBarWhenPushed(true);
}

void ExpressDetailViewController::setExpressOrder(const QString& expressOrder) {
    expressOrder_ = expressOrder;
}

void ExpressDetailViewController::setStateQueryModel(const StateQueryListModel& model) {
    stateQueryModel_ = model;
}

void ExpressDetailViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("运单详情"));
    // The table must start with no rows until the answer arrives.
    dataSourceArray.clear();
    setAutomaticallyAdjustsScrollViewInsets(false);

    const double y = 66;
    // The table starts 66 points down and is the screen height less 66 tall, so it reaches the
    // bottom of the screen.
    expressTableView = new TableView(Rect{0, y, 320, sharedAppDelegate()->mainFrame.height - y});
    expressTableView->setObjectName(QStringLiteral("expressTableView"));
    expressTableView->setDataSource(this);
    expressTableView->setDelegate(this);
    view()->addSubview(expressTableView);

    // A status-list record wins over a typed number. A missing value becomes an empty string,
    // which expressDetailMethod answers with an error and no request.
    expressDetailMethod(stateQueryModel_ ? stateQueryModel_->billcode.value_or(QString())
                                         : expressOrder_.value_or(QString()));
}

void ExpressDetailViewController::expressDetailMethod(const QString& expressOrder) {
    // The busy HUD goes up first, so each later outcome only has to replace it with an error or
    // dismiss it.
    ProgressHUD::showWithStatus(QStringLiteral("查询中..."));
    if (expressOrder.isEmpty()) {
        // A status-list row without a number: the service has nothing to find.
        Log::info(QStringLiteral("tracking query without a waybill number: not sent"));
        ProgressHUD::showErrorWithStatus(QStringLiteral("暂无跟踪记录"));
        return;
    }
    const QMap<QString, QString> params{{QStringLiteral("billCode"), expressOrder}};
    // The blocks keep the screen alive until the answer comes, even after it was popped.
    auto self = std::static_pointer_cast<ExpressDetailViewController>(sharedFromThis());
    DBMessage::shareInstance()->getCallInterfaceByType(
        params, QStringLiteral("billQuery.do"), [self](const QByteArray& data) { self->readAnswer(data); },
        [self](const HttpError& error) { self->showFailure(error); });
}

QList<QVariantMap> ExpressDetailViewController::stepsOfAnswer(const QByteArray& data) {
    // The service speaks UTF-8 only: bytes that are not UTF-8 are no answer, whatever their
    // XML declaration claims, and a declaration naming another encoding is not followed.
    const std::optional<QString> text = TextEncoding::decodeUtf8(data);
    if (!text) {
        Log::info(QStringLiteral("tracking answer is not UTF-8 text"));
        return {};
    }
    QString error;
    // An empty dictionary means the text did not parse; `error` then holds the reader's reason for
    // the log.
    const QVariantMap answer = XmlDictionaryReader::dictionaryForXMLString(*text, &error);
    if (answer.isEmpty()) {
        Log::info(QStringLiteral("tracking answer unreadable: %1").arg(error));
        return {};
    }
    QVariantMap node = answer;
    // Each step goes one level down. The first missing level ends the walk with no steps, so a
    // partial answer shows as "no record" rather than failing.
    for (const char* name : {"QueryResponse", "Orders", "Order", "Steps"}) {
        node = childOf(node, QString::fromLatin1(name));
        if (node.isEmpty()) return {};
    }
    const QVariant step = node.value(QStringLiteral("Step"));
    QList<QVariantMap> steps;
    // A single Step element arrives as a dictionary and a repeated one as a list. Anything else,
    // including no Step at all, gives no steps.
    if (step.typeId() == QMetaType::QVariantMap) {
        steps.append(step.toMap());
    } else if (step.typeId() == QMetaType::QVariantList) {
        const QVariantList list = step.toList();
        steps.reserve(list.size());
        // A list entry that is not a dictionary becomes an empty one, which shows as a row with no
        // texts.
        for (const QVariant& entry : list)
            steps.append(entry.toMap());
    }
    return steps;
}

void ExpressDetailViewController::readAnswer(const QByteArray& data) {
    // The block holding the screen goes back to the main queue rather than being copied,
    // so the screen is never let go of on the background thread.
    auto self = std::static_pointer_cast<ExpressDetailViewController>(sharedFromThis());
    std::function<void(QList<QVariantMap>)> show = [self](QList<QVariantMap> steps) {
        self->showSteps(std::move(steps));
    };
    // The answer bytes are copied into the background block, so the network buffer need not
    // outlive the call.
    Dispatch::backgroundAsync([data, show = std::move(show)]() mutable {
        const QList<QVariantMap> steps = stepsOfAnswer(data);
        QList<QVariantMap> newestFirst;
        newestFirst.reserve(steps.size());
        // Steps A, B, C in document order become C, B, A, so row 0 is the document's last step.
        std::copy(steps.crbegin(), steps.crend(), std::back_inserter(newestFirst));
        Dispatch::mainAsync([show = std::move(show), newestFirst = std::move(newestFirst)]() mutable {
            show(std::move(newestFirst));
        });
    });
}

void ExpressDetailViewController::showSteps(QList<QVariantMap> newestFirst) {
    // An empty list, whether no steps or an unreadable answer, turns the HUD into "暂无跟踪记录";
    // otherwise the HUD is dismissed.
    dataSourceArray = std::move(newestFirst);
    if (dataSourceArray.isEmpty())
        ProgressHUD::showErrorWithStatus(QStringLiteral("暂无跟踪记录"));
    else
        ProgressHUD::dismiss();
    if (expressTableView) expressTableView->reloadData();
}

void ExpressDetailViewController::showFailure(const HttpError& error) {
    Log::info(LogFormat::describe(error));
    ProgressHUD::showErrorWithStatus(QStringLiteral("查询失败"));
    // dataSourceArray is left as it was. After the only query that is the empty list viewDidLoad
    // made, so the table shows just its header.
    if (expressTableView) expressTableView->reloadData();
}

Size ExpressDetailViewController::textSizeForText(const QString& text) {
    // Lines break between words, the way the header's labels draw them: measured any other
    // way, an address with Latin words would get fewer lines than it needs and lose its end.
    return Label::sizeForText(text, Font::systemFontOfSize(headerFontSize), addressWidth, addressMaxHeight);
}

int ExpressDetailViewController::numberOfRowsInSection(TableView*, int) {
    return int(dataSourceArray.size());
}

double ExpressDetailViewController::heightForRowAtIndexPath(TableView*, IndexPath) {
    // Every step row is 60 high, whatever the length of its text.
    return 60;
}

double ExpressDetailViewController::heightForHeaderInSection(TableView*, int) {
    // The number-only header is 40 high. The record header is 60 plus both measured address
    // heights: addresses 18 and 36 high give 114. This must equal the height recordHeader builds,
    // or the header would be clipped or leave a gap.
    if (!showsAddresses()) return 40;
    return 60 + textSizeForText(stateQueryModel_->sendaddress.value_or(QString())).height +
           textSizeForText(stateQueryModel_->acceptaddress.value_or(QString())).height;
}

QWidget* ExpressDetailViewController::viewForHeaderInSection(TableView*, int) {
    // A new header view is built on every call.
    return showsAddresses() ? recordHeader() : shortHeader();
}

QWidget* ExpressDetailViewController::shortHeader() const {
    auto* header = new View(Rect{0, 0, 320, 40});
    header->setObjectName(QStringLiteral("expressHeader"));
    header->setBackgroundColor(Qt::white);
    // The separator is the header's bottom point row: y 39 of 40.
    auto* line = new View(Rect{0, 39, 320, 1}, header);
    line->setObjectName(QStringLiteral("headerLine"));
    line->setBackgroundColor(lineColor);
    headerLabel({10, 10, 60, 20}, QStringLiteral("运单号:"), QStringLiteral("orderCaption"), header);
    // The typed number is shown, empty when none was given.
    headerLabel({70, 10, 180, 20}, expressOrder_.value_or(QString()), QStringLiteral("orderLabel"), header)
        ->setTextColor(lightGray);
    return header;
}

QWidget* ExpressDetailViewController::recordHeader() const {
    // Reached only when showsAddresses holds, so the record is present.
    const StateQueryListModel& model = *stateQueryModel_;
    const QString send = model.sendaddress.value_or(QString());
    const QString accept = model.acceptaddress.value_or(QString());
    const double s = textSizeForText(send).height;
    const double a = textSizeForText(accept).height;
    // The number row sits at y 10, the send address at y 40 for s points, and the accept address
    // 10 points below it for a points. The header ends 10 points under that: 40 + s + 10 + a + 10
    // = 60 + s + a.
    const double height = 60 + s + a;

    auto* header = new View(Rect{0, 0, 320, height});
    header->setObjectName(QStringLiteral("expressHeader"));
    header->setBackgroundColor(Qt::white);
    // The separator is drawn on the last point row of whatever height the addresses gave.
    auto* line = new View(Rect{0, height - 1, 320, 1}, header);
    line->setObjectName(QStringLiteral("headerLine"));
    line->setBackgroundColor(lineColor);
    headerLabel({10, 10, 60, 20}, QStringLiteral("运单号:"), QStringLiteral("orderCaption"), header);
    headerLabel({70, 10, 180, 20}, model.billcode.value_or(QString()), QStringLiteral("orderLabel"), header)
        ->setTextColor(lightGray);
    headerLabel({10, 40, 70, 20}, QStringLiteral("寄件地址:"), QStringLiteral("sendCaption"), header);
    Label* sendLabel =
        headerLabel({80, 40, addressWidth, s}, send, QStringLiteral("sendAddressLabel"), header);
    sendLabel->setTextColor(lightGray);
    // Zero lines lets the address wrap over the whole measured height instead of being cut to one
    // line.
    sendLabel->setNumberOfLines(0);
    headerLabel({10, 40 + s + 10, 70, 20}, QStringLiteral("收件地址:"), QStringLiteral("acceptCaption"),
                header);
    Label* acceptLabel =
        headerLabel({80, 40 + s + 10, addressWidth, a}, accept, QStringLiteral("acceptAddressLabel"), header);
    acceptLabel->setTextColor(lightGray);
    acceptLabel->setNumberOfLines(0);
    return header;
}

TableViewCell* ExpressDetailViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell = qobject_cast<ExpressTableViewCellThree*>(
        tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    // A reused cell is taken first, then one built from its interface file; failing both, a plain
    // cell is returned so the table still gets a row.
    if (!cell) cell = PathTools::initUCViewWithNibName<ExpressTableViewCellThree>(cellIdentifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, cellIdentifier);

    const QVariantMap& step = dataSourceArray.at(indexPath.row);
    // Row 0 is the newest step and is marked with "hork.png" and red text; every older step gets
    // the gray arrow, so a reused cell is always reset.
    const bool newest = indexPath.row == 0;
    cell->stateImageView->setImage(newest ? QStringLiteral("hork.png") : QStringLiteral("up-arrow.png"));
    cell->stateContentLabel->setTextColor(newest ? QColor(Qt::red) : lightGray);
    cell->stateContentLabel->setText(textOf(step, QStringLiteral("Remark")));
    // A step without a time shows none.
    cell->stateTimeLabel->setText(textOf(step, QStringLiteral("AcceptTime")).left(timeLength));
    // The cell is laid out again at once, because its texts have just changed.
    cell->layoutSubviews();
    return cell;
}

void ExpressDetailViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    // The row is deselected at once, so a touch on a step leaves no highlight.
    tableView->deselectRowAtIndexPath(indexPath, true);
}
