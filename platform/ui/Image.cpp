#include "Image.h"

#include "Bundle.h"
#include "Dispatch.h"
#include "Log.h"

#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <vector>

namespace {
// Reads a picture by its file's suffix first: letting Qt guess the format from the content
// asks every image plugin, which loads them all (the SVG one with Qt SVG) for the first
// picture drawn. A file whose suffix does not say what it holds is still read by content.
// The picture comes out in the pixel format a pixmap keeps, so a picture decoded on a worker
// thread becomes a pixmap on the main thread without another pass over its pixels.
QImage readPicture(const QString& path) {
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) image = QImage(path);
    if (image.isNull()) return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

QString pathFor(const QString& name) {
    const QString path = Bundle::pathForFile(name);
    return path.isEmpty() && !name.contains('.') ? Bundle::pathForFile(name + ".png") : path;
}

QHash<QString, QPixmap>& cache() {
    static QHash<QString, QPixmap> pictures;
    return pictures;
}
// A picture handed to a worker thread. Whoever claims it first decodes it: a picture wanted
// before a worker has started on it is decoded on the spot rather than waited for, so a
// busy machine never makes the main thread wait for a queue.
struct Decoding {
    QString path;
    std::atomic<bool> claimed{false};
    std::promise<QImage> promise;
    std::shared_future<QImage> result = promise.get_future().share();
};
QHash<QString, std::shared_ptr<Decoding>>& decoding() {
    static QHash<QString, std::shared_ptr<Decoding>> pictures;
    return pictures;
}
} // namespace

QPixmap Image::named(const QString& name) {
    static QSet<QString> missing;
    if (name.isEmpty()) return QPixmap();
    if (auto it = cache().constFind(name); it != cache().constEnd()) return *it;
    QImage image;
    if (auto it = decoding().find(name); it != decoding().end()) {
        const std::shared_ptr<Decoding> job = *it;
        decoding().erase(it);
        image = job->claimed.exchange(true) ? job->result.get() : readPicture(job->path);
    } else if (const QString path = pathFor(name); !path.isEmpty()) {
        image = readPicture(path);
    }
    if (image.isNull()) {
        if (!missing.contains(name)) {
            missing.insert(name);
            Log::info(QStringLiteral("image not found: %1").arg(name));
        }
        return QPixmap();
    }
    const QPixmap pixmap = QPixmap::fromImage(std::move(image));
    cache().insert(name, pixmap);
    return pixmap;
}

void Image::prefetch(const QStringList& names) {
    auto batch = std::make_shared<std::vector<std::shared_ptr<Decoding>>>();
    for (const QString& name : names) {
        if (name.isEmpty() || cache().contains(name) || decoding().contains(name)) continue;
        const QString path = pathFor(name);
        if (path.isEmpty()) continue; // named() tells of it
        auto job = std::make_shared<Decoding>();
        job->path = path;
        decoding().insert(name, job);
        batch->push_back(std::move(job));
    }
    // Two workers go through the batch in order, each taking the next picture nobody has
    // taken: starting a thread costs about as much as decoding a small picture, so one per
    // picture would cost the main thread more than it saves.
    const int workers = int(std::min<size_t>(2, batch->size()));
    for (int i = 0; i < workers; ++i) {
        Dispatch::backgroundAsync([batch] {
            for (const std::shared_ptr<Decoding>& job : *batch)
                if (!job->claimed.exchange(true)) job->promise.set_value(readPicture(job->path));
        });
    }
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
