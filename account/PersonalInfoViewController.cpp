/*
 * Shows the three account entries as a fixed, non-scrolling list built by SettingList, and sends a
 * tapped row to its segue. The row text comes from titleArray, and the header fixes the row count
 * at three. The title order, the row count passed to SettingList::make and the segue choice below
 * must all agree.
 */
#include "PersonalInfoViewController.h"

#include "SettingList.h"
#include "SettingTableViewCell.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(PersonalInfoViewController)

void PersonalInfoViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    titleLabel->setText(QStringLiteral("个人资料"));
    titleArray = {QStringLiteral("昵称"), QStringLiteral("修改密码"), QStringLiteral("换绑手机")};
    // Three rows make the table 3 × 50 + 20 = 170 points tall: room for the rows and the 20-point
    // footer.
    personalInfoTableView = SettingList::make(view(), "personalInfoTableView", 3, &footView);
    personalInfoTableView->setDataSource(this);
    personalInfoTableView->setDelegate(this);
}

double PersonalInfoViewController::heightForRowAtIndexPath(TableView*, IndexPath) {
    return SettingTableViewCell::kRowHeight;
}

TableViewCell* PersonalInfoViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    return SettingList::cell(tableView, titleArray, indexPath.row);
}

void PersonalInfoViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // Rows 0 and 1 are matched by number, and any other row, in practice row 2, falls to the phone
    // change.
    if (indexPath.row == 0)
        performSegueWithIdentifier(QStringLiteral("nickName"));
    else if (indexPath.row == 1)
        performSegueWithIdentifier(QStringLiteral("modificationPW"));
    else
        performSegueWithIdentifier(QStringLiteral("changePhone"));
}
