#include "Image.h"

#include "Bundle.h"
#include "Log.h"

#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QSet>

namespace {
// Reads a picture by its file's suffix first: letting Qt guess the format from the content
// asks every image plugin, which loads them all (the SVG one with Qt SVG) for the first
// picture drawn. A file whose suffix does not say what it holds is still read by content.
QPixmap readPicture(const QString& path) {
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (!image.isNull()) return QPixmap::fromImage(std::move(image));
    QPixmap pixmap;
    pixmap.load(path);
    return pixmap;
}
} // namespace

QPixmap Image::named(const QString& name) {
    static QHash<QString, QPixmap> cache;
    static QSet<QString> missing;
    if (name.isEmpty()) return QPixmap();
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    QString path = Bundle::pathForFile(name);
    if (path.isEmpty() && !name.contains('.')) path = Bundle::pathForFile(name + ".png");
    QPixmap pixmap;
    if (!path.isEmpty()) pixmap = readPicture(path);
    if (pixmap.isNull()) {
        if (!missing.contains(name)) {
            missing.insert(name);
            Log::info(QStringLiteral("image not found: %1").arg(name));
        }
        return pixmap;
    }
    cache.insert(name, pixmap);
    return pixmap;
}

bool Image::exists(const QString& name) { return !named(name).isNull(); }

QString Font::family() { return QStringLiteral("WenQuanYi Micro Hei"); }

QFont Font::systemFontOfSize(double size) {
    QFont f(family());
    f.setPixelSize(qMax(1, int(size + 0.5)));
    // Text is drawn from the glyphs' outlines as the phone draws it, not fitted to the pixel
    // grid: fitting runs each glyph's hinting program, and the first screen's text then took
    // longer to lay out than all else it draws.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont Font::boldSystemFontOfSize(double size) {
    QFont f = systemFontOfSize(size);
    f.setBold(true);
    return f;
}
