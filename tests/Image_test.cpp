#include "Image.h"
#include "TestEnv.h"

#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <gtest/gtest.h>
#include <thread>

namespace {

bool writeImage(const QString& path, const QSize& size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, format);
}

} // namespace

// Pictures are read by their suffix: reading a PNG loads no other image plugin (asking each
// plugin whether it knows the content would load them all, SVG with Qt SVG). First in this
// program, before anything else has loaded them.
TEST(Image, APngLoadsNoOtherImagePlugin) {
    EXPECT_EQ(Image::named("item-status").size(), QSize(106, 86));
    for (const char* plugin : {"libqsvg", "libqgif", "libqico", "libqjpeg"})
        EXPECT_FALSE(TestEnv::libraryMapped(plugin)) << plugin << " loaded for a PNG";
}

// A file whose suffix does not say what it holds is still read, by its content.
TEST(Image, AWrongSuffixIsReadByTheContent) {
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    ASSERT_TRUE(writeImage(bundle.filePath("plain.png"), {12, 7}, "PNG"));
    ASSERT_TRUE(writeImage(bundle.filePath("misnamed.jpg"), {5, 9}, "PNG"));
    qputenv("TORVASK_BUNDLE", bundle.path().toUtf8());
    EXPECT_EQ(Image::named("plain").size(), QSize(12, 7)) << "found by its name without the suffix";
    EXPECT_EQ(Image::named("misnamed.jpg").size(), QSize(5, 9));
    EXPECT_TRUE(Image::named("absent.png").isNull());
    qunsetenv("TORVASK_BUNDLE");
}

// Pictures handed to worker threads come back as the same pictures; a name with no file is
// still a null picture.
TEST(Image, PrefetchedPicturesAreTheOnesNamed) {
    Image::prefetch({"item-extra.png", "item-freight", "no-such-picture.png", ""});
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(Image::named("item-extra.png").size(), QSize(106, 86));
    EXPECT_EQ(Image::named("item-freight").size(), QSize(106, 86));
    EXPECT_TRUE(Image::named("no-such-picture.png").isNull());
}

// With every worker busy, a picture wanted before a worker took it up is decoded on the
// spot: the main thread never waits behind the queue.
TEST(Image, APictureWantedBeforeAWorkerTookItIsDecodedOnTheSpot) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
    QSemaphore release;
    for (int i = 0; i < workers; ++i) pool->start([&release] { release.acquire(); });
    Image::prefetch({"item-online.png"});

    // Should the main thread wait for the queue after all, the workers are let go within a
    // bound, so the test fails rather than hangs.
    std::mutex m;
    std::condition_variable cv;
    bool returned = false;
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return returned; })) {
            rescued = true;
            release.release(workers);
        }
    });
    const QPixmap picture = Image::named("item-online.png");
    {
        std::lock_guard lock(m);
        returned = true;
    }
    cv.notify_one();
    watchdog.join();
    EXPECT_EQ(picture.size(), QSize(106, 86));
    EXPECT_FALSE(rescued) << "the main thread waited for a busy worker";
    if (!rescued) release.release(workers);
    pool->waitForDone();
}
