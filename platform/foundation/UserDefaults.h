#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The standard user defaults: a typed key-value store kept in one file in the app's home
// folder ("Library/Preferences/defaults.json"), written atomically on every change so
// nothing is lost when the process ends.
class UserDefaults {
public:
    static UserDefaults& standard();
    // Tests: forget what is loaded and read the file of the current home folder again.
    static void reload();

    QVariant objectForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    bool contains(const QString& key) const;

    void setObject(const QVariant& value, const QString& key);
    void setBool(bool value, const QString& key);
    void removeObjectForKey(const QString& key);

    QString filePath() const { return path_; }

private:
    explicit UserDefaults(const QString& path);
    void save() const;
    QString path_;
    QVariantMap values_;
};
