#pragma once

// Work the first frame needs that does not need the main thread, begun early and awaited
// just before the first screen is built, so it runs beside the application object's
// construction and the launch instead of after them.
namespace StartupWarmup {

// Begins reading the system's font configuration (its files and font caches) on a thread
// of its own: the first text laid out would otherwise read it on the main thread, and it
// takes longer than anything else before the first frame. Needs no application object.
void begin();

// Begins readying the picture decoders on a thread of its own: the list of image plugins
// and the JPEG one (the pictures are PNG, which Qt decodes itself, and JPEG), which the
// first picture drawn would otherwise load on the main thread. Once the application object
// exists, which the plugins' search path comes from.
void beginWithApplication();

// Waits for what was begun; returns at once when nothing was begun or it is done. Fonts and
// pictures may be used without it, only not sooner.
void finish();

} // namespace StartupWarmup
