// The map's tiles. Two figures:
//  1. The first drawn frame with its tiles from the disk cache: the tiles were fetched once
//     from a loopback tile server, the server is then stopped and the loader's memory emptied,
//     and a new map is shown (the service-point detail's map, 320 x 206, and a full screen,
//     320 x 568). Timed from making the map to its first painted frame (the plain background,
//     before any tile is there) and to the first frame in which every tile it needs is drawn.
//  2. The memory the tile caches hold after a full-screen map is panned, a finger's move per
//     frame, across 200 tiles served by the loopback server: the memory cache's decoded images,
//     the disk cache's files, and how much the process's heap and resident size grew.
// The tile server is made here: cpp-httplib on 127.0.0.1, a 256 x 256 PNG of one colour per
// tile (780 to 783 bytes: small tiles, so the figures are the map's own cost).
#include "MapTileCache.h"
#include "MapTileLoader.h"
#include "MapView.h"
#include "Settings.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <httplib.h>

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double residentMiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapMiB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

QByteArray tilePng(int x, int y) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor((x * 37) % 200 + 40, (y * 53) % 200 + 40, 180));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A loopback tile server: "/tiles/{z}/{x}/{y}.png", counting the distinct tiles it served.
class TileServer {
public:
    bool start() {
        server_.Get(R"(/tiles/(\d+)/(\d+)/(\d+)\.png)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                        const int x = std::stoi(req.matches[2]), y = std::stoi(req.matches[3]);
                        {
                            std::lock_guard lock(mutex_);
                            served_.insert(req.path);
                        }
                        const QByteArray png = tilePng(x, y);
                        res.set_content(png.constData(), size_t(png.size()), "image/png");
                    });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ~TileServer() { stop(); }
    int port() const { return port_; }
    int servedCount() {
        std::lock_guard lock(mutex_);
        return int(served_.size());
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::set<std::string> served_;
};

// Pumps events until `done` or `timeoutMs`.
template <class Done> bool pumpUntil(Done done, int timeoutMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

bool allTilesDrawn(const MapView& map) {
    return map.tilesNeeded() > 0 && map.tilesDrawn() == map.tilesNeeded();
}

const Coordinate2D hangzhou{30.2741, 120.1551};
constexpr double zoom = 16;

std::unique_ptr<MapView> showMap(double height) {
    auto map = std::make_unique<MapView>(Rect{0, 0, 320, height});
    map->setCenterCoordinate(hangzhou);
    map->setZoomLevel(zoom);
    map->show();
    return map;
}

struct FirstFrame {
    double background, backgroundCpu; // first painted frame (no tile yet)
    double tiles, tilesCpu;           // first frame with every tile drawn
    int tileCount;
    int misses; // runs in which a tile never came from the disk
};

FirstFrame firstFrameFromDisk(double height, int runs) {
    std::vector<double> bg, bgCpu, all, allCpu;
    int tileCount = 0, misses = 0;
    for (int i = 0; i < runs; ++i) {
        MapTileLoader::shared().reset(); // memory emptied, the disk stays
        QApplication::processEvents();
        QElapsedTimer wall;
        const double cpu0 = threadCpuMs();
        wall.start();
        auto map = showMap(height);
        // The first frame: the window is made, exposed and painted (the plain background,
        // as no tile is in memory yet).
        if (!pumpUntil([&] { return map->tilesNeeded() > 0; })) ++misses;
        bg.push_back(double(wall.nsecsElapsed()) / 1e6);
        bgCpu.push_back(threadCpuMs() - cpu0);
        if (!pumpUntil([&] { return allTilesDrawn(*map); })) ++misses;
        all.push_back(double(wall.nsecsElapsed()) / 1e6);
        allCpu.push_back(threadCpuMs() - cpu0);
        tileCount = map->tilesNeeded();
    }
    return {median(bg), median(bgCpu), median(all), median(allCpu), tileCount, misses};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("torvask.info=false");
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    QTemporaryDir home;
    if (!home.isValid()) return 1;
    Settings::set(QStringLiteral("home"), home.path());
    Settings::set(QStringLiteral("cache_dir"), home.path() + QStringLiteral("/cache"));
    Settings::set(QStringLiteral("location_source"), QStringLiteral("none"));

    TileServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the tile server did not start\n");
        return 1;
    }
    Settings::set(QStringLiteral("map_tile_url"),
                  QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(server.port()));
    MapTileCache::shared().clearDisk();

    // ---- 1. first frame from the disk cache
    for (double height : {206.0, 568.0}) { // fetched once from the server, into the disk cache
        auto map = showMap(height);
        if (!pumpUntil([&] { return allTilesDrawn(*map); })) {
            std::fprintf(stderr, "the tiles never came from the server\n");
            return 1;
        }
    }
    const qint64 warmDisk = MapTileCache::shared().diskBytes();
    server.stop();
    firstFrameFromDisk(206, 2); // the first maps load fonts and image plug-ins: not counted
    std::printf("First drawn frame, tiles from the disk cache (%lld bytes on disk), tile server stopped, "
                "median of %d (wall / main-thread CPU):\n",
                static_cast<long long>(warmDisk), runs);
    for (double height : {206.0, 568.0}) {
        const FirstFrame f = firstFrameFromDisk(height, runs);
        std::printf(
            "  320 x %3.0f, %2d tiles: first frame %6.2f / %6.2f ms   every tile drawn %6.2f / %6.2f ms%s\n",
            height, f.tileCount, f.background, f.backgroundCpu, f.tiles, f.tilesCpu,
            f.misses ? "   (some runs did not paint every tile)" : "");
    }

    // ---- 2. memory after panning across 200 tiles
    TileServer panServer;
    if (!panServer.start()) return 1;
    Settings::set(QStringLiteral("map_tile_url"),
                  QStringLiteral("http://127.0.0.1:%1/tiles/{z}/{x}/{y}.png").arg(panServer.port()));
    MapTileLoader::shared().reset();
    MapTileCache::shared().clearDisk();
    QApplication::processEvents();
    malloc_trim(0);
    const double heap0 = heapMiB(), rss0 = residentMiB();

    auto map = showMap(568);
    pumpUntil([&] { return allTilesDrawn(*map); });
    // East, as a finger pans: 40 points a frame, each frame painted; a frame waits for its
    // tiles only within a bound, as a member who keeps panning does not wait for them.
    int steps = 0;
    while (panServer.servedCount() < 200 && steps < 5000) {
        map->setCenterCoordinate(map->convertPoint(Point{160 + 40.0, 284}));
        map->repaint();
        pumpUntil([&] { return allTilesDrawn(*map); }, 200);
        ++steps;
    }
    pumpUntil([&] {
        return MapTileLoader::shared().inFlightCount() == 0 && MapTileLoader::shared().pendingCount() == 0;
    });
    QApplication::processEvents();
    const int served = panServer.servedCount();
    const MapTileCache& cache = MapTileCache::shared();
    const double memoryCache = double(cache.memoryBytes()) / (1024.0 * 1024.0);
    const int memoryTiles = cache.memoryTileCount();
    const qint64 disk = MapTileCache::shared().diskBytes();
    const double heap1 = heapMiB(), rss1 = residentMiB();
    malloc_trim(0);
    const double heapTrimmed = heapMiB(), rssTrimmed = residentMiB();

    std::printf("Panning a 320 x 568 map at zoom %.0f across %d tiles (%d frames of 40 points):\n", zoom,
                served, steps);
    std::printf("  memory cache: %d tiles, %.2f MiB of decoded images (bound: %d tiles)\n", memoryTiles,
                memoryCache, MapTileCache::defaultMemoryTiles);
    std::printf("  disk cache: %lld bytes in %d files\n", static_cast<long long>(disk), served);
    std::printf(
        "  heap in use: %+.2f MiB (%+.2f MiB after malloc_trim)   resident: %+.2f MiB (%+.2f MiB after "
        "malloc_trim)\n",
        heap1 - heap0, heapTrimmed - heap0, rss1 - rss0, rssTrimmed - rss0);
    map.reset();
    panServer.stop();
    return 0;
}
