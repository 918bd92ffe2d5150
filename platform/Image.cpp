#include "Image.h"

#include "Bundle.h"
#include "Log.h"

#include <QFont>
#include <QHash>
#include <QSet>

QPixmap Image::named(const QString& name) {
    static QHash<QString, QPixmap> cache;
    static QSet<QString> missing;
    if (name.isEmpty()) return QPixmap();
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    QString path = Bundle::pathForFile(name);
    if (path.isEmpty() && !name.contains('.')) path = Bundle::pathForFile(name + ".png");
    QPixmap pixmap;
    if (!path.isEmpty()) pixmap.load(path);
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
    return f;
}

QFont Font::boldSystemFontOfSize(double size) {
    QFont f = systemFontOfSize(size);
    f.setBold(true);
    return f;
}
