#pragma once
#include <QString>
#include <QStringList>

class QObject;

// Pieces of the platform that the first screen does not need (sound, camera and bar-code
// decoding, the keychain) live in modules of their own: Qt plugins beside the executable,
// loaded on first use, so start-up maps none of their libraries. The web view's engine is
// one too (see WebView). Each module shares only its interface header with the platform.
namespace ModuleLoader {

// The module file `fileName` ("libtorvask_sound.so"), loaded once for the life of the
// process; its root object, or nullptr (and a platform error, once) when it cannot be
// loaded. Looked for where the setting `settingKey` says (there only, when it is set), else
// beside the executable, then in the build folder. Safe from any thread.
QObject* load(const QString& fileName, const QString& settingKey);
// Whether `fileName` has been loaded in this process.
bool isLoaded(const QString& fileName);
QStringList candidates(const QString& fileName, const QString& settingKey);

} // namespace ModuleLoader

// Loads the module of interface `T` from `fileName`; nullptr when it cannot be loaded.
template <class T> T* loadModule(const QString& fileName, const QString& settingKey) {
    return qobject_cast<T*>(ModuleLoader::load(fileName, settingKey));
}
