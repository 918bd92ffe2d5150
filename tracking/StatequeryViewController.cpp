/*
 * A pull down, a pull up or a kind switch reaches queryStateOrderListByPhoneNumber through a
 * queued block. The request carries the phone, kind, page and page size and is tagged with the
 * list's generation and page. answered drops pages of a replaced list, appends rows, gives back a
 * later page that brought nothing, ends the matching refresh control and reloads. A tap stores the
 * row index and opens the detail, and prepareForSegue hands it that row's record.
 */
#include "StatequeryViewController.h"

#include "AppDelegate.h"
#include "DBMessage.h"
#include "Dispatch.h"
#include "Envelope.h"
#include "ExpressDetailViewController.h"
#include "Log.h"
#include "LogFormat.h"
#include "PathTools.h"
#include "ProgressHUD.h"
#include "RefreshFooterView.h"
#include "RefreshHeaderView.h"
#include "SignInRecord.h"
#include "StatequeryTableViewCell.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(StatequeryViewController)

namespace {
const QString cellIdentifier = QStringLiteral("StatequeryTableViewCell");
const QString rowsPerPage = QStringLiteral("20");
} // namespace

StatequeryViewController::StatequeryViewController() {
    // The list runs to the bottom of the screen, so the tab bar stays away while it is shown.
    setHidesBottomBarWhenPushed(true);
}

void StatequeryViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("状态查询"));
    setAutomaticallyAdjustsScrollViewInsets(false);
    View* root = view();

    // The layout has fixed sizes: a bar 320 wide and 44 high at y 65 holds the kind switch.
    belowView = new View(Rect{0, 65, 320, 44});
    belowView->setObjectName(QStringLiteral("belowView"));
    belowView->setBackgroundColor(QColor(240, 242, 244));
    root->addSubview(belowView);
    segmentedControl = new SegmentedControl({QStringLiteral("我寄的件"), QStringLiteral("我收的件")});
    segmentedControl->setObjectName(QStringLiteral("segmentedControl"));
    segmentedControl->setFrame({20, 7, 280, 30});
    segmentedControl->setSelectedSegmentIndex(0);
    segmentedControl->addTarget(ControlEvent::ValueChanged,
                                [this](Control* sender) { pressChangeValueAction(sender); });
    belowView->addSubview(segmentedControl);

    const Rect below = belowView->frame();
    const double y = below.maxY();
    // The table starts at the bar's bottom (109) and fills the rest: the main frame's height minus
    // 65 minus 44.
    statequeryTableView =
        new TableView(Rect{0, y, 320, sharedAppDelegate()->mainFrame.height - below.y - below.height});
    statequeryTableView->setObjectName(QStringLiteral("statequeryTableView"));
    statequeryTableView->setDataSource(this);
    statequeryTableView->setDelegate(this);
    root->addSubview(statequeryTableView);

    // The state is reset before the header is started. The header's callback, set in setupRefresh,
    // is headerRereshing.
    pageIndex = 1;
    stateType = QStringLiteral("1");
    stateQueryArray.clear();
    setupRefresh();
    refreshHeader->beginRefreshing();
}

void StatequeryViewController::setupRefresh() {
    refreshHeader = new RefreshHeaderView(statequeryTableView, [this] { headerRereshing(); });
    refreshFooter = new RefreshFooterView(statequeryTableView, [this] { footerRereshing(); });
    refreshHeader->setPullToRefreshText(QStringLiteral("下拉可以刷新"));
    refreshHeader->setReleaseToRefreshText(QStringLiteral("松开马上刷新"));
    refreshHeader->setRefreshingText(QStringLiteral("正在帮你刷新中"));
    refreshFooter->setPullToRefreshText(QStringLiteral("上拉可以加载更多数据"));
    refreshFooter->setReleaseToRefreshText(QStringLiteral("松开马上加载更多数据"));
    refreshFooter->setRefreshingText(QStringLiteral("正在帮你加载中"));
}

void StatequeryViewController::headerRereshing() {
    // The shared pointer keeps the screen alive until the queued block runs.
    auto self = std::static_pointer_cast<StatequeryViewController>(sharedFromThis());
    Dispatch::mainAsync([self] {
        self->pageIndex = 1;
        self->stateQueryArray.clear();
        // A new list: a page still out for the old one is no longer wanted.
        ++self->list_;
        // A pull up still running belongs to the dropped list, so its footer is ended here and its
        // late answer is ignored.
        self->refreshFooter->endRefreshing();
        self->queryStateOrderListByPhoneNumber();
    });
}

void StatequeryViewController::footerRereshing() {
    auto self = std::static_pointer_cast<StatequeryViewController>(sharedFromThis());
    Dispatch::mainAsync([self] {
        // The page is advanced before asking; answered gives it back if that page fails or brings
        // no rows.
        self->pageIndex += 1;
        self->queryStateOrderListByPhoneNumber();
    });
}

