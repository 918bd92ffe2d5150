/*
 * Moves each tile through memory, disk and network with its state kept on the main thread.
 * pending_ marks a tile asked for, queue_ holds tiles waiting for one of the transfer slots, and
 * failed_ keeps each failure's count, its place among all failures and its backoff timer. tile()
 * starts the chain, readFromDisk falls back to enqueueFetch, and every answer ends in finish or
 * fail. Work done off the main thread carries the generation it began in and is dropped on return
 * if reset() has bumped it since.
 */
#include "MapTileLoader.h"

#include "Dispatch.h"
#include "Log.h"
#include "MapTileCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>
#include <algorithm>

MapTileLoader& MapTileLoader::shared() {
    // Made on first use and never destroyed.
    static MapTileLoader* loader = new MapTileLoader();
    return *loader;
}

MapTileLoader::MapTileLoader() {
    client_.setAnswerKind(HttpClient::AnswerKind::Bytes);
    client_.setMaximumAnswerSize(maximumTileBytes);
    client_.setTimeoutInterval(20);
}

QImage MapTileLoader::decodeTile(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size comes from the header: a picture that claims to be huge is never decoded.
    if (!size.isValid() || size.width() > maximumTileSide || size.height() > maximumTileSide) return {};
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    const int side = int(256);
    // Example: a 512 x 512 tile is scaled down to 256 x 256; the aspect ratio is not kept, so a
    // 256 x 128 picture is stretched.
    if (image.size() != QSize(side, side))
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // One pixel format for every tile, whatever the source file held.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MapTileLoader::tile(const QString& url, quint64 since) {
    const QImage image = MapTileCache::shared().memoryTile(url);
    if (!image.isNull()) return image;
    if (pending_.contains(url)) return {};
    const auto failure = failed_.find(url);
    // A tile that never failed tries the disk cache first, then the server.
    if (failure == failed_.end()) {
        pending_.insert(url);
        readFromDisk(url);
        return {};
    }
    // A map opened after the failure asks at once: the user came to look again, and
    // that is worth one request even during the backoff.
    const bool failedBeforeTheMap = failure->serial <= since;
    if (failure->backoff && failure->backoff->isValid() && !failedBeforeTheMap) return {};
    // The failure entry stays, so another failure keeps counting inARow; only the timer goes.
    if (failure->backoff) failure->backoff->invalidate();
    failure->backoff.reset();
    // The disk did not have it when it failed: straight to the server.
    pending_.insert(url);
    enqueueFetch(url);
    return {};
}

void MapTileLoader::readFromDisk(const QString& url) {
    // The generation is read now, on the main thread, and compared there again after the disk
    // read.
    const quint64 generation = generation_;
    Dispatch::backgroundAsync([this, url, generation] {
        const QByteArray bytes = MapTileCache::shared().readDisk(url);
        const QImage image = bytes.isEmpty() ? QImage() : decodeTile(bytes);
        Dispatch::mainAsync([this, url, image, generation] {
            // After reset() the result is dropped; pending_ was already cleared, so the tile can
            // be asked for anew.
            if (generation != generation_) return;
            if (!image.isNull())
                finish(url, image);
            else
                enqueueFetch(url);
        });
    });
}

void MapTileLoader::enqueueFetch(const QString& url) {
    // Asking again moves the tile to the newest end instead of queueing it twice.
    queue_.removeAll(url);
    queue_.append(url);
    // Tiles asked for long ago were most likely panned away: they go first, and are asked
    // for again if a map still shows them.
    while (queue_.size() > maximumQueued) pending_.remove(queue_.takeFirst());
    startFetches();
}

void MapTileLoader::startFetches() {
    while (inFlight_ < maximumInFlight && !queue_.isEmpty()) {
        // Taken from the newest end, while trimming drops from the oldest end.
        const QString url = queue_.takeLast();
        ++inFlight_;
        const quint64 generation = generation_;
        client_.GET(
            url, {},
            [this, url, generation](const HttpAnswer& answer) {
                // The slot is freed even for a dropped answer, since reset() leaves inFlight_ as
                // it is.
                --inFlight_;
                if (generation == generation_) fetched(url, answer.response.body);
                startFetches();
            },
            [this, url, generation](const HttpError& error) {
                --inFlight_;
                if (generation == generation_)
                    fail(url, error.description(), error.kind() == HttpError::Kind::TooLarge);
                startFetches();
            });
    }
}

void MapTileLoader::fetched(const QString& url, const QByteArray& data) {
    const quint64 generation = generation_;
    Dispatch::backgroundAsync([this, url, data, generation] {
        const QImage image = decodeTile(data);
        // Only bytes that decode are written to disk, so the cache holds no body that failed here.
        if (!image.isNull()) MapTileCache::shared().writeDisk(url, data);
        Dispatch::mainAsync([this, url, image, generation] {
            if (generation != generation_) return;
            if (image.isNull())
                fail(url, QStringLiteral("not a tile image"), true);
            else
                finish(url, image);
        });
    });
}

void MapTileLoader::finish(const QString& url, const QImage& image) {
    // Clearing the failure restarts the doubling: the next failure waits 5 s again.
    pending_.remove(url);
    failed_.remove(url);
    MapTileCache::shared().insertMemoryTile(url, image);
    emit tileLoaded(url);
}

void MapTileLoader::fail(const QString& url, const QString& why, bool noTile) {
    pending_.remove(url);
    Failure& failure = failed_[url];
    ++failure.inARow;
    // Each failure gets a new serial, larger than any mark a map took before it.
    failure.serial = ++failures_;
    // Example: failures in a row wait 5, 10, 20, 40, then 60 s; the shift is capped at 16 so it
    // cannot overflow.
    const double backoff =
        noTile ? maximumBackoff
               : std::min(maximumBackoff, firstBackoff * double(1LL << std::min(failure.inARow - 1, 16)));
    const quint64 generation = generation_;
    // The timer only announces the retry; the tile is fetched again when a map asks for it through
    // tile().
    failure.backoff = Timer::after(backoff, [this, url, generation] {
        if (generation == generation_) emit tileRetryDue(url);
    });
    Log::info(QStringLiteral("map tile %1 not loaded: %2; asked again in %3 s").arg(url, why).arg(backoff));
    emit tileFailed(url);
}

void MapTileLoader::reset() {
    // Every callback still under way compares against this and does nothing when it returns.
    ++generation_;
    pending_.clear();
    for (const Failure& failure : std::as_const(failed_))
        if (failure.backoff) failure.backoff->invalidate();
    failed_.clear(); // the failure count goes on: maps made before keep their marks
    queue_.clear();
    MapTileCache::shared().clearMemory();
}
