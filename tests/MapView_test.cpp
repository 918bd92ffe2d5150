#include "ActionSheet.h"
#include "Application.h"
#include "Clock.h"
#include "GeocodeSearch.h"
#include "MapServers.h"
#include "MapTileCache.h"
#include "MapTileLoader.h"
#include "MapView.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

const Coordinate2D hangzhou{30.25, 120.16};

// The tile and pixel under a coordinate at a zoom level.
QPoint tileOf(const Coordinate2D& c, int zoom) {
    const QPointF p = WebMercator::project(c, zoom);
    return QPoint(int(p.x() / 256), int(p.y() / 256));
}

// Draws the map until every tile it needs is there (or `bound` ms pass).
bool drawnWhole(MapView& map, int bound = 5000) {
    return TestEnv::waitUntil(
        [&] {
            map.grab();
            return map.tilesNeeded() > 0 && map.tilesDrawn() == map.tilesNeeded();
        },
        bound);
}

struct Map : ::testing::Test {
    MapServers servers;
    void SetUp() override { ASSERT_TRUE(servers.started()); }
    std::unique_ptr<MapView> makeMap() {
        auto map = std::make_unique<MapView>(Rect{0, 0, 320, 206});
        map->setCenterCoordinate(hangzhou);
        map->setZoomLevel(14);
        return map;
    }
};

class RecordingDelegate : public MapViewDelegate {
public:
    QStringList events;
    void didSelectAnnotationView(MapView*, MapAnnotationView* v) override { events << "select:" + v->annotation()->title(); }
    void didDeselectAnnotationView(MapView*, MapAnnotationView* v) override { events << "deselect:" + v->annotation()->title(); }
};

} // namespace

TEST(WebMercatorProjection, PlacesKnownPointsAndComesBack) {
    EXPECT_EQ(WebMercator::project({0, 0}, 0), QPointF(128, 128));
    EXPECT_EQ(WebMercator::project({0, -180}, 1), QPointF(0, 256));
    const QPointF north = WebMercator::project({89.9, 0}, 0);
    EXPECT_NEAR(north.y(), 0, 1e-6) << "latitudes beyond the projection's limit are held at it";
    const Coordinate2D back = WebMercator::unproject(WebMercator::project(hangzhou, 14), 14);
    EXPECT_NEAR(back.latitude, hangzhou.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, hangzhou.longitude, 1e-9);
    EXPECT_FALSE(coordinateIsValid({91, 0}));
    EXPECT_FALSE(coordinateIsValid({0, std::nan("")}));
    EXPECT_TRUE(coordinateIsValid({-90, 180}));
}

TEST_F(Map, DrawsTilesFromTheServerAndLaterFromTheDiskWithTheServerGone) {
    auto map = makeMap();
    ASSERT_TRUE(drawnWhole(*map));
    const int needed = map->tilesNeeded();
    EXPECT_EQ(servers.tiles.requestCount(), needed) << "a tile was fetched twice";
    const QPoint t = tileOf(hangzhou, 14);
    EXPECT_TRUE(servers.tiles.requestsFor(QStringLiteral("14/%1/%2.png").arg(t.x()).arg(t.y())).size() == 1);
    EXPECT_EQ(map->grab().toImage().pixelColor(160, 103), MapServers::tileColour(t.x(), t.y()));
    EXPECT_GT(MapTileCache::shared().diskBytes(), 0);

    // A later run of the app, without a network: the tiles come from the disk.
    servers.tiles.stop();
    MapTileLoader::shared().reset();
    auto again = makeMap();
    ASSERT_TRUE(drawnWhole(*again));
    EXPECT_EQ(again->grab().toImage().pixelColor(160, 103), MapServers::tileColour(t.x(), t.y()));
}

