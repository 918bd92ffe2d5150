#pragma once
#include "BaseNavBarViewController.h"
#include "TableView.h"
#include "VersionCheck.h"

#include <QStringList>

// The settings list, opened from the member's page: notice settings, about the firm, the
// version check (with the list's own store id) and the guide pages.
class SettingViewController : public BaseNavBarViewController,
                              public TableViewDataSource,
                              public TableViewDelegate {
    Q_OBJECT
public:
    SettingViewController();

    void viewDidLoad() override;

    int numberOfRowsInSection(TableView*, int) override { return 4; }
    double heightForRowAtIndexPath(TableView*, IndexPath) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    void sendCheck() { versionCheck.sendCheck(); }
    void clickedButtonAtIndex(int buttonIndex) { versionCheck.clickedButtonAtIndex(buttonIndex); }
    QString downloadUrl() const { return versionCheck.downloadUrl(); }

    View* footView = nullptr;
    TableView* settingTableView = nullptr;
    QStringList titleArray;

    VersionCheck versionCheck;
};
