#pragma once
#include <QPixmap>
#include <QString>
#include <QStringList>

// Images by file name from the app's resources. A name that is not there gives a null
// image and is logged once, so a missing picture shows as a gap, never as a crash.
class Image {
public:
    static QPixmap named(const QString& name);
    static bool exists(const QString& name);
    // Starts decoding these pictures on worker threads, so the pictures a screen shows decode
    // side by side rather than one after another as it first draws; named() then takes the
    // result. Names decoded or being decoded already are skipped. Main thread only.
    static void prefetch(const QStringList& names);
};

// The system font in the phone's sizes (points); a font with Chinese glyphs.
class Font {
public:
    static QFont systemFontOfSize(double size);
    static QFont boldSystemFontOfSize(double size);
    static QString family();
};
