/*
 * Finds a resource file by trying each root folder in order and, inside each, the root itself and
 * then a fixed set of subfolders; the first file that exists wins, and an empty text means none
 * was found.
 */
#include "Bundle.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QStringList Bundle::searchRoots() {
    QStringList roots;
    const QByteArray env = qgetenv("TORVASK_BUNDLE");
    if (!env.isEmpty()) roots << QString::fromUtf8(env);
    roots << QStringLiteral(TORVASK_BUILD_RESOURCES) << QStringLiteral(TORVASK_SOURCE_RESOURCES);
    return roots;
}

QString Bundle::pathForFile(const QString& fileName) {
    // Names holding ".." are refused, so a lookup cannot climb out of the roots.
    if (fileName.isEmpty() || fileName.contains("..")) return QString();
    static const QStringList subfolders = {"", "images", "sounds", "html", "data"};
    for (const QString& root : searchRoots()) {
        for (const QString& sub : subfolders) {
            const QString path = sub.isEmpty() ? root + "/" + fileName : root + "/" + sub + "/" + fileName;
            if (QFileInfo(path).isFile()) return path;
        }
    }
    return QString();
}

QString Bundle::pathForResource(const QString& name, const QString& type) {
    return pathForFile(type.isEmpty() ? name : name + "." + type);
}
