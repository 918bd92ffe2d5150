#pragma once
#include <QString>

// Work the first frame needs that does not need the main thread, begun early and awaited
// just before the first screen is built, so it runs beside the application object's
// construction and the launch instead of after them.
namespace StartupWarmup {

// Begins reading the storyboard `storyboard` and the system's font configuration (its files
// and font caches), each on a thread of its own: the launch would otherwise read the one and
// the first text laid out the other on the main thread, and the font configuration takes
// longer than anything else before the first frame. Needs no application object.
void begin(const QString& storyboard);

// Begins readying the picture decoders on a thread of its own: the list of image plugins
// and the JPEG one (the pictures are PNG, which Qt decodes itself, and JPEG), which the
// first picture drawn would otherwise load on the main thread. Once the application object
// exists, which the plugins' search path comes from.
void beginWithApplication();

// Waits for what was begun; returns at once when nothing was begun or it is done. Fonts,
// pictures and the storyboard may be used without it, only not sooner.
void finish();

} // namespace StartupWarmup
