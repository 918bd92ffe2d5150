#include "MapServers.h"

#include "MapTileCache.h"
#include "MapTileLoader.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

MapServers::MapServers() : MapServers(TestEnv::loopbackAddress()) {
    EXPECT_TRUE(tiles.isRunning()) << "tile server did not start";
    EXPECT_TRUE(geocoder.isRunning()) << "geocoder did not start";
    for (auto [key, value] : settings().asKeyValueRange())
        Settings::set(key, value);
    ownsTiles_ = true;
    MapTileLoader::shared().reset();
    MapTileCache::shared().clearDisk();
}

MapServers::MapServers(const QString& address)
    : tiles(QStringLiteral("/tiles/"), address, 0), geocoder(QStringLiteral("/"), address, 0) {
    const bool tilesUp = tiles.start();
    const bool geocoderUp = geocoder.start();
    started_ = tilesUp && geocoderUp;
    tiles.replyByDefault([](const WireRequest& r) {
        const QStringList parts = QString(r.operation).remove(QStringLiteral(".png")).split(QLatin1Char('/'));
        FirmService::Answer a;
        if (parts.size() != 3) {
            a.status = 404;
            a.contentType = QStringLiteral("text/plain");
            a.body = "no such tile";
            return a;
        }
        a.contentType = QStringLiteral("image/png");
        a.body = tilePng(parts[1].toInt(), parts[2].toInt());
        return a;
    });
}

QMap<QString, QString> MapServers::settings() const {
    return {{QStringLiteral("map_tile_url"), QStringLiteral("http://%1/tiles/{z}/{x}/{y}.png").arg(tiles.hostAndPort())},
            {QStringLiteral("geocoder_host"), QStringLiteral("http://%1").arg(geocoder.hostAndPort())},
            // Maps show what the servers give, never a position of the machine's.
            {QStringLiteral("location_source"), QStringLiteral("none")}};
}

MapServers::~MapServers() {
    tiles.stop();
    geocoder.stop();
    if (ownsTiles_) MapTileLoader::shared().reset();
}

QColor MapServers::tileColour(int x, int y) {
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

QJsonObject MapServers::place(const QString& lat, const QString& lon, const QString& name) {
    return QJsonObject{{"lat", lat}, {"lon", lon}, {"display_name", name}, {"type", "building"}};
}

void MapServers::answerGeocodes(const QJsonArray& places) {
    geocoder.replyJson(QStringLiteral("search"), places);
}
