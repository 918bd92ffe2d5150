// Sound files played through Qt Multimedia, as a module loaded with the first sound.
#include "SoundModule.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QPointer>
#include <QUrl>

class SoundPlugin : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskSoundModule_iid)
    Q_INTERFACES(SoundModule)
public:
    bool hasAudioOutput() override { return !QMediaDevices::defaultAudioOutput().isNull(); }

    void play(const QString& path, std::function<void(const QString&)> log) override {
        // One player for the app's short sounds; a new sound cuts the one still playing, as
        // system sounds do not queue.
        if (!player_) {
            if (!QCoreApplication::instance()) return;
            player_ = new QMediaPlayer(QCoreApplication::instance());
            player_->setAudioOutput(new QAudioOutput(player_));
        }
        log_ = std::move(log);
        if (!connected_) {
            connected_ = true;
            connect(player_, &QMediaPlayer::errorOccurred, player_, [this](QMediaPlayer::Error, const QString& text) {
                if (log_) log_(text);
            });
        }
        player_->stop();
        player_->setSource(QUrl::fromLocalFile(path));
        player_->play();
    }

private:
    QPointer<QMediaPlayer> player_;
    bool connected_ = false;
    std::function<void(const QString&)> log_;
};

#include "SoundPlugin.moc"
