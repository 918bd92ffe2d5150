#pragma once
#include <QString>

// Work the first frame needs that does not need the main thread, begun at the top of main
// and awaited just before the first screen is built, so it runs beside the application
// object's construction and the launch instead of before or within them.
namespace StartupWarmup {

// Begins, on threads of their own: reading the storyboard `storyboard` (which the launch
// would otherwise read on the main thread) and then running SQLite once on a database in
// memory, so the stores the launch opens find its code already loaded; and reading the
// system's font configuration (its files and font caches), which the first text laid out
// would otherwise read on the main thread, and which takes longer than anything else
// before the first frame. Needs no application object.
void begin(const QString& storyboard);

// Waits for what begin() started; returns at once when nothing was begun or it is done.
// Fonts, the storyboard and SQLite may be used without it, only not sooner.
void finish();

} // namespace StartupWarmup