TEST_F(Map, TilesThatCannotBeHadDrawAsBackgroundAndAreAskedForAgainOnlyAfterTheirBackoff) {
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    // Tiles by kind: 404, not an image, a huge body, a picture far too large, a good tile.
    // Kinds go by (3x + y) mod 5, so the six tiles this map shows hold every kind.
    const auto kindOf = [](const QString& operation) {
        const MapServers::TileAddress t = MapServers::tileAddress(operation).value_or(MapServers::TileAddress{});
        return (3 * t.x + t.y) % 5;
    };
    servers.tiles.replyByDefault([kindOf](const WireRequest& r) {
        FirmService::Answer a;
        a.contentType = "image/png";
        switch (kindOf(r.operation)) {
        case 0: a.status = 404; a.contentType = "text/plain"; a.body = "gone"; break;
        case 1: a.body = "<html>not a tile</html>"; break;
        case 2: a.body = QByteArray(2 * 1024 * 1024, 'x'); break;
        case 3: {
            QImage big(3000, 8, QImage::Format_RGB32);
            big.fill(Qt::red);
            QBuffer b(&a.body);
            b.open(QIODevice::WriteOnly);
            big.save(&b, "PNG");
            break;
        }
        default: a = MapServers::testTile(r);
        }
        return a;
    });
    auto map = std::make_unique<MapView>(Rect{0, 0, 320, 568});
    map->setCenterCoordinate(hangzhou);
    map->setZoomLevel(14);
    const auto drawAndSettle = [&] {
        map->grab();
        return TestEnv::waitUntil([] { return MapTileLoader::shared().pendingCount() == 0; });
    };
    ASSERT_TRUE(drawAndSettle());
    const int asked = servers.tiles.requestCount();
    EXPECT_EQ(asked, map->tilesNeeded());
    EXPECT_LT(map->tilesDrawn(), map->tilesNeeded());
    const auto kinds = [&](qsizetype from) {
        QMap<int, int> counts;
        const QList<WireRequest> all = servers.tiles.requests();
        for (qsizetype i = from; i < all.size(); ++i) ++counts[kindOf(all[i].operation)];
        return counts;
    };
    const QMap<int, int> first = kinds(0);
    ASSERT_EQ(first.keys(), (QList<int>{0, 1, 2, 3, 4}));

    map->setCenterCoordinate(hangzhou); // draw again
    map->grab();
    TestEnv::waitUntil([] { return false; }, 200);
    EXPECT_EQ(servers.tiles.requestCount(), asked) << "a failed tile was asked for again during its backoff";

    // After the first backoff only the tiles refused with a status are asked again: a body
    // that came but was no tile would most likely come again, so it waits the longest.
    Clock::advanceSeconds(MapTileLoader::firstBackoff);
    ASSERT_TRUE(drawAndSettle());
    EXPECT_EQ(kinds(asked), (QMap<int, int>{{0, first[0]}}));
    Clock::advanceSeconds(MapTileLoader::maximumBackoff - MapTileLoader::firstBackoff);
    ASSERT_TRUE(drawAndSettle());
    const QMap<int, int> late = kinds(asked);
    EXPECT_EQ(late.keys(), (QList<int>{0, 1, 2, 3})) << "a good tile is kept, never asked again";
    for (int k : {1, 2, 3}) EXPECT_EQ(late[k], first[k]) << "kind " << k << " is asked again once";
}

// A short outage of the tile server: while it answers 503 every tile shown is asked for
// again now and then, never more often than its backoff lets it, however often the map is
// drawn; once it answers, the map on show fills in by itself, nobody touching it.
TEST_F(Map, ABusyTileServerSeesABoundedTrickleAndTheMapOnShowFillsInOnceItAnswers) {
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    auto busy = std::make_shared<std::atomic<bool>>(true);
    servers.tiles.replyByDefault([busy](const WireRequest& r) {
        if (*busy) return FirmService::Answer{503, "text/plain", "busy", {}};
        return MapServers::testTile(r);
    });
    auto map = makeMap();
    map->show();
    const auto settled = [] {
        return TestEnv::waitUntil([] { return MapTileLoader::shared().pendingCount() == 0; });
    };
    ASSERT_TRUE(TestEnv::waitUntil([&] { return map->tilesNeeded() > 0; }));
    ASSERT_TRUE(settled());
    const int shown = map->tilesNeeded();

    // Ten minutes of outage, the map drawn every second.
    const int outage = 600;
    for (int second = 0; second < outage; ++second) {
        Clock::advanceSeconds(1);
        map->grab();
        ASSERT_TRUE(settled());
    }
    QMap<QString, int> perTile;
    for (const WireRequest& r : servers.tiles.requests()) ++perTile[r.operation];
    EXPECT_EQ(perTile.size(), shown);
    // One request, then one per backoff: a few while it doubles, then one a minute.
    const double first = MapTileLoader::firstBackoff, longest = MapTileLoader::maximumBackoff;
    const int most = 1 + int(std::ceil(std::log2(longest / first))) + int(outage / longest);
    const int least = int(outage / longest);
    for (auto it = perTile.cbegin(); it != perTile.cend(); ++it) {
        EXPECT_LE(it.value(), most) << it.key().toStdString() << ": asked too often";
        EXPECT_GE(it.value(), least) << it.key().toStdString() << ": given up on";
    }

    // The server answers again; time passes and nothing else happens.
    *busy = false;
    const int before = servers.tiles.requestCount();
    Clock::advanceSeconds(longest);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return map->tilesDrawn() == shown; }))
        << map->tilesDrawn() << " of " << shown << " tiles drawn";
    EXPECT_EQ(servers.tiles.requestCount(), before + shown);
    const QPoint t = tileOf(hangzhou, 14);
    EXPECT_EQ(map->grab().toImage().pixelColor(160, 103), MapServers::tileColour(t.x(), t.y()));
}

