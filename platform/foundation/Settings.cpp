/*
 * Looks up named settings in four places in turn: values set in the process, an environment
 * variable "TORVASK_" plus the key in upper case, the settings.json resource, then the caller's
 * fallback. The file is read once, on the first lookup, and its values and any problem found are
 * kept for the life of the process. The directory and Device helpers build on these lookups with
 * fixed defaults.
 */
#include "Settings.h"

#include "Bundle.h"
#include "Log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QStandardPaths>

namespace {
QMutex& mutex() {
    static QMutex m;
    return m;
}
QMap<QString, QString>& overrides() {
    static QMap<QString, QString> o;
    return o;
}
struct FileReading {
    QJsonObject values;
    QString problem;
};
const FileReading& fileReading() {
    // A function-local static, so the file is read once even when several threads look up a
    // setting at the same time.
    static const FileReading reading = [] {
        FileReading r;
        const QString path = Bundle::pathForResource("settings", "json");
        if (path.isEmpty())
            r.problem = QStringLiteral("settings file \"settings.json\" not found in %1 "
                                       "(TORVASK_BUNDLE names a folder to look in first)")
                            .arg(Bundle::searchRoots().join(QStringLiteral(", ")));
        else
            r.problem = Settings::readFile(path, &r.values);
        return r;
    }();
    return reading;
}
const QJsonObject& fileValues() { return fileReading().values; }

// Line and column (both from 1, the column in characters) of a byte offset into UTF-8 text.
QString placeOf(const QByteArray& text, qsizetype offset) {
    offset = qBound<qsizetype>(0, offset, text.size());
    const QByteArray before = text.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2")
        .arg(before.count('\n') + 1)
        .arg(QString::fromUtf8(before.mid(lineStart)).size() + 1);
}
} // namespace

QString Settings::readFile(const QString& path, QJsonObject* values) {
    *values = QJsonObject();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("settings file %1 cannot be read: %2").arg(path, f.errorString());
    const QByteArray text = f.readAll();
    // A blank file gets its own message rather than a JSON parse error.
    if (text.trimmed().isEmpty()) return QStringLiteral("settings file %1 is empty").arg(path);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("settings file %1 is not valid JSON at %2: %3")
            .arg(path, placeOf(text, error.offset), error.errorString());
    if (!doc.isObject())
        return QStringLiteral("settings file %1 holds %2, not an object of settings")
            .arg(path, doc.isArray() ? QStringLiteral("a JSON array") : QStringLiteral("no JSON object"));
    *values = doc.object();
    return QString();
}

QString Settings::fileProblem() { return fileReading().problem; }

QString Settings::value(const QString& key, const QString& fallback) {
    {
        // The lock covers only the overrides; the environment and the file are read outside it.
        QMutexLocker lock(&mutex());
        if (overrides().contains(key)) return overrides().value(key);
    }
    // The key "screen_height" is read from TORVASK_SCREEN_HEIGHT.
    const QByteArray env = qgetenv(("TORVASK_" + key.toUpper()).toUtf8().constData());
    if (!env.isNull()) return QString::fromUtf8(env);
    const QJsonValue v = fileValues().value(key);
    if (v.isString()) return v.toString();
    // Numbers in the file come back as text; number() turns them back into numbers.
    if (v.isDouble()) return QString::number(v.toDouble());
    return fallback;
}

double Settings::number(const QString& key, double fallback) {
    bool ok = false;
    // Text that is not a number, or a missing key, gives the fallback.
    const double d = value(key).toDouble(&ok);
    return ok ? d : fallback;
}

void Settings::set(const QString& key, const QString& value) {
    QMutexLocker lock(&mutex());
    overrides().insert(key, value);
}

void Settings::reset() {
    QMutexLocker lock(&mutex());
    overrides().clear();
}

QString Settings::homeDirectory() {
    QString home = value("home");
    if (home.isEmpty()) home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (home.isEmpty()) home = QDir::homePath() + "/.torvask";
    // The folder is created on each call if it is missing, so callers can write into it at once.
    QDir().mkpath(home);
    return home;
}

QString Settings::cacheDirectory() {
    QString cache = value("cache_dir");
    if (cache.isEmpty()) cache = homeDirectory() + "/Library/Caches";
    QDir().mkpath(cache);
    return cache;
}

double Device::screenHeight() {
    // A zero or negative height from the settings also falls back to 568.
    const double h = Settings::number("screen_height", 568);
    return h > 0 ? h : 568;
}
QString Device::systemVersion() { return Settings::value("system_version", "8.0"); }
QString Device::model() { return Settings::value("device_model", "iPhone"); }
double Device::scale() { return Settings::number("screen_scale", 2.0); }
QStringList Device::preferredLanguages() {
    QStringList out;
    // The list is comma-separated: "zh-Hans, en" gives "zh-Hans" and "en".
    for (const QString& l : Settings::value("languages", "zh-Hans,en").split(',', Qt::SkipEmptyParts))
        out << l.trimmed();
    return out;
}
QString Device::appName() { return Settings::value("app_name", "torvask"); }
QString Device::appVersion() { return Settings::value("app_version", "1.0"); }
