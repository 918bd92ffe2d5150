#include "StartupWarmup.h"

#include "Storyboard.h"

#include <fontconfig/fontconfig.h>
#include <sqlite3.h>

#include <mutex>
#include <thread>

namespace {
struct Warmup {
    std::mutex lock;
    std::thread storyboard, fonts;
};
Warmup& warmup() {
    static Warmup w;
    return w;
}
} // namespace

void StartupWarmup::begin(const QString& storyboard) {
    Warmup& w = warmup();
    std::lock_guard guard(w.lock);
    if (w.storyboard.joinable() || w.fonts.joinable()) return;
    w.storyboard = std::thread([storyboard] {
        Storyboard::storyboardWithName(storyboard);
        // A store opened for the first time pays for loading SQLite's code from disk; a
        // throw-away database in memory pays it here instead.
        sqlite3* db = nullptr;
        if (sqlite3_open(":memory:", &db) == SQLITE_OK)
            sqlite3_exec(db, "CREATE TABLE t(x TEXT); INSERT INTO t VALUES('x'); SELECT x FROM t WHERE x = 'x';",
                         nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    // Qt later asks fontconfig for the same configuration; fontconfig keeps the one read
    // here, and a main thread that comes first simply reads its own.
    w.fonts = std::thread([] { FcInit(); });
}

void StartupWarmup::finish() {
    Warmup& w = warmup();
    std::lock_guard guard(w.lock);
    if (w.storyboard.joinable()) w.storyboard.join();
    if (w.fonts.joinable()) w.fonts.join();
}
