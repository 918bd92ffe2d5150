#pragma once
#include "Clock.h"
#include "HttpClient.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

// Fetches map tiles for every map view: from the memory cache at once, else from the disk
// cache or the tile server without ever waiting on the main thread (files are read and
// images decoded on the background queue, transfers run through the HTTP client). A tile
// that arrives is announced with `tileLoaded`; one that cannot be had (no answer, an error
// status, a body that is not an image or is too big) with `tileFailed`, and the map draws
// its plain background there for now.
//
// A failed tile is not given up on: a network drop or a busy server passes, and a map left
// on show must fill in once it does. It waits out a backoff of its own (5 s after the first
// failure, doubling with each failure in a row, at most 60 s; a body that came but is no
// tile waits the 60 s at once, as asking sooner would most likely bring the same body), and
// `tileRetryDue` then tells the maps, which ask again for it if they still show it. A map
// made after the failure (the screen opened anew) asks for it at once. A tile is never on
// its way twice, so a server that keeps failing sees, for the tiles maps show and for those
// only, one request per tile per backoff (and one more each time a screen is opened anew).
// Backoffs run on the platform clock's timers.
class MapTileLoader : public QObject {
    Q_OBJECT
public:
    static MapTileLoader& shared();

    // The tile's image when it is in memory; otherwise a null image, and the tile is loaded
    // unless it is on its way or waiting out its backoff. A tile that failed before the mark
    // `since` (a failureMark() its map took when it was made) is asked for at once.
    QImage tile(const QString& url, quint64 since = 0);
    // A mark of the failures so far: a map takes it when it is made.
    quint64 failureMark() const { return failures_; }
    bool hasFailed(const QString& url) const { return failed_.contains(url) && !pending_.contains(url); }
    int pendingCount() const { return int(pending_.size()); }
    int inFlightCount() const { return inFlight_; }

    // Tests: forget what is in memory, what failed and what is queued (the disk stays).
    void reset();

    static constexpr int maximumInFlight = 6;
    static constexpr int maximumQueued = 64;
    static constexpr qint64 maximumTileBytes = 512 * 1024;
    static constexpr int maximumTileSide = 1024;
    static constexpr double firstBackoff = 5;   // seconds
    static constexpr double maximumBackoff = 60; // seconds

    // A tile image from fetched bytes: a picture of at most 1024 x 1024 pixels, drawn at
    // 256 x 256; a null image for anything else.
    static QImage decodeTile(const QByteArray& data);

signals:
    void tileLoaded(const QString& url);
    void tileFailed(const QString& url);
    // A failed tile's backoff is over: a map that shows it asks for it again.
    void tileRetryDue(const QString& url);

private:
    MapTileLoader();
    void readFromDisk(const QString& url);
    void enqueueFetch(const QString& url);
    void startFetches();
    void fetched(const QString& url, const QByteArray& data);
    void finish(const QString& url, const QImage& image);
    // `noTile`: an answer came but held no tile, so it waits the longest backoff.
    void fail(const QString& url, const QString& why, bool noTile);

    struct Failure {
        int inARow = 0;
        quint64 serial = 0; // its place among all failures, against the maps' marks
        std::shared_ptr<Timer> backoff; // valid while the tile must not be asked for
    };

    HttpClient client_;
    QSet<QString> pending_; // asked for, not yet loaded or failed
    QHash<QString, Failure> failed_; // until the tile loads; kept while it is asked again
    quint64 failures_ = 0;
    QList<QString> queue_;  // waiting for a transfer, newest last
    int inFlight_ = 0;
    quint64 generation_ = 0; // bumped by reset(): answers of an earlier generation are dropped
};
