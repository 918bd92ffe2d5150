/*
 * Drives the service-point detail screen through the whole app. Each test sets replies on
 * FirmServices and MapServers, opens the screen from the Main storyboard onto the home navigation
 * stack, and checks the rows, map, pin, follow button or phone sheet. The ServiceDetail fixture
 * launches the app only after both servers start, and by default refuses the follow-state query.
 * open() waits for the Site/Show.ashx request and for the loading HUD to go before returning.
 * detail() builds a point record from fixed defaults with per-test overrides and removals, and
 * shown() wraps it in the success envelope. One test has no fixture and checks the pure geometry
 * of offsetToContainRect.
 */
#include "ActionSheet.h"
#include "Application.h"
#include "CustomAnnotationView.h"
#include "CustomCalloutView.h"
#include "Image.h"
#include "LocationManager.h"
#include "MapServers.h"
#include "MapTileLoader.h"
#include "NmeaFeed.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PointsSupport.h"
#include "ServiceDetailTableViewCell.h"
#include "ServiceDetailViewController.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TestEnv.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTest>
#include <atomic>
#include <future>
#include <gtest/gtest.h>

using namespace PointsSupport;

namespace {

QJsonObject detail(const QJsonObject& overrides = {}, const QStringList& without = {}) {
    // X and Y are empty, so coordinates never come from the record; the pin's place comes from the
    // geocoder.
    QJsonObject d{{"Address", "解放路1号"}, {"CName", "杭州市"},  {"COName", "上城区"},     {"Code", "ZJ-0571"},
                  {"Id", "7"},          {"Name", "西湖网点"}, {"PName", "浙江省"},     {"Service", "全天收件"},
                  {"ServiceTel", "0571-88886666"},         {"ServiceTime", "8:00-18:00"}, {"X", ""},
                  {"Y", ""}};
    // Overrides replace defaults first and removals run after, so a key named in both ends up
    // absent.
    for (auto it = overrides.begin(); it != overrides.end(); ++it) d.insert(it.key(), it.value());
    for (const QString& key : without) d.remove(key);
    return d;
}

QJsonObject shown(const QJsonObject& data) {
    return QJsonObject{{"IsSuccess", true}, {"Msg", "成功"}, {"Data", data}};
}

class ServiceDetail : public ::testing::Test {
protected:
    // The harness is built unlaunched and launched in SetUp after the server checks, so a server
    // that failed to start stops the test before the app runs.
    explicit ServiceDetail(double height = 568) : h(unlaunched(height)) {}
    void SetUp() override {
        ASSERT_TRUE(services.started());
        ASSERT_TRUE(maps.started());
        launch(h);
        // Follow-state queries are refused with code 0 unless a test replies otherwise.
        services.main.replyJson("Site/IsFocus.ashx", refusal("未关注", 0));
    }

    // The detail of point `id`, pushed on the home stack as the lists push it.
    ServiceDetailViewController* open(const QString& id = "7", bool waitForRecord = true) {
        auto vc = std::dynamic_pointer_cast<ServiceDetailViewController>(
            Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("serviceDetailVC"));
        // A storyboard entry of another class yields null, which callers assert against.
        if (!vc) return nullptr;
        vc->setServiceId(id);
        h.app()->navOne->pushViewController(vc, true);
        h.settle();
        // With waitForRecord set, it waits for the detail request and for the HUD to leave its
        // loading kind, then settles so the rows are laid out.
        if (waitForRecord) {
            EXPECT_TRUE(services.main.waitForRequests("Site/Show.ashx"));
            EXPECT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
            h.settle();
        }
        return vc.get();
    }

