#pragma once
#include "BaseNavBarViewController.h"
#include "TableView.h"

#include <QStringList>

// The member's personal information, opened from the member's page header: the three
// account changes (nickname, password, phone number).
class PersonalInfoViewController : public BaseNavBarViewController,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT
public:
    void viewDidLoad() override;

    int numberOfRowsInSection(TableView*, int) override { return 3; }
    double heightForRowAtIndexPath(TableView*, IndexPath) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    View* footView = nullptr;
    TableView* personalInfoTableView = nullptr;
    QStringList titleArray;
};
