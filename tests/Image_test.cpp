#include "Image.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether a library whose file name holds `name` is mapped into this process.
bool mapped(const char* name) {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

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
        EXPECT_FALSE(mapped(plugin)) << plugin << " loaded for a PNG";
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
