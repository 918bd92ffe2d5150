/*
 * Lists four settings entries with SettingList and sends each tapped row to a segue. The third row
 * is the exception: it runs the version check through versionCheck, which was built with this
 * list's store id. versionCheck is attached in viewDidLoad, before any row can be tapped.
 */
#include "SettingViewController.h"

#include "SettingList.h"
#include "SettingTableViewCell.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(SettingViewController)

SettingViewController::SettingViewController() : versionCheck(QStringLiteral("store_id_settings")) {}

void SettingViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("设置"));
    versionCheck.attach(this);
    // The order of these titles must match the cases in didSelectRowAtIndexPath; the titles are
    // only text.
    titleArray = {QStringLiteral("消息设置"), QStringLiteral("关于汐垣"), QStringLiteral("检查版本更新"),
                  QStringLiteral("引导页")};
    // 4 matches numberOfRowsInSection and gives a 4 × 50 + 20 = 220-point table.
    settingTableView = SettingList::make(view(), "settingTableView", 4, &footView);
    settingTableView->setDataSource(this);
    settingTableView->setDelegate(this);
}

double SettingViewController::heightForRowAtIndexPath(TableView*, IndexPath) {
    return SettingTableViewCell::kRowHeight;
}

TableViewCell* SettingViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    return SettingList::cell(tableView, titleArray, indexPath.row);
}

void SettingViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    switch (indexPath.row) {
    case 0:
        performSegueWithIdentifier(QStringLiteral("noticeSetting"));
        break;
    case 1:
        performSegueWithIdentifier(QStringLiteral("abouttorvask"));
        break;
    case 2:
        sendCheck();
        break;
    case 3:
        performSegueWithIdentifier(QStringLiteral("guideVC"));
        break;
    // A row beyond the fourth does nothing.
    default:
        break;
    }
}
