#include "HistoryViewController.h"

#include "AppDelegate.h"
#include "HistoryTableViewCell.h"
#include "PathTools.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(HistoryViewController)

namespace {
const QString cellIdentifier = QStringLiteral("HistoryTableViewCell");
}

HistoryViewController::HistoryViewController() {
    // The list runs to the bottom of the screen, so the tab bar stays away while it is shown.
    setHidesBottomBarWhenPushed(true);
}

void HistoryViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("历史"));
    setAutomaticallyAdjustsScrollViewInsets(false);

    rubbishBtn = new Button(Rect{274, 24.5, 35, 35});
    rubbishBtn->setObjectName(QStringLiteral("rubbishBtn"));
    rubbishBtn->setImage(QStringLiteral("rubbish.png"), ControlStateNormal);
    rubbishBtn->addTarget(ControlEvent::TouchUpInside,
                          [this](Control* sender) { pressRubbishAction(sender); });
    view()->addSubview(rubbishBtn);

    // Under the drawn bar, down to the bottom of the screen.
    constexpr double barHeight = 64;
    historyTableView =
        new TableView(Rect{0, barHeight, 320, sharedAppDelegate()->mainFrame.height - barHeight});
    historyTableView->setObjectName(QStringLiteral("historyTableView"));
    historyTableView->setDataSource(this);
    historyTableView->setDelegate(this);
    view()->addSubview(historyTableView);
}

void HistoryViewController::pressRubbishAction(Control*) {
    // Nothing to clear here: the query history a user sees, and clears, is the home screen's.
}

int HistoryViewController::numberOfRowsInSection(TableView*, int) {
    return 10;
}

double HistoryViewController::heightForRowAtIndexPath(TableView*, IndexPath) {
    return 100;
}

TableViewCell* HistoryViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath) {
    auto* cell =
        qobject_cast<HistoryTableViewCell*>(tableView->dequeueReusableCellWithIdentifier(cellIdentifier));
    if (!cell) cell = PathTools::initUCViewWithNibName<HistoryTableViewCell>(cellIdentifier);
    if (!cell) return new TableViewCell(TableViewCellStyle::Default, cellIdentifier);
    return cell;
}

void HistoryViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
}
