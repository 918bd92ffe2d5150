#pragma once

// Work the first frame needs that does not need the main thread, begun at the top of main
// and awaited just before the first screen is built, so it runs beside the application
// object's construction and the launch instead of after them.
namespace StartupWarmup {

// Begins reading the system's font configuration (its files and font caches) on a thread
// of its own: the first text laid out would otherwise read it on the main thread, and it
// takes longer than anything else before the first frame.
void begin();

// Waits for what begin() started; returns at once when nothing was begun or it is done.
// Fonts may be used without it, only not sooner.
void finish();

} // namespace StartupWarmup
