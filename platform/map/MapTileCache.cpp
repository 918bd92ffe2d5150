/*
 * Keeps map tiles at two levels: a QCache of decoded images counted by tile, and hash-named files
 * in one folder whose sizes and last-use order live in an index. The first disk call builds the
 * index from the files already in the folder. Every disk call holds the mutex while it reads or
 * changes the index, the running total and the files. Each write updates the total and then evicts
 * the least recently used files once the bound is passed.
 */
#include "MapTileCache.h"

#include "Log.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <vector>

MapTileCache& MapTileCache::shared() {
    // The disk bound comes from the setting in megabytes: the default 50 gives 52,428,800 bytes.
    static MapTileCache cache(Settings::cacheDirectory() + QStringLiteral("/map-tiles"),
                              qint64(Settings::number(QStringLiteral("map_tile_cache_mb"), 50) * 1024 * 1024),
                              defaultMemoryTiles);
    return cache;
}

MapTileCache::MapTileCache(QString folder, qint64 diskLimitBytes, int memoryTiles)
    : folder_(std::move(folder)), diskLimit_(std::max<qint64>(diskLimitBytes, 0)) {
    // A negative bound becomes 0 and fewer than one memory tile becomes one; each tile costs 1, so
    // maxCost is a tile count.
    memory_.setMaxCost(std::max(memoryTiles, 1));
    QDir().mkpath(folder_);
}

QImage MapTileCache::memoryTile(const QString& url) {
    const QImage* image = memory_.object(url);
    return image ? *image : QImage();
}

void MapTileCache::insertMemoryTile(const QString& url, const QImage& image) {
    // Cost 1 per image: once the count passes maxCost, QCache drops the least recently used.
    memory_.insert(url, new QImage(image), 1);
}

int MapTileCache::memoryTileCount() const { return int(memory_.size()); }

qint64 MapTileCache::memoryBytes() const {
    qint64 total = 0;
    for (const QString& key : memory_.keys())
        if (const QImage* image = memory_.object(key)) total += image->sizeInBytes();
    return total;
}

void MapTileCache::clearMemory() { memory_.clear(); }

QString MapTileCache::fileFor(const QString& url) const {
    // The name is a digest of the address: nothing of the address itself reaches a path.
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".tile");
}

void MapTileCache::loadIndex() {
    if (indexed_) return;
    indexed_ = true;
    // Oldest modification first, so older files get the lower use numbers and are evicted first.
    const QFileInfoList files = QDir(folder_).entryInfoList({QStringLiteral("*.tile")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& f : files) {
        index_.insert(f.fileName(), Entry{f.size(), ++useCounter_});
        diskTotal_ += f.size();
    }
    evict();
}

void MapTileCache::evict() {
    if (diskTotal_ <= diskLimit_) return;
    std::vector<std::pair<quint64, QString>> byAge;
    byAge.reserve(index_.size());
    for (auto it = index_.cbegin(); it != index_.cend(); ++it) byAge.emplace_back(it->lastUse, it.key());
    // Ascending use number puts the least recently used first.
    std::sort(byAge.begin(), byAge.end());
    // Down to nine tenths of the bound, so that every write does not evict again.
    const qint64 target = diskLimit_ - diskLimit_ / 10;
    // With the default 52,428,800-byte bound, files go until the total is at most 47,185,920
    // bytes.
    for (const auto& [use, name] : byAge) {
        if (diskTotal_ <= target) break;
        QFile::remove(folder_ + QLatin1Char('/') + name);
        diskTotal_ -= index_.value(name).size;
        index_.remove(name);
    }
}

QByteArray MapTileCache::readDisk(const QString& url) {
    QMutexLocker lock(&mutex_);
    loadIndex();
    const QString name = fileFor(url);
    auto it = index_.find(name);
    if (it == index_.end()) return {};
    QFile file(folder_ + QLatin1Char('/') + name);
    // An indexed file that cannot be opened leaves the index and the total, so later reads miss it
    // at once.
    if (!file.open(QIODevice::ReadOnly)) {
        diskTotal_ -= it->size;
        index_.erase(it);
        return {};
    }
    // A read counts as a use and moves the tile away from eviction.
    it->lastUse = ++useCounter_;
    return file.readAll();
}

void MapTileCache::writeDisk(const QString& url, const QByteArray& data) {
    QMutexLocker lock(&mutex_);
    loadIndex();
    // An empty body, or one larger than the whole bound, is never stored.
    if (data.isEmpty() || data.size() > diskLimit_) return;
    const QString name = fileFor(url);
    // QSaveFile writes to a temporary file and replaces the tile only on commit, so a failed write
    // leaves any earlier file as it was.
    QSaveFile file(folder_ + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        Log::info(QStringLiteral("map tile not cached: %1").arg(file.errorString()));
        return;
    }
    // An overwritten tile's old size comes off first; for a new name value() gives a zero-size
    // Entry.
    diskTotal_ -= index_.value(name).size;
    index_.insert(name, Entry{data.size(), ++useCounter_});
    diskTotal_ += data.size();
    evict();
}

qint64 MapTileCache::diskBytes() {
    QMutexLocker lock(&mutex_);
    loadIndex();
    return diskTotal_;
}

void MapTileCache::clearDisk() {
    QMutexLocker lock(&mutex_);
    for (auto it = index_.cbegin(); it != index_.cend(); ++it) QFile::remove(folder_ + QLatin1Char('/') + it.key());
    index_.clear();
    diskTotal_ = 0;
    // Marks the index as built, so no later call rescans the folder.
    indexed_ = true;
}