    QString rowText(ServiceDetailViewController* vc, int row) {
        auto* cell = qobject_cast<ServiceDetailTableViewCell*>(
            vc->serviceDetailTableView->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
        // A missing cell gives a placeholder, so the comparison fails instead of dereferencing
        // null.
        return cell ? cell->nameLabel->text() : QString("<no cell>");
    }

    // The login stack counts as shown when it is visible or merely presented.
    bool loginShown() { return h.app()->loginNv->isVisible() || h.app()->loginNv->presentingViewController(); }

    // These are declared before h, so both servers are built before the harness and destroyed
    // after it.
    FirmServices services;
    MapServers maps;
    AppHarness h;
};

} // namespace

TEST_F(ServiceDetail, ShowsThePointsFactsAndPinsItsSingleGeocodedPlace) {
    services.main.replyJson("Site/Show.ashx", shown(detail({{"Address", "解放路1号, 近湖滨路口的那座红色小楼的二层东侧"}})));
    maps.answerGeocodes({MapServers::place("30.25", "120.16", "上城区解放路")});
    // Resetting the count first means the single authorization request checked below is this
    // screen's.
    LocationManager::resetRequests();
    ServiceDetailViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(services.main.lastRequest("Site/Show.ashx").form, (QMap<QString, QString>{{"id", "7"}}));
    EXPECT_EQ(h.hudHistory().first(), "status:加载中...");
    EXPECT_EQ(vc->view()->findChild<Label*>("titleLabel")->text(), "服务网点详情");
    EXPECT_EQ(vc->mapView->frame(), (Rect{0, 64, 320, 206}));
    EXPECT_FALSE(vc->mapView->showsCompass());
    // The map was set to follow the member (which the pin's centring ends, below).
    EXPECT_TRUE(vc->mapView->showsUserLocation());
    EXPECT_EQ(vc->mapView->zoomLevel(), 14);
    EXPECT_EQ(LocationManager::alwaysAuthorizationRequests(), 1);
    EXPECT_EQ(vc->serviceDetailTableView->frame().maxY(), 568);

    // Row 0 joins province, county and address, without the city; the geocode query below uses
    // city, county and address instead.
    const QString address = "浙江省上城区解放路1号, 近湖滨路口的那座红色小楼的二层东侧";
    const QStringList texts{address, "寄件服务:全天收件", "ZJ-0571", "8:00-18:00", "0571-88886666"};
    const QStringList icons{"detail-place.png", "detail-star.png", "detail-ZRXXX.png", "detail-time.png", "detail-phone.png"};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rowText(vc, r), texts[r]);
        auto* cell = qobject_cast<ServiceDetailTableViewCell*>(
            vc->serviceDetailTableView->cellForRowAtIndexPath(IndexPath::forRow(r, 0)));
        EXPECT_EQ(cell->logoImageView->imageName(), icons[r]);
        // Only the phone row, row 4, has a disclosure indicator.
        EXPECT_EQ(cell->accessoryType(), r == 4 ? TableViewCellAccessoryType::DisclosureIndicator
                                                : TableViewCellAccessoryType::None);
    }
    const double measured = ServiceDetailViewController::textSizeForText(address).height;
    EXPECT_GT(measured, ServiceDetailViewController::textSizeForText("浙江").height) << "the address wraps";
    // Row 0 is the measured text height plus 30, its label is the measured height, and its
    // separator sits at measured + 29, one point above the row's bottom. Row 3 is fixed at 50.
    EXPECT_EQ(vc->serviceDetailTableView->rectForRowAtIndexPath(IndexPath::forRow(0, 0)).height, measured + 30);
    auto* first = qobject_cast<ServiceDetailTableViewCell*>(
        vc->serviceDetailTableView->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    EXPECT_EQ(first->nameLabel->frame().height, measured);
    EXPECT_EQ(first->seperateLineView->frame().y, measured + 29);
    EXPECT_EQ(vc->serviceDetailTableView->rectForRowAtIndexPath(IndexPath::forRow(3, 0)).height, 50);

    // The geocode asks for city, county and address; its one place gets the pin.
    ASSERT_TRUE(h.waitFor([&] { return vc->pointAnnotation != nullptr; }));
    EXPECT_EQ(maps.geocoder.lastRequest("search").queryItems.value("q"),
              "杭州市上城区解放路1号, 近湖滨路口的那座红色小楼的二层东侧");
    EXPECT_EQ(vc->pointAnnotation->coordinate(), (Coordinate2D{30.25, 120.16}));
    EXPECT_EQ(vc->pointAnnotation->subtitle(), "CustomAnnotationView");
    EXPECT_EQ(vc->mapView->centerCoordinate(), (Coordinate2D{30.25, 120.16}));
    // Centring on the pin turns off the follow mode that was set when the screen opened.
    EXPECT_EQ(vc->mapView->userTrackingMode(), UserTrackingMode::None) << "the map stays on the pin";
    auto* pin = qobject_cast<CustomAnnotationView*>(vc->mapView->viewForAnnotation(vc->pointAnnotation));
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->reuseIdentifier(), "customReuseIndetifier");
    EXPECT_EQ(pin->portrait(), "location-icon.png");
    EXPECT_EQ(pin->name(), "西湖网点");
    EXPECT_FALSE(pin->canShowCallout());
    EXPECT_TRUE(pin->isDraggable());
    EXPECT_EQ(pin->calloutOffset(), (Point{0, -5}));

    // The tiles come from the tile server.
    ASSERT_TRUE(h.waitFor([&] {
        // grab() paints the map so that the tile counts update; the wait ends when every needed
        // tile is drawn.
        vc->mapView->grab();
        return vc->mapView->tilesNeeded() > 0 && vc->mapView->tilesDrawn() == vc->mapView->tilesNeeded();
    }));

    // A finger on the pin: its bubble, kept in view. The pin stood in the middle of the map
    // (160, 103): its grown bubble runs from y = 15 to 101 in the map, above the map's frame
    // (which starts at 64), so the map centres on its point (160, 118).
    const Coordinate2D target = vc->mapView->convertPoint(Point{160, 118});
    // Window y is the map's top (64) plus the pin's y in the map (103).
    h.tapAt(QPointF(160, 64 + 103));
    h.settle();
    EXPECT_TRUE(pin->isSelected());
    ASSERT_NE(pin->calloutView, nullptr);
    EXPECT_NEAR(vc->mapView->centerCoordinate().latitude, target.latitude, 1e-9);
    // The map's point 118 now sits at its centre 103, so everything moved up 15 and the pin stands
    // at 88.
    EXPECT_NEAR(vc->mapView->convertCoordinate(Coordinate2D{30.25, 120.16}).y, 103 - 15, 0.01);
    EXPECT_TRUE(pin->calloutView->isVisible());
    // 45 points above the pin lies on the bubble, which keeps the pin selected.
    h.tapAt(QPointF(160, 64 + 88 - 45)); // on the bubble: still the pin's
    EXPECT_TRUE(pin->isSelected());
    const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    // A screenshot is taken only when the directory is set in the environment.
    if (!shots.isEmpty()) h.screenshot(shots + "/service-detail.png");
}

