#pragma once
#include "BaseNavBarViewController.h"
#include "TableView.h"

#include <QStringList>

// "运单资料": a fixed page of a waybill's data fields. Twelve rows: a head row and two
// person blocks laid out wholly by their interface files, then nine captioned fields. It
// loads nothing and fills no values; the storyboard is the only way in.
class ExpressDataViewController : public BaseNavBarViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate {
    Q_OBJECT
public:
    ExpressDataViewController();

    void viewDidLoad() override;

    int numberOfRowsInSection(TableView* tableView, int section) override;
    double heightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    TableView* expressDataTableView = nullptr;
    // The captions of rows 3 to 11.
    QStringList titleArray;
};
