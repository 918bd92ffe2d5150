#pragma once
#include "BaseNavBarViewController.h"
#include "PickerPriceView.h"
#include "PutAwayModel.h"
#include "RegionSelection.h"
#include "TableView.h"

#include <QJsonValue>
#include <optional>

// "收送范围": the delivery range of a place (and, optionally, one of its streets): the range
// text in red in the list's heading, and under it the service points that serve the place;
// a tapped point opens its detail. Reached from the tools page.
class PutAwayViewController : public BaseNavBarViewController,
                              public PickerViewDataSource,
                              public PickerViewDelegate,
                              public TableViewDataSource,
                              public TableViewDelegate {
    Q_OBJECT
public:
    PutAwayViewController();

    Label* placeLabel = nullptr;
    Label* streetLabel = nullptr;
    Button* placeBtn = nullptr;
    Button* streetBtn = nullptr;
    Button* searchBtn = nullptr;
    TableView* puawayTableView = nullptr;
    PickerPriceView* pickerPriceView = nullptr;

    RegionSelection region;
    bool isStreet = false;
    // The range text of the last answer: "" before any, none when the answer had none.
    std::optional<QString> range;
    QList<PutAwayModel> dataSourceArray;
    int selectPath = 0;

    static inline const QString placePlaceholder = QStringLiteral("选择查询地");
    static inline const QString streetPlaceholder = QStringLiteral("选择街道");

    void viewDidLoad() override;
    void pressChoosePlaceBtn();
    void pressChooseStreetBtn();
    void closePicker();
    void donePicker();
    void pressSearchPutAwayBtn();
    void getPutAwayInfoMethod();

    int numberOfComponentsInPickerView(PickerView*) override;
    int numberOfRowsInComponent(PickerView*, int component) override;
    double rowHeightForComponent(PickerView*, int) override { return 40; }
    QWidget* viewForRow(PickerView*, int row, int component, QWidget* reusingView) override;
    void didSelectRow(PickerView*, int row, int component) override;

    int numberOfRowsInSection(TableView*, int section) override;
    double heightForRowAtIndexPath(TableView*, IndexPath) override { return 60; }
    double heightForHeaderInSection(TableView*, int) override { return 60; }
    QWidget* viewForHeaderInSection(TableView*, int section) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

private:
    // The held region as it was when the panel opened: a cancel puts it back.
    RegionSelection regionBeforePicking_;
    std::shared_ptr<PutAwayViewController> self();
    void buildScene();
    void rangeAnswered(const QJsonValue& answer);
};