TEST_F(Map, AServerThatNeverAnswersLeavesThePlainGroundAndTheWindowPainting) {
    servers.tiles.replyByDefault({});
    servers.tiles.neverAnswer("14/13659/6749.png"); // whatever is held, the rest is 404
    auto map = makeMap();
    for (int i = 0; i < 5; ++i) {
        const QImage shot = map->grab().toImage();
        EXPECT_FALSE(shot.isNull());
    }
    EXPECT_EQ(map->tilesDrawn(), 0);
    servers.tiles.releaseHeld();
}

TEST(MapTileCacheBound, KeepsTheDiskUnderItsBoundDroppingTheLeastRecentlyUsed) {
    const QString folder = TestEnv::homeDirectory() + "/bounded-tiles";
    MapTileCache cache(folder, 10 * 1000, 4);
    const QByteArray tile(1000, 't');
    for (int i = 0; i < 8; ++i) cache.writeDisk(QString("t%1").arg(i), tile);
    EXPECT_FALSE(cache.readDisk("t0").isEmpty());
    for (int i = 8; i < 20; ++i) cache.writeDisk(QString("t%1").arg(i), tile);
    EXPECT_LE(cache.diskBytes(), 10 * 1000);
    EXPECT_FALSE(cache.readDisk("t19").isEmpty());
    EXPECT_TRUE(cache.readDisk("t1").isEmpty());
    // The files on disk are what the index says, and a new cache over the folder agrees.
    MapTileCache reopened(folder, 10 * 1000, 4);
    EXPECT_EQ(reopened.diskBytes(), cache.diskBytes());
    EXPECT_EQ(reopened.readDisk("t19"), tile);

    for (int i = 0; i < 10; ++i) cache.insertMemoryTile(QString("m%1").arg(i), QImage(256, 256, QImage::Format_RGB32));
    EXPECT_EQ(cache.memoryTileCount(), 4);
}

TEST_F(Map, TapsSelectTheAnnotationUnderThemAndDragsPan) {
    auto map = makeMap();
    RecordingDelegate delegate;
    map->setDelegate(&delegate);
    map->show();
    auto a = std::make_shared<PointAnnotation>();
    a->setTitle("A");
    a->setCoordinate(hangzhou);
    map->addAnnotation(a);
    MapAnnotationView* view = map->viewForAnnotation(a);
    ASSERT_NE(view, nullptr);
    // The default pin stands with its tip on the point.
    const Point p = map->convertCoordinate(hangzhou);
    EXPECT_EQ(map->annotationAtPoint(Point{p.x, p.y - 10}), a);
    EXPECT_EQ(map->annotationAtPoint(Point{p.x + 40, p.y}), nullptr);

    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(int(p.x), int(p.y - 10)));
    EXPECT_TRUE(view->isSelected());
    QTest::mouseClick(map.get(), Qt::LeftButton, {}, QPoint(20, 20), 1000);
    EXPECT_FALSE(view->isSelected());
    EXPECT_EQ(delegate.events, (QStringList{"select:A", "deselect:A"}));

    // A drag moves the ground and the pin with it, and selects nothing.
    const QPoint from(int(p.x), int(p.y - 10));
    QTest::mousePress(map.get(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(60, 30)), map->mapToGlobal(QPointF(from + QPoint(60, 30))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(map.get(), &move);
    QTest::mouseRelease(map.get(), Qt::LeftButton, {}, from + QPoint(60, 30));
    const Point moved = map->convertCoordinate(hangzhou);
    EXPECT_NEAR(moved.x, p.x + 60, 0.5);
    EXPECT_NEAR(moved.y, p.y + 30, 0.5);
    EXPECT_FALSE(view->isSelected());
    EXPECT_NEAR(view->origin().x, p.x + 60 - 10, 0.5);

    // Removed, its view waits for reuse under its identifier.
    map->removeAnnotation(a);
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("MapPin"), view);
    EXPECT_EQ(map->dequeueReusableAnnotationViewWithIdentifier("MapPin"), nullptr);
    map->setDelegate(nullptr);
}

