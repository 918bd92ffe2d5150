#include "StartupWarmup.h"

#include "Storyboard.h"

#include <QBuffer>
#include <QImageReader>
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

namespace {
struct Warmup {
    std::mutex lock;
    std::thread storyboard, fonts, pictures;
};
Warmup& warmup() {
    static Warmup w;
    return w;
}
} // namespace

void StartupWarmup::begin(const QString& storyboard) {
    Warmup& w = warmup();
    std::lock_guard guard(w.lock);
    if (w.fonts.joinable()) return;
    w.storyboard = std::thread([storyboard] { Storyboard::storyboardWithName(storyboard); });
    // Qt later asks fontconfig for the same configuration; fontconfig keeps the one read
    // here, and a main thread that comes first simply reads its own.
    w.fonts = std::thread([] { FcInit(); });
}

void StartupWarmup::beginWithApplication() {
    Warmup& w = warmup();
    std::lock_guard guard(w.lock);
    if (w.pictures.joinable()) return;
    w.pictures = std::thread([] {
        // Asking for a reader of a format loads that format's plugin and no other.
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        QImageReader reader(&nothing, "jpeg");
        reader.setAutoDetectImageFormat(false);
        reader.canRead();
    });
}

void StartupWarmup::finish() {
    Warmup& w = warmup();
    std::lock_guard guard(w.lock);
    if (w.storyboard.joinable()) w.storyboard.join();
    if (w.fonts.joinable()) w.fonts.join();
    if (w.pictures.joinable()) w.pictures.join();
}
