/*
 * Shows the notices for the signed-in phone number. viewDidLoad builds the switch bar and the
 * table, sets stateType to the first kind and loads the list; each change of the switch sets
 * stateType and loads again. A load empties noticeArray and posts the phone and type to the
 * PushList service. The answer either fills noticeArray from the envelope's list or leaves it
 * empty, and then the table is reloaded. The data-source methods read noticeArray row by row, and
 * a tap opens an alert with the notice's whole text.
 */
#include "NoticeViewController.h"

#include "AlertView.h"
#include "AppDelegate.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Log.h"
#include "LogFormat.h"
#include "NoticeSendTableViewCell.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(NoticeViewController)

namespace {
const QString cellIdentifier = QStringLiteral("NoticeSendTableViewCell");
const QColor switchBarColor(240, 242, 244);
// The switch sits in a bar under the drawn navigation bar; the list starts under it.
constexpr double switchBarY = 65, switchBarHeight = 44;
} // namespace

NoticeViewController::NoticeViewController() {
    // The list runs to the bottom of the screen, so the tab bar stays away while it is shown.
    setHidesBottomBarWhenPushed(true);
}

void NoticeViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("消息"));
    setAutomaticallyAdjustsScrollViewInsets(false);
    View* root = view();

    auto* switchBar = new View(Rect{0, switchBarY, 320, switchBarHeight});
    switchBar->setObjectName(QStringLiteral("switchBar"));
    switchBar->setBackgroundColor(switchBarColor);
    root->addSubview(switchBar);
    segmentControl = new SegmentedControl({QStringLiteral("寄件消息"), QStringLiteral("收件消息")});
    segmentControl->setObjectName(QStringLiteral("segmentControl"));
    segmentControl->setFrame({20, 7, 280, 30});
    // Index 0 matches the stateType of "0" set below, so the segment shown and the first load
    // agree.
    segmentControl->setSelectedSegmentIndex(0);
    segmentControl->addTarget(ControlEvent::ValueChanged,
                              [this](Control* sender) { pressChangeSegmentedAction(sender); });
    switchBar->addSubview(segmentControl);

    const double y = switchBarY + switchBarHeight;
    // Height example: on a 568-point screen the list is 568 − (65 + 44) = 459 points tall and
    // fills the screen under the switch bar.
    noticeTableView = new TableView(Rect{0, y, 320, sharedAppDelegate()->mainFrame.height - y});
    noticeTableView->setObjectName(QStringLiteral("noticeTableView"));
    // Each row draws its own line.
    noticeTableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    noticeTableView->setDataSource(this);
    noticeTableView->setDelegate(this);
    root->addSubview(noticeTableView);

    stateType = QStringLiteral("0");
    noticeArray.clear();
    queryNoticeListByPhoneNumber();
}

void NoticeViewController::queryNoticeListByPhoneNumber() {
    // The list is emptied before each request, so a failed request leaves it empty rather than
    // showing the other kind's notices.
    noticeArray.clear();
    ProgressHUD::showWithStatus(QStringLiteral("查询中..."));
    const QMap<QString, QString> params{
        {QStringLiteral("phone"), SignInRecord::value(QStringLiteral("Mobile")).value_or(QString())},
        {QStringLiteral("type"), stateType}};
    // The blocks keep the screen alive until the answer comes, even after it was popped.
    auto self = std::static_pointer_cast<NoticeViewController>(sharedFromThis());
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Order/PushList.ashx"),
        [self](const QJsonValue& answer) { self->showAnswer(answer); },
        [self](const HttpError& error) { self->showFailure(error); });
}

void NoticeViewController::showAnswer(const QJsonValue& answer) {
    // A refusal shows an empty list and no message. Entries that are not objects are no notices.
    if (Envelope::isSuccess(answer)) noticeArray.append(NoticeModel::listFromJson(Envelope::list(answer)));
    noticeTableView->reloadData();
    ProgressHUD::dismiss();
}

void NoticeViewController::showFailure(const HttpError& error) {
    Log::info(LogFormat::describe(error));
    // Reloading here shows the list that the query emptied, not the rows of the previous kind.
    noticeTableView->reloadData();
    ProgressHUD::showErrorWithStatus(QStringLiteral("查询失败"));
}

void NoticeViewController::pressChangeSegmentedAction(Control*) {
    // Segment 0 asks for kind "0"; any other index asks for "1".
    stateType = segmentControl->selectedSegmentIndex() == 0 ? QStringLiteral("0") : QStringLiteral("1");
    queryNoticeListByPhoneNumber();
}

int NoticeViewController::numberOfRowsInSection(TableView*, int) {
    return int(noticeArray.size());
}

double NoticeViewController::heightForRowAtIndexPath(TableView*, IndexPath) {
    // A fixed height that fits the title line and the two description lines the cell allows.
    return 80;
}

TableViewCell* NoticeViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell =
        qobject_cast<NoticeSendTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    // When the table has no cell to reuse, a new one comes from the interface file; if that also
    // fails, a plain unfilled cell is returned so the table still gets a row.
    if (!cell) cell = PathTools::initUCViewWithNibName<NoticeSendTableViewCell>(cellIdentifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, cellIdentifier);
    const NoticeModel& notice = noticeArray.at(indexPath.row);
    cell->noticeTitleLabel->setText(notice.title.value_or(QString()));
    cell->noticeDescLabel->setText(notice.desc.value_or(QString()));
    cell->noticeTimeLabel->setText(notice.insertdate.value_or(QString()));
    return cell;
}

void NoticeViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // This range check keeps the at() below from reading a stale index.
    if (indexPath.row < 0 || indexPath.row >= noticeArray.size()) return;
    AlertView::make(QStringLiteral("提示"), noticeArray.at(indexPath.row).desc.value_or(QString()),
                    QStringLiteral("确定"), {})
        ->show();
}