namespace {
bool near(const std::optional<Coordinate2D>& a, const Coordinate2D& b) {
    // An empty optional is never near; otherwise both axes must lie within 1e-5 degrees.
    return a && std::abs(a->latitude - b.latitude) < 1e-5 && std::abs(a->longitude - b.longitude) < 1e-5;
}
} // namespace

// The map follows the member until it is moved: by the pin it centres on, or by a finger.
// Fixes come from a recorded-position source on loopback, one when the test sends it; this
// is the only test here with a position source.
TEST_F(ServiceDetail, TheMapStopsFollowingTheMemberOnceThePinOrAFingerMovesIt) {
    NmeaFeed feed;
    ASSERT_TRUE(feed.started());
    services.main.replyJson("Site/Show.ashx", shown(detail()));
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The geocode reply blocks until the test releases it, or for the generous wait at most, so
    // following can be checked before any pin exists.
    maps.geocoder.replyBy("search", [released](const WireRequest&) {
        released.wait_for(std::chrono::milliseconds(TestEnv::generousWaitMs));
        return FirmService::Answer{200, "application/json",
                                   QJsonDocument(QJsonArray{MapServers::place("30.25", "120.16", "上城区解放路")})
                                       .toJson(QJsonDocument::Compact),
                                   {}};
    });
    ServiceDetailViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    MapView* map = vc->mapView;
    ASSERT_TRUE(feed.waitForSource());

    // Following: each fix centres the map on the member.
    const Coordinate2D home{31.2304, 121.4737}, street{31.2400, 121.4800}, park{31.2500, 121.4900}, quay{31.2600, 121.5000};
    ASSERT_TRUE(feed.send(home.latitude, home.longitude));
    ASSERT_TRUE(h.waitFor([&] { return near(map->userLocation(), home); }));
    EXPECT_TRUE(near(map->centerCoordinate(), home));
    EXPECT_EQ(map->userTrackingMode(), UserTrackingMode::Follow);

    // The pin is placed and the map centred on it: the next fix moves the dot, not the map.
    release->set_value();
    ASSERT_TRUE(h.waitFor([&] { return vc->pointAnnotation != nullptr; }));
    const Coordinate2D pin{30.25, 120.16};
    EXPECT_EQ(map->centerCoordinate(), pin);
    EXPECT_EQ(map->userTrackingMode(), UserTrackingMode::None);
    EXPECT_TRUE(map->showsUserLocation());
    ASSERT_TRUE(feed.send(street.latitude, street.longitude));
    ASSERT_TRUE(h.waitFor([&] { return near(map->userLocation(), street); }));
    EXPECT_EQ(map->centerCoordinate(), pin) << "a fix pulled the map away from the pin";

    // Following again, then a finger drags the map: it stays where it was left.
    map->setUserTrackingMode(UserTrackingMode::Follow);
    ASSERT_TRUE(feed.send(park.latitude, park.longitude));
    ASSERT_TRUE(h.waitFor([&] { return near(map->centerCoordinate(), park); }));
    const QPoint from(160, 100), to(100, 60);
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    // The move is built by hand so that it carries the held left button; the drag runs from (160,
    // 100) to (100, 60).
    QMouseEvent move(QEvent::MouseMove, QPointF(to), map->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(map, &move);
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    const Coordinate2D dragged = map->centerCoordinate();
    EXPECT_FALSE(near(dragged, park)) << "the drag did not move the map";
    EXPECT_EQ(map->userTrackingMode(), UserTrackingMode::None);
    ASSERT_TRUE(feed.send(quay.latitude, quay.longitude));
    ASSERT_TRUE(h.waitFor([&] { return near(map->userLocation(), quay); }));
    EXPECT_EQ(map->centerCoordinate(), dragged) << "a fix pulled the map back from where it was dragged";
    EXPECT_TRUE(map->showsUserLocation());
}

// A detail opened while the tile server is down shows the plain ground. Opened again once the
// server is back, its map asks for those tiles at once instead of waiting out their backoff:
// the member came to look again, no time has passed.
TEST_F(ServiceDetail, ADetailOpenedAnewAsksAtOnceForTheMapTilesThatFailed) {
    services.main.replyJson("Site/Show.ashx", shown(detail()));
    // Shared with the tile answer and flipped by the test: while it is true, every tile gets a
    // 503.
    auto busy = std::make_shared<std::atomic<bool>>(true);
    maps.tiles.replyByDefault([busy](const WireRequest& r) {
        if (*busy) return FirmService::Answer{503, "text/plain", "busy", {}};
        return MapServers::testTile(r);
    });
    ServiceDetailViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    MapView* map = vc->mapView;
    // Waits until tiles are needed and no load is pending. None is drawn, and exactly one request
    // went out per needed tile.
    ASSERT_TRUE(h.waitFor([&] { return map->tilesNeeded() > 0 && MapTileLoader::shared().pendingCount() == 0; }));
    EXPECT_EQ(map->tilesDrawn(), 0);
    const int asked = maps.tiles.requestCount();
    EXPECT_EQ(asked, map->tilesNeeded());

    *busy = false;
    // With the server back, the screen is popped and opened anew; no time is advanced in between.
    h.app()->navOne->popViewControllerAnimated(false);
    h.settle();
    services.main.clearRequests();
    vc = open();
    ASSERT_NE(vc, nullptr);
    map = vc->mapView;
    ASSERT_TRUE(h.waitFor([&] { return map->tilesNeeded() > 0 && map->tilesDrawn() == map->tilesNeeded(); }))
        << map->tilesDrawn() << " of " << map->tilesNeeded() << " tiles drawn";
    // The total rises by exactly the needed count, so each failed tile is asked again once,
    // without waiting out its backoff.
    EXPECT_EQ(maps.tiles.requestCount(), asked + map->tilesNeeded()) << "each failed tile asked again once";
}

TEST(ServiceDetailGeometry, OffsetToContainRectShiftsTheInnerRectangleInside) {
    struct Case {
        Rect inner, outer;
        Size shift;
        const char* why;
    };
    // Worked case: {-10, 0, 340, 10} overhangs 10 on the left and reaches 330 on the right, and
    // the right-hand -10 wins. {300, 250, 40, 40} ends at 340 and 290 against 320 and 270, giving
    // (-20, -20). Top 15 against the frame's 64 gives +49.
    const QList<Case> cases = {
        {{-10, 0, 340, 10}, {0, 0, 320, 206}, {-10, 0}, "overhanging both sides: the right-hand shift wins"},
        {{-20, 10, 50, 50}, {0, 0, 320, 206}, {20, 0}, "out on the left"},
        {{102, 15, 116, 86}, {0, 64, 320, 206}, {0, 49}, "above the map's frame"},
        {{300, 250, 40, 40}, {0, 64, 320, 206}, {-20, -20}, "out at the bottom right"},
        {{10, 70, 20, 20}, {0, 64, 320, 206}, {0, 0}, "inside"},
    };
    for (const Case& c : cases) EXPECT_EQ(ServiceDetailViewController::offsetToContainRect(c.inner, c.outer), c.shift) << c.why;
}

TEST_F(ServiceDetail, ARecordWithoutCountyOrPlaceTextGeocodesWhatThereIsAndOnlyOnePlacePins) {
    struct Case {
        QJsonObject record;
        QJsonArray places;
        QString row0;
        QString query; // empty: no geocode request at all
        const char* why;
    };
    // Without a county, the row and the query both skip it, whether the key is missing or null.
    // With city, county and address all gone, the row keeps only the province and no geocode
    // request is made.
    const QList<Case> cases = {
        {detail({}, {"COName"}),
         {MapServers::place("30.25", "120.16", "A"), MapServers::place("30.26", "120.17", "B")},
         "浙江省解放路1号",
         "杭州市解放路1号",
         "two places: no pin, the map stays"},
        {detail({{"COName", QJsonValue::Null}}), {}, "浙江省解放路1号", "杭州市解放路1号", "no place"},
        {detail({}, {"CName", "COName", "Address"}), {}, "浙江省", "", "nothing to geocode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        services.main.replyJson("Site/Show.ashx", shown(c.record));
        maps.answerGeocodes(c.places);
        maps.geocoder.clearRequests();
        services.main.clearRequests();
        ServiceDetailViewController* vc = open();
        ASSERT_NE(vc, nullptr);
        const Coordinate2D before = vc->mapView->centerCoordinate();
        EXPECT_EQ(rowText(vc, 0), c.row0);
        if (c.query.isEmpty()) {
            // A fixed 150 ms wait gives a late request or pin time to appear before the checks.
            TestEnv::waitUntil([] { return false; }, 150);
            EXPECT_EQ(maps.geocoder.requestCount(), 0);
        } else {
            ASSERT_TRUE(maps.geocoder.waitForRequests("search"));
            EXPECT_EQ(maps.geocoder.lastRequest().queryItems.value("q"), c.query);
            TestEnv::waitUntil([] { return false; }, 150);
        }
        EXPECT_EQ(vc->pointAnnotation, nullptr);
        EXPECT_TRUE(vc->mapView->annotations().isEmpty());
        // With no single place, the map keeps the centre it had when the row was read.
        EXPECT_EQ(vc->mapView->centerCoordinate(), before);
        h.app()->navOne->popViewControllerAnimated(false);
        h.settle();
        h.advance(1);
    }
}

TEST_F(ServiceDetail, RefusedAndFailedDetailsSayWhy) {
    signIn();
    // Code 101 on the detail shows its message, ends the sign-in, brings the login stack and
    // leaves the model unset and the rows empty.
    services.main.replyJsonOnce("Site/Show.ashx", refusal("登录已过期", 101));
    ServiceDetailViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    EXPECT_TRUE(h.hudHistory().contains("error:登录已过期"));
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_TRUE(loginShown());
    EXPECT_FALSE(vc->serviceDetailModel.has_value());
    EXPECT_EQ(rowText(vc, 2), "");
    h.app()->loginNv->dismissViewControllerAnimated(false);
    h.app()->navOne->popViewControllerAnimated(false);
    h.settle();
    h.advance(1);

    // A 500 shows the generic failure, and no geocode is asked for.
    services.main.reply("Site/Show.ashx", 500, "text/plain", "oops");
    vc = open();
    EXPECT_EQ(h.hudHistory().last(), "error:加载失败");
    EXPECT_EQ(maps.geocoder.requestCount(), 0);
}

TEST_F(ServiceDetail, FollowNeedsAMemberAndEachOperationReadsItsOwnRefusal) {
    services.main.replyJson("Site/Show.ashx", shown(detail()));
    int refreshes = 0;
    QObject watcher;
    // Counts each autoRefreshList posting; only successful follow changes should post one.
    NotificationCenter::defaultCenter().addObserver(&watcher, "autoRefreshList", [&](const std::any&) { ++refreshes; });

    // Signed out: not followed, nothing asked, a tap brings the login stack.
    ServiceDetailViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->focusBtn->imageNameForState(ControlStateNormal), "add-focus-btn.png");
    EXPECT_EQ(vc->focusLabel->text(), "关注");
    // Signed out, the screen does not ask the follow state at all.
    EXPECT_EQ(services.main.requestCount("Site/IsFocus.ashx"), 0);
    h.tap(vc->focusBtn);
    h.settle();
    EXPECT_TRUE(loginShown());
    EXPECT_EQ(services.main.requestCount("Site/AddFocus.ashx"), 0);

    // Signed in while the login stack was up: closing it asks for the state.
    signIn();
    // A successful reply to the state query means followed.
    services.main.replyJsonOnce("Site/IsFocus.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", ""}});
    h.app()->loginNv->dismissViewControllerAnimated(false);
    ASSERT_TRUE(services.main.waitForRequests("Site/IsFocus.ashx"));
    // sid is the point's id 7; mid is the member that signIn() set up.
    EXPECT_EQ(services.main.lastRequest("Site/IsFocus.ashx").form, (QMap<QString, QString>{{"mid", "42"}, {"sid", "7"}}));
    ASSERT_TRUE(h.waitFor([&] { return vc->showsFollowed(); }));
    EXPECT_EQ(vc->focusLabel->text(), "已关注");

    // Unfollow, then follow: each posts the refresh.
    services.main.replyJsonOnce("Site/CancelFocus.ashx", QJsonObject{{"IsSuccess", true}});
    h.tap(vc->focusBtn);
    ASSERT_TRUE(h.waitFor([&] { return !vc->showsFollowed(); }));
    services.main.replyJsonOnce("Site/AddFocus.ashx", QJsonObject{{"IsSuccess", true}});
    h.tap(vc->focusBtn);
    ASSERT_TRUE(h.waitFor([&] { return vc->showsFollowed(); }));
    // One unfollow and one follow give two refreshes.
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(services.main.lastRequest("Site/AddFocus.ashx").form, (QMap<QString, QString>{{"mid", "42"}, {"sid", "7"}}));

    // A refused unfollow with 102: followed again, then the sign-in ends.
    services.main.replyJsonOnce("Site/CancelFocus.ashx", refusal("请重新登录", 102));
    h.tap(vc->focusBtn);
    ASSERT_TRUE(h.waitFor([&] { return loginShown(); }));
    // A 102 on unfollow puts the followed look back, ends the sign-in and shows the login stack.
    EXPECT_TRUE(vc->showsFollowed());
    EXPECT_FALSE(SignInRecord::record().has_value());
    h.app()->loginNv->dismissViewControllerAnimated(false);
    h.settle();
    EXPECT_FALSE(vc->showsFollowed()) << "shown again signed out: the not-followed state";

    // A refused follow with 101 keeps the member; a refused state query with 101 ends it quietly.
    signIn();
    services.main.replyJsonOnce("Site/AddFocus.ashx", refusal("请重新登录", 101));
    h.tap(vc->focusBtn);
    // Waits for the second follow request in this test; the first was the successful one above.
    ASSERT_TRUE(services.main.waitForRequests("Site/AddFocus.ashx", 2));
    h.settle();
    TestEnv::waitUntil([] { return false; }, 100);
    // A 101 on follow keeps the member signed in, shows no login, and leaves the screen not
    // followed.
    EXPECT_TRUE(SignInRecord::isLogin());
    EXPECT_FALSE(loginShown());
    EXPECT_FALSE(vc->showsFollowed());

    ProgressHUD::clearHistory();
    services.main.replyJsonOnce("Site/IsFocus.ashx", refusal("请重新登录", 101));
    // Calling viewWillAppear directly asks the state again; a 101 there ends the sign-in with no
    // HUD message and no refresh.
    vc->viewWillAppear(false);
    ASSERT_TRUE(h.waitFor([&] { return loginShown(); }));
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_TRUE(h.hudHistory().isEmpty());
    EXPECT_FALSE(vc->showsFollowed());
    EXPECT_EQ(refreshes, 2);
}

