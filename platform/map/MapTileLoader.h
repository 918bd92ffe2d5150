#pragma once
#include "HttpClient.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

// Fetches map tiles for every map view: from the memory cache at once, else from the disk
// cache or the tile server without ever waiting on the main thread (files are read and
// images decoded on the background queue, transfers run through the HTTP client). A tile
// that arrives is announced with `tileLoaded`; one that cannot be had (no answer, an error
// status, a body that is not an image or is too big) with `tileFailed`, and is not asked
// for again by this run of the app, so the map draws its plain background there.
class MapTileLoader : public QObject {
    Q_OBJECT
public:
    static MapTileLoader& shared();

    // The tile's image when it is in memory; otherwise a null image, and the tile is loaded.
    QImage tile(const QString& url);
    bool hasFailed(const QString& url) const { return failed_.contains(url); }
    int pendingCount() const { return int(pending_.size()); }
    int inFlightCount() const { return inFlight_; }

    // Tests: forget what is in memory, what failed and what is queued (the disk stays).
    void reset();

    static constexpr int maximumInFlight = 6;
    static constexpr int maximumQueued = 64;
    static constexpr qint64 maximumTileBytes = 512 * 1024;
    static constexpr int maximumTileSide = 1024;

    // A tile image from fetched bytes: a picture of at most 1024 x 1024 pixels, drawn at
    // 256 x 256; a null image for anything else.
    static QImage decodeTile(const QByteArray& data);

signals:
    void tileLoaded(const QString& url);
    void tileFailed(const QString& url);

private:
    MapTileLoader();
    void readFromDisk(const QString& url);
    void enqueueFetch(const QString& url);
    void startFetches();
    void fetched(const QString& url, const QByteArray& data);
    void finish(const QString& url, const QImage& image);
    void fail(const QString& url, const QString& why);

    HttpClient client_;
    QSet<QString> pending_; // asked for, not yet loaded or failed
    QSet<QString> failed_;
    QList<QString> queue_;  // waiting for a transfer, newest last
    int inFlight_ = 0;
    quint64 generation_ = 0; // bumped by reset(): answers of an earlier generation are dropped
};