// Following the user ends when the map is moved, by the program or a finger; zooming keeps it,
// and the user's location stays on show either way. (Fixes reaching a map that no longer
// follows are tested with the detail screen, which has a position source.)
TEST_F(Map, MovingTheMapEndsFollowingTheUserAndZoomingDoesNot) {
    auto map = makeMap();
    map->show();
    const struct {
        const char* move;
        std::function<void(MapView&)> act;
        bool follows;
    } cases[] = {
        {"zoom", [](MapView& m) { m.setZoomLevel(16, true); }, true},
        {"wheel", [](MapView& m) {
             QWheelEvent wheel(QPointF(160, 100), m.mapToGlobal(QPointF(160, 100)), {}, QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(&m, &wheel);
         }, true},
        {"a tap", [](MapView& m) { QTest::mouseClick(&m, Qt::LeftButton, {}, QPoint(20, 20)); }, true},
        {"new centre", [](MapView& m) { m.setCenterCoordinate(Coordinate2D{31.23, 121.47}, true); }, false},
        {"drag", [](MapView& m) {
             QTest::mousePress(&m, Qt::LeftButton, {}, QPoint(160, 100));
             QMouseEvent move(QEvent::MouseMove, QPointF(200, 120), m.mapToGlobal(QPointF(200, 120)), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&m, &move);
             QTest::mouseRelease(&m, Qt::LeftButton, {}, QPoint(200, 120));
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        map->setUserTrackingMode(UserTrackingMode::Follow);
        c.act(*map);
        EXPECT_EQ(map->userTrackingMode(), c.follows ? UserTrackingMode::Follow : UserTrackingMode::None);
        EXPECT_TRUE(map->showsUserLocation());
    }
}

namespace {
class GeocodeRecorder : public GeocodeSearchDelegate {
public:
    std::optional<GeocodeSearchResponse> response;
    QString error;
    void onGeocodeSearchDone(GeocodeSearch*, const GeocodeSearchRequest&, const GeocodeSearchResponse& r) override {
        response = r;
    }
    void didFailWithError(GeocodeSearch*, const GeocodeSearchRequest&, const QString& e) override { error = e; }
    bool ended() const { return response || !error.isEmpty(); }
};
} // namespace

TEST_F(Map, GeocodesReadPlacesPassOverBadCoordinatesAndReportBrokenAnswers) {
    struct Case {
        const char* why;
        QByteArray body;
        int count; // -1: an error
    };
    const QList<Case> cases = {
        {"one place", R"([{"lat":"30.25","lon":"120.16","display_name":"西湖"}])", 1},
        {"numbers as numbers", R"([{"lat":30.25,"lon":120.16,"display_name":"A"},{"lat":31,"lon":121}])", 2},
        {"nothing found", "[]", 0},
        {"coordinates out of range or not numbers are passed over",
         R"([{"lat":"95","lon":"120"},{"lat":"abc","lon":"1"},{"lat":null,"lon":"1"},{"lon":"1"},{"lat":"1e400","lon":"1"},7])", 0},
        {"an object, not a list", R"({"error":"Unable to geocode"})", -1},
        {"not JSON", "<html>busy</html>", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        servers.geocoder.reply("search", 200, "application/json", c.body);
        GeocodeRecorder recorder;
        GeocodeSearch search("0123abcd", &recorder);
        search.geocodeSearch({"杭州市上城区解放路1号", ""});
        ASSERT_TRUE(TestEnv::waitUntil([&] { return recorder.ended(); }));
        if (c.count < 0) {
            EXPECT_FALSE(recorder.response);
        } else {
            ASSERT_TRUE(recorder.response);
            EXPECT_EQ(recorder.response->count, c.count);
        }
    }
    const WireRequest r = servers.geocoder.lastRequest("search");
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.queryItems, (QMap<QString, QString>{{"q", "杭州市上城区解放路1号"}, {"format", "json"}, {"limit", "10"},
                                                    {"key", "0123abcd"}}));
}

TEST_F(Map, AGeocoderThatNeverAnswersEndsInAnErrorAfterItsTimeOut) {
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    servers.geocoder.neverAnswer("search");
    GeocodeRecorder recorder;
    GeocodeSearch search("", &recorder);
    search.geocodeSearch({"杭州", ""});
    ASSERT_TRUE(servers.geocoder.waitForRequests("search"));
    EXPECT_FALSE(servers.geocoder.lastRequest().queryItems.contains("key")) << "no key set, none sent";
    TestEnv::waitUntil([] { return false; }, 100);
    EXPECT_FALSE(recorder.ended());
    Clock::advanceSeconds(GeocodeSearch::timeoutInterval + 1);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return recorder.ended(); }));
    EXPECT_FALSE(recorder.response);
    servers.geocoder.releaseHeld();
}

