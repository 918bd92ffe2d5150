#include "MapTileLoader.h"

#include "Dispatch.h"
#include "Log.h"
#include "MapTileCache.h"

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

MapTileLoader& MapTileLoader::shared() {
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
    if (image.size() != QSize(side, side))
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage MapTileLoader::tile(const QString& url) {
    const QImage image = MapTileCache::shared().memoryTile(url);
    if (!image.isNull()) return image;
    if (failed_.contains(url) || pending_.contains(url)) return {};
    pending_.insert(url);
    readFromDisk(url);
    return {};
}

void MapTileLoader::readFromDisk(const QString& url) {
    const quint64 generation = generation_;
    Dispatch::backgroundAsync([this, url, generation] {
        const QByteArray bytes = MapTileCache::shared().readDisk(url);
        const QImage image = bytes.isEmpty() ? QImage() : decodeTile(bytes);
        Dispatch::mainAsync([this, url, image, generation] {
            if (generation != generation_) return;
            if (!image.isNull())
                finish(url, image);
            else
                enqueueFetch(url);
        });
    });
}

void MapTileLoader::enqueueFetch(const QString& url) {
    queue_.removeAll(url);
    queue_.append(url);
    // Tiles asked for long ago were most likely panned away: they go first, and are asked
    // for again if a map still shows them.
    while (queue_.size() > maximumQueued) pending_.remove(queue_.takeFirst());
    startFetches();
}

void MapTileLoader::startFetches() {
    while (inFlight_ < maximumInFlight && !queue_.isEmpty()) {
        const QString url = queue_.takeLast();
        ++inFlight_;
        const quint64 generation = generation_;
        client_.GET(
            url, {},
            [this, url, generation](const HttpAnswer& answer) {
                --inFlight_;
                if (generation == generation_) fetched(url, answer.response.body);
                startFetches();
            },
            [this, url, generation](const HttpError& error) {
                --inFlight_;
                if (generation == generation_) fail(url, error.description());
                startFetches();
            });
    }
}

void MapTileLoader::fetched(const QString& url, const QByteArray& data) {
    const quint64 generation = generation_;
    Dispatch::backgroundAsync([this, url, data, generation] {
        const QImage image = decodeTile(data);
        if (!image.isNull()) MapTileCache::shared().writeDisk(url, data);
        Dispatch::mainAsync([this, url, image, generation] {
            if (generation != generation_) return;
            if (image.isNull())
                fail(url, QStringLiteral("not a tile image"));
            else
                finish(url, image);
        });
    });
}

void MapTileLoader::finish(const QString& url, const QImage& image) {
    pending_.remove(url);
    MapTileCache::shared().insertMemoryTile(url, image);
    emit tileLoaded(url);
}

void MapTileLoader::fail(const QString& url, const QString& why) {
    pending_.remove(url);
    failed_.insert(url);
    Log::info(QStringLiteral("map tile %1 not loaded: %2").arg(url, why));
    emit tileFailed(url);
}

void MapTileLoader::reset() {
    ++generation_;
    pending_.clear();
    failed_.clear();
    queue_.clear();
    MapTileCache::shared().clearMemory();
}