void StatequeryViewController::queryStateOrderListByPhoneNumber() {
    // The phone comes from the sign-in record and is empty when none is stored.
    const QMap<QString, QString> params{
        {QStringLiteral("phone"), SignInRecord::value(QStringLiteral("Mobile")).value_or(QString())},
        {QStringLiteral("type"), stateType},
        {QStringLiteral("page"), QString::number(pageIndex)},
        {QStringLiteral("row"), rowsPerPage}};
    // The blocks keep the screen alive until the answer comes, even after it was popped.
    auto self = std::static_pointer_cast<StatequeryViewController>(sharedFromThis());
    // The generation and page are captured at send time, so each answer can be matched to the list
    // and page it was for.
    const int list = list_, page = pageIndex;
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("Order/PhoneList.ashx"),
        [self, list, page](const QJsonValue& answer) { self->answered(list, page, &answer, nullptr); },
        [self, list, page](const HttpError& error) { self->answered(list, page, nullptr, &error); });
}

void StatequeryViewController::answered(int list, int page, const QJsonValue* answer,
                                        const HttpError* error) {
    // A stale answer touches neither the rows, the page number nor the refresh controls.
    if (list != list_) {
        // A pull down or a switch replaced the list this page was asked for; its own
        // request ends the refresh that is running now.
        Log::info(QStringLiteral("status list: page %1 of a replaced list dropped").arg(page));
        return;
    }
    qsizetype added = 0;
    // A failure or an unsuccessful envelope adds nothing, but the controls still end and the table
    // still reloads.
    if (answer && Envelope::isSuccess(*answer)) {
        // Entries that are not objects are no waybills.
        const QList<StateQueryListModel> rows = StateQueryListModel::listFromJson(Envelope::list(*answer));
        stateQueryArray.append(rows);
        added = rows.size();
    }
    // A later page that failed or brought nothing was not had: the next pull up asks for it
    // again instead of skipping to the one after.
    if (page > 1 && added == 0 && pageIndex == page) pageIndex = page - 1;
    // Page 1 always comes from a pull down, so its answer ends the header; later pages end the
    // footer.
    if (page == 1)
        refreshHeader->endRefreshing();
    else
        refreshFooter->endRefreshing();
    statequeryTableView->reloadData();
    // Only a transport error is reported. An answer whose envelope is not a success adds no rows
    // and shows no message.
    if (error) {
        Log::info(LogFormat::describe(*error));
        ProgressHUD::showShortError(QStringLiteral("查询失败"));
    }
}

void StatequeryViewController::pressChangeValueAction(Control*) {
    // Segment 0 maps to kind "1" and every other segment to "2".
    stateType = segmentedControl->selectedSegmentIndex() == 0 ? QStringLiteral("1") : QStringLiteral("2");
    // A switch while the list reloads still asks for the kind now chosen.
    if (refreshHeader->isRefreshing())
        headerRereshing();
    else
        refreshHeader->beginRefreshing();
}

int StatequeryViewController::numberOfRowsInSection(TableView*, int) {
    return int(stateQueryArray.size());
}

// Every row is 100 high, whatever its texts.
double StatequeryViewController::heightForRowAtIndexPath(TableView*, IndexPath) {
    return 100;
}

// Reuses a cell or loads one from its layout, falling back to a plain cell when that fails. A row
// outside the list is returned unfilled, and missing fields show as blank.
TableViewCell* StatequeryViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    auto* cell =
        qobject_cast<StatequeryTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<StatequeryTableViewCell>(cellIdentifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, cellIdentifier);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    if (indexPath.row < 0 || indexPath.row >= stateQueryArray.size()) return cell;
    const StateQueryListModel& row = stateQueryArray.at(indexPath.row);
    cell->billStateLabel->setText(row.status.value_or(QString()));
    cell->timeLabel->setText(row.accepttime.value_or(QString()));
    cell->billCodeLabel->setText(row.billcode.value_or(QString()));
    cell->sendAddressLabel->setText(row.sendaddress.value_or(QString()));
    cell->accepetAddressLabel->setText(row.acceptaddress.value_or(QString()));
    return cell;
}

// The index is stored for prepareForSegue, and the screen itself is passed as the segue's sender.
void StatequeryViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= stateQueryArray.size()) return;
    selectIndex = indexPath.row;
    performSegueWithIdentifier(QStringLiteral("expressDetail"), sharedFromThis());
}

// QList::value gives a default record if selectIndex is out of range.
void StatequeryViewController::prepareForSegue(StoryboardSegue& segue, const std::any&) {
    if (segue.identifier != QLatin1String("expressDetail")) return;
    if (auto detail = std::dynamic_pointer_cast<ExpressDetailViewController>(segue.destination))
        detail->setStateQueryModel(stateQueryArray.value(selectIndex));
}
