#pragma once
#include "BaseNavBarViewController.h"
#include "TableView.h"

// "历史": a table of ten placeholder rows under a bar with a rubbish-bin button. It reads
// no data (the query history a user sees is the home screen's), and the bin clears nothing.
class HistoryViewController : public BaseNavBarViewController,
                              public TableViewDataSource,
                              public TableViewDelegate {
    Q_OBJECT
public:
    HistoryViewController();

    void viewDidLoad() override;
    void pressRubbishAction(Control* sender);

    TableView* historyTableView = nullptr;
    Button* rubbishBtn = nullptr;

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
};
