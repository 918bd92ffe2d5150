#pragma once
#include "BaseNavBarViewController.h"
#include "PickerPriceView.h"
#include "RegionSelection.h"
#include "SegmentedControl.h"
#include "ServicePointModel.h"
#include "TableView.h"

#include <QJsonValue>
#include <optional>

// "服务网点": finds the firm's service points of a region (and, optionally, one street of
// it) and lists them on a screen of their own; its second face lists the points the
// signed-in member follows. The detail screen posts "autoRefreshList" after each follow or
// unfollow, and the followed list is then fetched again without a word on screen.
class ServicePointViewController : public BaseNavBarViewController,
                                   public PickerViewDataSource,
                                   public PickerViewDelegate,
                                   public TableViewDataSource,
                                   public TableViewDelegate {
    Q_OBJECT
public:
    ServicePointViewController();

    SegmentedControl* segmentedControl = nullptr;
    View* viewOne = nullptr; // the search face
    View* viewTwo = nullptr; // the followed points
    Label* placeLabel = nullptr;
    Label* streetLabel = nullptr;
    Button* placeBtn = nullptr;
    Button* streetBtn = nullptr;
    Button* searchBtn = nullptr;
    TableView* focusStoreTableView = nullptr;
    PickerPriceView* pickerPriceView = nullptr;

    // The held region: its rows per level and the entry held at each.
    RegionSelection region;
    bool isStreet = false;
    QList<ServicePointModel> queryPointArray;
    QList<ServicePointModel> myFocusArray;
    std::optional<ServicePointModel> tempModel;
    // Whether the followed-list request may show the HUD and its messages.
    bool isCurrentVC = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void autoRefreshList();

    void pressSelectPlaceBtn();
    void pressSelectStreetBtn();
    void closePicker();
    void donePicker();
    void pressSearchPointBtn();
    void queryServicePointMethod();
    void pressChangeSegmentAction(SegmentedControl* sender);
    void getMyFocusServicePointMethod();

    int numberOfComponentsInPickerView(PickerView*) override;
    int numberOfRowsInComponent(PickerView*, int component) override;
    double rowHeightForComponent(PickerView*, int) override { return 40; }
    QWidget* viewForRow(PickerView*, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView*, int row, int component) override;

    int numberOfRowsInSection(TableView*, int section) override;
    double heightForRowAtIndexPath(TableView*, IndexPath) override { return 100; }
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    // The text the street label shows while no street is confirmed.
    static inline const QString streetPlaceholder = QStringLiteral("街道");

private:
    // The held region as it was when the panel opened: a cancel puts it back.
    RegionSelection regionBeforePicking_;
    std::shared_ptr<ServicePointViewController> self();
    void buildSearchFace();
    void searchAnswered(const QJsonValue& answer);
    void focusListAnswered(const QJsonValue& answer);
};
