#pragma once
#include <QString>
#include <QtPlugin>
#include <functional>

// What the sound module (libtorvask_sound.so, Qt Multimedia) offers the system sounds.
// Only this header is shared between the two.
class SoundModule {
public:
    virtual ~SoundModule() = default;
    virtual bool hasAudioOutput() = 0;
    // Plays the file at `path` once, cutting a sound still playing; the player's errors go
    // to `log`. Call on the main thread.
    virtual void play(const QString& path, std::function<void(const QString&)> log) = 0;
};

#define TorvaskSoundModule_iid "com.torvask.SoundModule/1"
Q_DECLARE_INTERFACE(SoundModule, TorvaskSoundModule_iid)
