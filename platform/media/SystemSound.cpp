#include "SystemSound.h"

#include "Log.h"
#include "ModuleLoader.h"
#include "SoundModule.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
QStringList& records() {
    static QStringList list;
    return list;
}

const QString kModuleFile = QStringLiteral("libtorvask_sound.so");
} // namespace

void SystemSound::playSystemSound(int soundId) {
    // Desktops have no vibrator and no system sound table: the request is noted and that is all.
    records() << (soundId == kVibrate ? QStringLiteral("vibrate") : QStringLiteral("system:%1").arg(soundId));
}

bool SystemSound::playFile(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        Log::info(QStringLiteral("sound: no file at \"%1\"").arg(path));
        return false;
    }
    // Qt Multimedia comes with the first sound, not with start-up.
    SoundModule* module = QCoreApplication::instance()
                              ? loadModule<SoundModule>(kModuleFile, QStringLiteral("sound_module"))
                              : nullptr;
    if (!module || !module->hasAudioOutput()) {
        records() << "file-silent:" + info.fileName();
        return false;
    }
    module->play(info.absoluteFilePath(), [](const QString& text) { Log::info("sound: " + text); });
    records() << "file:" + info.fileName();
    return true;
}

bool SystemSound::moduleLoaded() { return ModuleLoader::isLoaded(kModuleFile); }

QStringList SystemSound::history() { return records(); }

void SystemSound::clearHistory() { records().clear(); }
