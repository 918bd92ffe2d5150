/*
 * Keeps one process-wide store loaded from defaults.json in the home folder: standard() builds it
 * on first use, and reload() replaces it with a fresh read. Values live in a map read once at
 * construction, and each change rewrites the whole file through save().
 */
#include "UserDefaults.h"

#include "Log.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <memory>

namespace {
std::unique_ptr<UserDefaults>& slot() {
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}
QString defaultsPath() { return Settings::homeDirectory() + "/Library/Preferences/defaults.json"; }
} // namespace

UserDefaults& UserDefaults::standard() {
    auto& s = slot();
    // References returned before a reload() belong to the replaced instance, which reset()
    // destroys.
    if (!s) s.reset(new UserDefaults(defaultsPath()));
    return *s;
}

void UserDefaults::reload() { slot().reset(new UserDefaults(defaultsPath())); }

UserDefaults::UserDefaults(const QString& path) : path_(path) {
    QFile f(path_);
    // A file that cannot be opened leaves the store empty without a log line; only one that opens
    // but is not a JSON object is logged.
    if (!f.open(QIODevice::ReadOnly)) return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        Log::info(QStringLiteral("user defaults unreadable, starting empty: %1").arg(path_));
        return;
    }
    values_ = doc.object().toVariantMap();
}

QVariant UserDefaults::objectForKey(const QString& key) const { return values_.value(key); }
bool UserDefaults::boolForKey(const QString& key) const { return values_.value(key).toBool(); }
QString UserDefaults::stringForKey(const QString& key) const { return values_.value(key).toString(); }
QVariantMap UserDefaults::dictionaryForKey(const QString& key) const { return values_.value(key).toMap(); }
bool UserDefaults::contains(const QString& key) const { return values_.contains(key); }

void UserDefaults::setObject(const QVariant& value, const QString& key) {
    // An invalid QVariant means removal, and removal writes the file only when the key was there.
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    values_.insert(key, value);
    save();
}

void UserDefaults::setBool(bool value, const QString& key) { setObject(value, key); }

void UserDefaults::removeObjectForKey(const QString& key) {
    if (values_.remove(key) > 0) save();
}

void UserDefaults::save() const {
    // QSaveFile replaces the old file only on commit, so a failed write leaves the previous
    // contents whole.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        Log::info(QStringLiteral("user defaults not saved: %1").arg(f.errorString()));
        return;
    }
    f.write(QJsonDocument(QJsonObject::fromVariantMap(values_)).toJson(QJsonDocument::Compact));
    if (!f.commit()) Log::info(QStringLiteral("user defaults not saved: %1").arg(f.errorString()));
}
