#pragma once
#include <QPixmap>
#include <QString>

// Images by file name from the app's resources. A name that is not there gives a null
// image and is logged once, so a missing picture shows as a gap, never as a crash.
class Image {
public:
    static QPixmap named(const QString& name);
    static bool exists(const QString& name);
};

// The system font in the phone's sizes (points); a font with Chinese glyphs.
class Font {
public:
    static QFont systemFontOfSize(double size);
    static QFont boldSystemFontOfSize(double size);
    static QString family();
};
