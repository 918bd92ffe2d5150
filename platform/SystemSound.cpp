#include "SystemSound.h"

#include "Log.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {
QStringList& records() {
    static QStringList list;
    return list;
}

// One player for the app's short sounds; a new sound cuts the one still playing, as
// system sounds do not queue.
QMediaPlayer* player() {
    static QPointer<QMediaPlayer> instance;
    if (!instance && QCoreApplication::instance()) {
        instance = new QMediaPlayer(QCoreApplication::instance());
        instance->setAudioOutput(new QAudioOutput(instance));
        QObject::connect(instance, &QMediaPlayer::errorOccurred, instance,
                         [](QMediaPlayer::Error, const QString& text) { Log::info("sound: " + text); });
    }
    return instance;
}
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
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        records() << "file-silent:" + info.fileName();
        return false;
    }
    QMediaPlayer* p = player();
    if (!p) {
        records() << "file-silent:" + info.fileName();
        return false;
    }
    p->stop();
    p->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    p->play();
    records() << "file:" + info.fileName();
    return true;
}

QStringList SystemSound::history() { return records(); }

void SystemSound::clearHistory() { records().clear(); }
