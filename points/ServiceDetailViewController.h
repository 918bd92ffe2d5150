#pragma once
#include "ActionSheet.h"
#include "BaseNavBarViewController.h"
#include "GeocodeSearch.h"
#include "LocationManager.h"
#include "MapView.h"
#include "ServiceDetailModel.h"
#include "TableView.h"

#include <QJsonValue>
#include <QStringList>
#include <memory>
#include <optional>

// "服务网点详情": one service point of the firm on a map (its address geocoded; a single
// place found gets a pin with the point's name in a bubble), its five facts (address,
// sending service, code, hours, phone numbers) and the follow button of a signed-in
// member. Each follow or unfollow posts "autoRefreshList"; the phone row offers the point's
// numbers and dials the one chosen. The presenting screen sets the point's id first.
class ServiceDetailViewController : public BaseNavBarViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public MapViewDelegate,
                                    public GeocodeSearchDelegate {
    Q_OBJECT
public:
    ServiceDetailViewController();
    ~ServiceDetailViewController() override;

    QString serviceId() const { return serviceId_; }
    void setServiceId(const QString& serviceId) { serviceId_ = serviceId; }

    Label* focusLabel = nullptr;
    Button* focusBtn = nullptr;
    Label* storePlaceLabel = nullptr;
    TableView* serviceDetailTableView = nullptr;
    QStringList imageArray;
    std::optional<ServiceDetailModel> serviceDetailModel;
    std::unique_ptr<LocationManager> locationManager;
    MapView* mapView = nullptr;
    GeocodeSearch* search = nullptr;
    std::shared_ptr<PointAnnotation> pointAnnotation; // the pin, once placed
    std::shared_ptr<ActionSheet> callSheet;           // the last call sheet shown

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void initMapView();
    void getDetailServicePointMethod();
    void searchGeocodeWithKey(const QString& key);
    void addAnnotationWithCooordinate(const Coordinate2D& coordinate);
    // The shift that brings `inner` inside `outer`, worked out in single precision.
    static Size offsetToContainRect(const Rect& inner, const Rect& outer);
    static Size textSizeForText(const QString& text);

    void pressChangeFocusBtn();
    void isFocusServicePointMethod();
    void addFocusServicePointMethod();
    void cancelFocusServicePointMethod();
    // Followed or not, as the button's image and the label show it.
    void showFocusState(bool followed);
    bool showsFollowed() const;

    void actionSheetClickedButtonAtIndex(int buttonIndex);
    // The point's numbers, split at "/".
    QStringList phoneNumbers() const;
    // The row texts.
    QString rowText(int row) const;

    int numberOfRowsInSection(TableView*, int) override { return 5; }
    double heightForRowAtIndexPath(TableView*, IndexPath indexPath) override;
    TableViewCell* cellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
    void didSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

    MapAnnotationView* viewForAnnotation(MapView* map, const std::shared_ptr<MapAnnotation>& annotation) override;
    void didSelectAnnotationView(MapView* map, MapAnnotationView* view) override;
    void onGeocodeSearchDone(GeocodeSearch*, const GeocodeSearchRequest&, const GeocodeSearchResponse& response) override;
    void didFailWithError(GeocodeSearch*, const GeocodeSearchRequest&, const QString& error) override;

    static inline const QString followedImage = QStringLiteral("focus-btn.png");
    static inline const QString notFollowedImage = QStringLiteral("add-focus-btn.png");
    static inline const QString pinReuseIdentifier = QStringLiteral("customReuseIndetifier");

private:
    std::shared_ptr<ServiceDetailViewController> self();
    void buildScene();
    void detailAnswered(const QJsonValue& answer);
    // Posts a follow operation; `answered` runs with the answer, failures are only logged.
    void postFollowOperation(const QString& operation, std::function<void(const QJsonValue&)> answered);

    QString serviceId_;
};
