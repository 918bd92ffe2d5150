#include "ModuleLoader.h"

#include "Log.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>

namespace {

struct Loaded {
    QPluginLoader* loader = nullptr; // kept (and reachable) for the life of the process
    QObject* instance = nullptr;
};

QMutex& mutex() {
    static QMutex m;
    return m;
}

// By file name; an entry with no instance is a module that could not be loaded. Never
// destroyed: modules stay loaded until the process ends, and their loaders stay reachable.
QHash<QString, Loaded>& modules() {
    static auto* loaded = new QHash<QString, Loaded>();
    return *loaded;
}

} // namespace

QStringList ModuleLoader::candidates(const QString& fileName, const QString& settingKey) {
    QStringList out;
    // A module named by its setting is looked for there only: a wrong setting shows as a
    // module that cannot be loaded, never as another copy quietly loaded instead.
    const QString configured = Settings::value(settingKey);
    if (!configured.isEmpty()) return {configured};
    if (QCoreApplication::instance()) out << QCoreApplication::applicationDirPath() + "/" + fileName;
#ifdef TORVASK_MODULE_DIR
    out << QStringLiteral(TORVASK_MODULE_DIR) + "/" + fileName;
#endif
    return out;
}

QObject* ModuleLoader::load(const QString& fileName, const QString& settingKey) {
    QMutexLocker lock(&mutex());
    if (auto it = modules().constFind(fileName); it != modules().constEnd()) return it->instance;
    QStringList failures;
    const QStringList paths = candidates(fileName, settingKey);
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile()) continue;
        // The loader is kept for the life of the process: a module is never unloaded.
        auto* loader = new QPluginLoader(path);
        if (QObject* instance = loader->instance()) {
            modules().insert(fileName, Loaded{loader, instance});
            return instance;
        }
        failures << QStringLiteral("%1: %2").arg(path, loader->errorString());
        delete loader;
    }
    modules().insert(fileName, Loaded{nullptr, nullptr});
    Log::platformError(QStringLiteral("the module %1 cannot be loaded (%2)")
                           .arg(fileName, failures.isEmpty()
                                              ? QStringLiteral("not found at %1").arg(paths.join(", "))
                                              : failures.join("; ")));
    return nullptr;
}

bool ModuleLoader::isLoaded(const QString& fileName) {
    QMutexLocker lock(&mutex());
    auto it = modules().constFind(fileName);
    return it != modules().constEnd() && it->instance;
}
