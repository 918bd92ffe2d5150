#pragma once
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

// Map tiles kept between requests: decoded images of recent tiles in memory (a small,
// fixed number), and the fetched files on disk in the app's cache folder, bounded in size
// (the least recently used go first). The memory side belongs to the main thread; the
// disk side may be used from any thread.
class MapTileCache {
public:
    static MapTileCache& shared();
    // `folder` is made when missing.
    MapTileCache(QString folder, qint64 diskLimitBytes, int memoryTiles);

    QImage memoryTile(const QString& url);
    void insertMemoryTile(const QString& url, const QImage& image);
    int memoryTileCount() const;
    qint64 memoryBytes() const;
    void clearMemory();

    // The stored file of `url`, or an empty array.
    QByteArray readDisk(const QString& url);
    void writeDisk(const QString& url, const QByteArray& data);
    qint64 diskBytes();
    void clearDisk();
    QString folder() const { return folder_; }

    // The default bounds: "map_tile_cache_mb" (settings, 50) on disk, 48 tiles in memory.
    static constexpr int defaultMemoryTiles = 48;

private:
    struct Entry {
        qint64 size = 0;
        quint64 lastUse = 0;
    };
    QString fileFor(const QString& url) const;
    void loadIndex();   // under the lock
    void evict();       // under the lock

    QString folder_;
    qint64 diskLimit_;
    QCache<QString, QImage> memory_;
    QMutex mutex_;
    bool indexed_ = false;
    QHash<QString, Entry> index_;
    qint64 diskTotal_ = 0;
    quint64 useCounter_ = 0;
};