TEST_F(ServiceDetail, ThePhoneRowOffersEachNumberAndDialsTheOneChosen) {
    struct Case {
        QString tel;
        QStringList buttons;
        int choose;
        QString opened; // empty: nothing opened
    };
    // Numbers split at "/", one button each, with cancel last. Choosing a button opens a tel URL
    // with spaces dropped and hyphens kept. Choosing cancel opens nothing, and a value that is not
    // a number opens nothing either.
    const QList<Case> cases = {
        {"0571-88886666/0571 8888 6667/13800138000",
         {"0571-88886666", "0571 8888 6667", "13800138000", "取消"}, 2, "tel://13800138000"},
        {"0571-88886666/0571 8888 6667/13800138000",
         {"0571-88886666", "0571 8888 6667", "13800138000", "取消"}, 1, "tel://057188886667"},
        {"0571-88886666", {"0571-88886666", "取消"}, 1, ""},
        {"0571-88886666", {"0571-88886666", "取消"}, 0, "tel://0571-88886666"},
        {"javascript:alert(1)", {"javascript:alert(1)", "取消"}, 0, ""},
        {"客服ABC", {"客服ABC", "取消"}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tel.toStdString() + " #" + std::to_string(c.choose));
        services.main.replyJson("Site/Show.ashx", shown(detail({{"ServiceTel", c.tel}})));
        ServiceDetailViewController* vc = open();
        ASSERT_NE(vc, nullptr);
        vc->serviceDetailTableView->simulateTapOnRow(IndexPath::forRow(4, 0));
        h.settle();
        const auto sheets = ActionSheet::visibleSheets();
        ASSERT_EQ(sheets.size(), 1u);
        const auto sheet = sheets.front();
        EXPECT_EQ(sheet->title(), "拨打电话");
        EXPECT_EQ(sheet->buttonTitles(), c.buttons);
        EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
        EXPECT_EQ(sheet->cancelButtonIndex(), c.buttons.size() - 1);
        // Tapping the row leaves no row selected.
        EXPECT_FALSE(vc->serviceDetailTableView->indexPathForSelectedRow().has_value());
        const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
        if (!shots.isEmpty() && c.choose == 2) h.screenshot(shots + "/service-call-sheet.png");
        // Only the URLs opened after this count are compared, so earlier cases do not leak in.
        const qsizetype before = Application::shared()->openedURLs().size();
        h.tap(sheet->buttonWidget(c.choose));
        h.settle();
        EXPECT_TRUE(ActionSheet::visibleSheets().empty());
        const QList<QUrl> opened = Application::shared()->openedURLs().mid(before);
        if (c.opened.isEmpty())
            EXPECT_TRUE(opened.isEmpty());
        else
            EXPECT_EQ(opened, (QList<QUrl>{QUrl(c.opened)}));
        h.app()->navOne->popViewControllerAnimated(false);
        h.settle();
    }
}
