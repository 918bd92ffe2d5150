#pragma once
#include "BaseNavBarViewController.h"
#include "SegmentedControl.h"
#include "StateQueryListModel.h"
#include "TableView.h"

#include <QJsonValue>
#include <QList>

class HttpError;
class RefreshFooterView;
class RefreshHeaderView;

// "状态查询": the waybills the main service holds under the member's phone number, in two
// kinds chosen by the switch above the list, twenty a page. A pull down reloads from the
// first page, a pull up adds the next; a tap opens the tracking detail with the row's
// record. Its requests show no progress indicator: the pull-to-refresh control shows them.
class StatequeryViewController : public BaseNavBarViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate {
    Q_OBJECT
public:
    StatequeryViewController();

    void viewDidLoad() override;
    void setupRefresh();
    void headerRereshing();
    void footerRereshing();
    // Asks for the page `pageIndex` of the kind `stateType`.
    void queryStateOrderListByPhoneNumber();
    void pressChangeValueAction(Control* sender);
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    TableView* statequeryTableView = nullptr;
    SegmentedControl* segmentedControl = nullptr;
    View* belowView = nullptr;
    RefreshHeaderView* refreshHeader = nullptr;
    RefreshFooterView* refreshFooter = nullptr;
    // The last page of the list asked for, from 1; a later page that failed or brought no
    // rows is given back, so that the next pull up asks for it again.
    int pageIndex = 1;
    // "1" for the first kind, "2" for the second.
    QString stateType;
    QList<StateQueryListModel> stateQueryArray;
    int selectIndex = 0;

    int numberOfRowsInSection(TableView* tableView, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    double heightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

private:
    void answered(int list, int page, const QJsonValue* answer, const HttpError* error);
    // Which list the rows belong to: a pull down (or a switch) starts a new one, and the
    // answers of an earlier list no longer count.
    int list_ = 0;
};
