#pragma once
#include "FirmServices.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <optional>

// A tile server ("/tiles/{z}/{x}/{y}.png": a small PNG per tile, its colour telling x and
// y apart) and a geocoder ("/search"). A test's are on this process's loopback address, and
// starting them points the settings "map_tile_url" and "geocoder_host" at them, turns the
// system's position source off and starts each test with the tile loader's memory empty.
class MapServers {
public:
    MapServers();
    // On `address`, leaving this process's settings and tile caches alone (a stand-in for
    // another process).
    explicit MapServers(const QString& address);
    ~MapServers();

    FirmService tiles;
    FirmService geocoder;
    bool started() const { return started_; }
    // The app's settings that point it at these servers, by key.
    QMap<QString, QString> settings() const;

    // The PNG the tile server gives for a tile.
    static QByteArray tilePng(int x, int y);
    // A tile's place from its path below "/tiles/" ("{z}/{x}/{y}.png"); none for any other path.
    struct TileAddress {
        int z = 0, x = 0, y = 0;
    };
    static std::optional<TileAddress> tileAddress(const QString& operation);
    // The tile server's answers to a request: its own tiles (tilePng), or the street map's
    // (StreetMap), for the pictures and the demo; 404 for a path that names no tile.
    static FirmService::Answer testTile(const WireRequest& request);
    static FirmService::Answer streetTile(const WireRequest& request);
    static QColor tileColour(int x, int y);
    // Geocoder answers.
    static QJsonObject place(const QString& lat, const QString& lon, const QString& name);
    void answerGeocodes(const QJsonArray& places);

private:
    bool started_ = false;
    bool ownsTiles_ = false; // the app's tiles in this process came from these servers
};
