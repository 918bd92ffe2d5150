/*
 * Shows the points handed over by the search screen in a table under the navigation bar, one row
 * per point in the list's order. A tap keeps that point in tempModel and follows "listToDetail".
 * That segue's preparation passes the kept point's id to the detail screen. The list is only read
 * here and never fetched or changed by this screen.
 */
#include "ServiceListPointViewController.h"

#include "AppDelegate.h"
#include "ServiceDetailViewController.h"
#include "ServiceListTableViewCell.h"
#include "Settings.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ServiceListPointViewController)

ServiceListPointViewController::ServiceListPointViewController() {
    setHidesBottomBarWhenPushed(true);
}

void ServiceListPointViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("服务网点店面"));
    setAutomaticallyAdjustsScrollViewInsets(false);
    const double y = 65;
    // The table starts 65 down and fills the rest of the app's main frame, or of the screen when
    // there is no app delegate.
    const double height = sharedAppDelegate() ? sharedAppDelegate()->mainFrame.height : Device::screenHeight();
    serviceListTableView = new TableView(Rect{0, y, 320, height - y});
    serviceListTableView->setObjectName(QStringLiteral("serviceListTableView"));
    serviceListTableView->setDataSource(this);
    serviceListTableView->setDelegate(this);
    view()->addSubview(serviceListTableView);
}

int ServiceListPointViewController::numberOfRowsInSection(TableView*, int) {
    return int(dataSourceArray_.size());
}

TableViewCell* ServiceListPointViewController::cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    return ServiceListTableViewCell::rowFor(tableView, dataSourceArray_.at(indexPath.row));
}

void ServiceListPointViewController::didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    // A row outside the list is ignored rather than read, and then no segue runs.
    if (indexPath.row < 0 || indexPath.row >= dataSourceArray_.size()) return;
    tempModel = dataSourceArray_.at(indexPath.row);
    performSegueWithIdentifier(QStringLiteral("listToDetail"), sharedFromThis());
}

void ServiceListPointViewController::prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    BaseNavBarViewController::prepareForSegue(segue, sender);
    // Other segues, or a missing kept point, set nothing. A point without an id is passed on as an
    // empty string.
    if (segue.identifier == QLatin1String("listToDetail") && tempModel) {
        if (auto detail = std::dynamic_pointer_cast<ServiceDetailViewController>(segue.destination))
            detail->setServiceId(tempModel->addressId.value_or(QString()));
    }
}
