#pragma once
#include "BaseNavBarViewController.h"
#include "TableView.h"
#include "VersionCheck.h"

#include <QJsonValue>
#include <QStringList>

// The member's own page, root of the second tab: the member's phone number and nickname
// (a tap on them opens the personal information), the settings button in the bar, five
// entries and the logout button under them.
class MyExpressViewController : public BaseNavBarViewController,
                                public TableViewDataSource,
                                public TableViewDelegate {
    Q_OBJECT
public:
    MyExpressViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(TableView*, int) override { return int(titleArray.size()); }
    double heightForRowAtIndexPath(TableView*, IndexPath) override { return kRowHeight; }
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    void sendCheck() { versionCheck.sendCheck(); }
    void clickedButtonAtIndex(int buttonIndex) { versionCheck.clickedButtonAtIndex(buttonIndex); }
    QString downloadUrl() const { return versionCheck.downloadUrl(); }

    void pressLogoutActionBtn(Control* sender);
    void logoutMethod();

    // The scene's views.
    TableView* myExpressTableView = nullptr;
    View* footView = nullptr;
    Label* phoneLabel = nullptr;
    Label* nameLabel = nullptr;
    Button* personalInfoBtn = nullptr; // the header with the number and nickname
    Button* settingBtn = nullptr;
    Button* logoutBtn = nullptr;
    QStringList titleArray;

    VersionCheck versionCheck;

    static constexpr double kRowHeight = 50;
    static constexpr double kHeaderHeight = 90;
    // What the list leaves at the bottom of the screen, for the tab bar.
    static constexpr double kBottomInset = 46;

private:
    void buildHeader();
    void buildFooter();
    void logoutSucceeded(const QJsonValue& answer);
};
