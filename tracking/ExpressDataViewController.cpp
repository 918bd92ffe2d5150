/*
 * Builds the fixed twelve-row waybill data page: a table under the 64-point bar whose rows come
 * from three cell kinds chosen by row number. Each kind has its own height. The nine field
 * captions go onto the last nine rows. Nothing is loaded, and a selected row is only deselected
 * again.
 */
#include "ExpressDataViewController.h"

#include "AppDelegate.h"
#include "ConfirmTableViewCellTwo.h"
#include "Label.h"
#include "PathTools.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ExpressDataViewController)

namespace {
constexpr int kRows = 12;
constexpr int kFirstCaptionedRow = 3;

// Row 0 is the head row, rows 1 and 2 are the person blocks, and rows 3 to 11 are the captioned
// fields; the heights below split the rows at the same points.
QString cellNameForRow(int row) {
    if (row == 0) return QStringLiteral("ExpressDetailTableViewCell");
    if (row < kFirstCaptionedRow) return QStringLiteral("ExpressDataTableViewCell");
    return QStringLiteral("ConfirmTableViewCellTwo");
}
} // namespace

ExpressDataViewController::ExpressDataViewController() {
    // The list runs to the bottom of the screen.
    setHidesBottomBarWhenPushed(true);
}

void ExpressDataViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("运单资料"));
    setAutomaticallyAdjustsScrollViewInsets(false);
    titleArray = {QStringLiteral("下单时间"), QStringLiteral("签收时间"), QStringLiteral("付款方式"),
                  QStringLiteral("重量"),     QStringLiteral("数量"),     QStringLiteral("备注"),
                  QStringLiteral("寄托物"),   QStringLiteral("保价金额"), QStringLiteral("预约时间")};

    const double y = 64;
    // The table starts below the 64-point bar and is the screen height less 64 tall, so it ends at
    // the bottom of the screen.
    expressDataTableView = new TableView(Rect{0, y, 320, sharedAppDelegate()->mainFrame.height - 64});
    expressDataTableView->setObjectName(QStringLiteral("expressDataTableView"));
    expressDataTableView->setDataSource(this);
    expressDataTableView->setDelegate(this);
    view()->addSubview(expressDataTableView);
}

int ExpressDataViewController::numberOfRowsInSection(TableView*, int) { return kRows; }

double ExpressDataViewController::heightForRowAtIndexPath(TableView*, IndexPath indexPath) {
    if (indexPath.row == 0) return 55;
    if (indexPath.row < kFirstCaptionedRow) return 80;
    return 50;
}

TableViewCell* ExpressDataViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    const QString name = cellNameForRow(indexPath.row);
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(name);
    // A reused cell is taken first, else one is built from the interface file of that name; if
    // neither comes, a plain cell keeps the table from getting no cell.
    if (!cell) cell = PathTools::initUCViewWithNibName<TableViewCell>(name);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, name);
    // Row 3 gives caption 0, "下单时间", and row 11 gives caption 8, "预约时间". The range check keeps
    // rows before 3, or any past the list, from reading outside it.
    const int caption = indexPath.row - kFirstCaptionedRow;
    if (auto* captioned = qobject_cast<ConfirmTableViewCellTwo*>(cell); captioned && caption >= 0 &&
                                                                       caption < titleArray.size())
        captioned->labelName->setText(titleArray.at(caption));
    return cell;
}

void ExpressDataViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    // The row is deselected with animation, so a touch leaves no highlight behind.
    tableView->deselectRowAtIndexPath(indexPath, true);
}
