#pragma once
#include "BaseNavBarViewController.h"
#include "ServicePointModel.h"
#include "TableView.h"

#include <optional>

// "服务网点店面": the points a search found, in the answer's order, handed over by the
// search screen before this one loads. A tapped point opens its detail.
class ServiceListPointViewController : public BaseNavBarViewController,
                                       public TableViewDataSource,
                                       public TableViewDelegate {
    Q_OBJECT
public:
    ServiceListPointViewController();

    const QList<ServicePointModel>& dataSourceArray() const { return dataSourceArray_; }
    void setDataSourceArray(const QList<ServicePointModel>& points) { dataSourceArray_ = points; }

    TableView* serviceListTableView = nullptr;
    std::optional<ServicePointModel> tempModel;

    void viewDidLoad() override;

    int numberOfRowsInSection(TableView*, int section) override;
    double heightForRowAtIndexPath(TableView*, IndexPath) override { return 100; }
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

private:
    QList<ServicePointModel> dataSourceArray_;
};
