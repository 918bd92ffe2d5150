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
const QJsonObject& fileValues() {
    static const QJsonObject values = [] {
        QFile f(Bundle::pathForResource("settings", "json"));
        if (!f.open(QIODevice::ReadOnly)) return QJsonObject();
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return values;
}
} // namespace

QString Settings::value(const QString& key, const QString& fallback) {
    {
        QMutexLocker lock(&mutex());
        if (overrides().contains(key)) return overrides().value(key);
    }
    const QByteArray env = qgetenv(("TORVASK_" + key.toUpper()).toUtf8().constData());
    if (!env.isNull()) return QString::fromUtf8(env);
    const QJsonValue v = fileValues().value(key);
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return fallback;
}

double Settings::number(const QString& key, double fallback) {
    bool ok = false;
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
    const double h = Settings::number("screen_height", 568);
    return h > 0 ? h : 568;
}
QString Device::systemVersion() { return Settings::value("system_version", "8.0"); }
QString Device::model() { return Settings::value("device_model", "iPhone"); }
double Device::scale() { return Settings::number("screen_scale", 2.0); }
QStringList Device::preferredLanguages() {
    QStringList out;
    for (const QString& l : Settings::value("languages", "zh-Hans,en").split(',', Qt::SkipEmptyParts))
        out << l.trimmed();
    return out;
}
QString Device::appName() { return Settings::value("app_name", "torvask"); }
QString Device::appVersion() { return Settings::value("app_version", "1.0"); }