TEST(PhoneURLs, OnlyPhoneNumbersAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    const QList<Case> cases = {
        {"tel://0571-88886666", true},
        {"tel:+8657188886666", true},
        {"tel://+8657188886666", false}, // no valid address in this form
        {"tel://javascript:alert(1)", false},
        {"tel://0571abc", false},
        {"tel://", false},
    };
    Application* app = Application::shared();
    ASSERT_NE(app, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const qsizetype before = app->openedURLs().size();
        app->openURL(QUrl(QString::fromLatin1(c.url)));
        EXPECT_EQ(app->openedURLs().size() > before, c.opened);
    }
}

// The user's location comes from the position module, loaded when a map first shows it. Qt
// reads its position plugins once per process, with the first source asked for: this is the
// only test here that asks for one, and it hides the plugins, as on a system without any.
TEST(UserLocation, TheModuleLoadsOnlyWhenASourceMayBeUsedAndNoSourceShowsNoLocation) {
    // "none": no source is tried, and the module is not loaded.
    Settings::set("location_source", "none");
    auto quiet = std::make_unique<MapView>(Rect{0, 0, 320, 206});
    quiet->setUserTrackingMode(UserTrackingMode::Follow);
    EXPECT_TRUE(quiet->showsUserLocation());
    EXPECT_FALSE(quiet->hasPositionSource());
    EXPECT_FALSE(MapView::positionModuleLoaded());

    // A system without a position source: the module loads, the map says so once and shows
    // no location; showing it again tries nothing more.
    Settings::set("location_source", "");
    const QStringList paths = QCoreApplication::libraryPaths();
    QTemporaryDir noPlugins;
    ASSERT_TRUE(noPlugins.isValid());
    QCoreApplication::setLibraryPaths({noPlugins.path()});
    TestEnv::clearLog();
    auto map = std::make_unique<MapView>(Rect{0, 0, 320, 206});
    map->setUserTrackingMode(UserTrackingMode::Follow);
    map->setShowsUserLocation(false);
    map->setShowsUserLocation(true);
    QCoreApplication::setLibraryPaths(paths);
    EXPECT_TRUE(MapView::positionModuleLoaded());
    EXPECT_FALSE(map->hasPositionSource());
    EXPECT_EQ(TestEnv::logLines().count("no position source: the map shows no user location"), 1)
        << TestEnv::logLines().join('\n').toStdString();
    EXPECT_FALSE(map->userLocation().has_value());
    EXPECT_TRUE(map->annotations().isEmpty());
    EXPECT_TRUE(TestEnv::platformErrors().isEmpty());
}
