#include "StartupWarmup.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::thread& fonts() {
    static std::thread t;
    return t;
}
} // namespace

void StartupWarmup::begin() {
    std::lock_guard guard(lock());
    if (fonts().joinable()) return;
    // Qt later asks fontconfig for the same configuration; fontconfig keeps the one read
    // here, and a main thread that comes first simply reads its own.
    fonts() = std::thread([] { FcInit(); });
}

void StartupWarmup::finish() {
    std::lock_guard guard(lock());
    if (fonts().joinable()) fonts().join();
}
