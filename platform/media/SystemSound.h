#pragma once
#include <QString>
#include <QStringList>

// Short system sounds: a sound file played once, and the vibration (system sound 4095 on
// the phone). Both write what they were asked to do into a history that tests read; a
// machine without an audio device or a vibrator keeps quiet instead of failing. Sound files
// play through the sound module (libtorvask_sound.so), loaded with the first one.
class SystemSound {
public:
    static constexpr int kVibrate = 4095;

    // Plays a system sound by id; kVibrate vibrates.
    static void playSystemSound(int soundId);
    static void vibrate() { playSystemSound(kVibrate); }
    // Plays the sound file at `path` once. False when the file is missing or no audio
    // output exists (nothing is played then).
    static bool playFile(const QString& path);

    // Everything asked since the last clear, in order: "vibrate", "system:<id>",
    // "file:<file name>" (played) or "file-silent:<file name>" (nothing to play it on).
    static QStringList history();
    // Whether the sound module (Qt Multimedia) is loaded in this process.
    static bool moduleLoaded();
    static void clearHistory();
};
