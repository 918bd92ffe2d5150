/*
 * Two FirmService instances act as the map tile server and the geocoder. The default constructor
 * also points this process's settings at them and empties the tile loader and disk cache, while
 * the address constructor only starts the servers. Tile requests are answered by parsing
 * "{z}/{x}/{y}.png" into a TileAddress and drawing either a flat test tile or a street-map tile.
 */
#include "MapServers.h"

#include "MapTileCache.h"
#include "MapTileLoader.h"
#include "Settings.h"
#include "StreetMap.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

MapServers::MapServers() : MapServers(TestEnv::loopbackAddress()) {
    EXPECT_TRUE(tiles.isRunning()) << "tile server did not start";
    EXPECT_TRUE(geocoder.isRunning()) << "geocoder did not start";
    // Each of settings()' keys is written into the app's settings, including location_source
    // "none".
    for (auto [key, value] : settings().asKeyValueRange())
        Settings::set(key, value);
    // Marks this instance as the one whose teardown resets the shared tile loader.
    ownsTiles_ = true;
    MapTileLoader::shared().reset();
    MapTileCache::shared().clearDisk();
}

MapServers::MapServers(const QString& address)
    : tiles(QStringLiteral("/tiles/"), address, 0), geocoder(QStringLiteral("/"), address, 0) {
    const bool tilesUp = tiles.start();
    const bool geocoderUp = geocoder.start();
    started_ = tilesUp && geocoderUp;
    // Until a test installs another responder, every tile path gets testTile's answer.
    tiles.replyByDefault(testTile);
}

QMap<QString, QString> MapServers::settings() const {
    // {z}, {x} and {y} are left in the URL for the app to fill in per tile.
    return {{QStringLiteral("map_tile_url"), QStringLiteral("http://%1/tiles/{z}/{x}/{y}.png").arg(tiles.hostAndPort())},
            {QStringLiteral("geocoder_host"), QStringLiteral("http://%1").arg(geocoder.hostAndPort())},
            // Maps show what the servers give, never a position of the machine's.
            {QStringLiteral("location_source"), QStringLiteral("none")}};
}

MapServers::~MapServers() {
    tiles.stop();
    geocoder.stop();
    // Only the instance that pointed the app at its servers resets the loader, so an instance on
    // another address leaves the app's tiles alone.
    if (ownsTiles_) MapTileLoader::shared().reset();
}

QColor MapServers::tileColour(int x, int y) {
    // Red and green each lie between 40 and 239, and blue is fixed at 180. For example, x 1 and y
    // 2 give (77, 146, 180).
    return QColor((x * 37) % 200 + 40, (y * 53) % 200 + 40, 180);
}

QByteArray MapServers::tilePng(int x, int y) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(tileColour(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<MapServers::TileAddress> MapServers::tileAddress(const QString& operation) {
    if (!operation.endsWith(QLatin1String(".png"))) return std::nullopt;
    // "3/4/5.png" becomes "3/4/5" and then z 3, x 4, y 5. A wrong number of parts, or any part
    // that is not an integer, gives none.
    const QStringList parts = operation.chopped(4).split(QLatin1Char('/'));
    if (parts.size() != 3) return std::nullopt;
    bool ok[3] = {};
    const TileAddress a{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2]) return std::nullopt;
    return a;
}

namespace {
FirmService::Answer tileAnswer(const WireRequest& request,
                               const std::function<QByteArray(const MapServers::TileAddress&)>& draw) {
    const std::optional<MapServers::TileAddress> a = MapServers::tileAddress(request.operation);
    if (!a) return {404, QStringLiteral("text/plain"), "no such tile", {}};
    return {200, QStringLiteral("image/png"), draw(*a), {}};
}
} // namespace

FirmService::Answer MapServers::testTile(const WireRequest& request) {
    return tileAnswer(request, [](const TileAddress& a) { return tilePng(a.x, a.y); });
}

FirmService::Answer MapServers::streetTile(const WireRequest& request) {
    return tileAnswer(request, [](const TileAddress& a) { return StreetMap::tilePng(a.z, a.x, a.y); });
}

QJsonObject MapServers::place(const QString& lat, const QString& lon, const QString& name) {
    return QJsonObject{{"lat", lat}, {"lon", lon}, {"display_name", name}, {"type", "building"}};
}

void MapServers::answerGeocodes(const QJsonArray& places) {
    geocoder.replyJson(QStringLiteral("search"), places);
}
