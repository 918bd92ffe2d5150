#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Configuration of the app: one settings file among the resources ("settings.json"),
// each value overridable by an environment variable TORVASK_<KEY in capitals>
// (for example TORVASK_MAIN_HOST for "main_host").
class Settings {
public:
    static QString value(const QString& key, const QString& fallback = QString());
    static double number(const QString& key, double fallback);
    // Tests and tools may override a value for this process.
    static void set(const QString& key, const QString& value);
    static void reset();

    // What is wrong with the settings file, in a sentence that names it; empty when it reads
    // as a JSON object. Without the file every setting falls back to its default and the app
    // talks to nowhere, so start-up stops on it rather than run silently.
    static QString fileProblem();
    // The same reading for any file: its problem, or empty with its values in `values`.
    static QString readFile(const QString& path, QJsonObject* values);

    // The app's home folder: TORVASK_HOME, or the platform's per-user data folder.
    static QString homeDirectory();
    // The app's cache folder (files it can fetch again): "cache_dir", or "Library/Caches" in
    // the home folder.
    static QString cacheDirectory();
};

// What the phone would tell about itself; settings so that tests cover each case.
class Device {
public:
    static double screenHeight();   // "screen_height": 568, or 480 for the 3.5-inch layout
    static double screenWidth() { return 320; }
    static QString systemVersion(); // "system_version", e.g. "8.0"
    static QString model();         // "device_model"
    static double scale();          // "screen_scale"
    static QStringList preferredLanguages(); // "languages", comma separated
    static QString appName();       // executable name
    static QString appVersion();    // bundle version
};
