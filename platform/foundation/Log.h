#pragma once
#include <QString>

// The console log. `info` is the application's own diagnostics; `platformError` is a
// misuse of the platform (an unknown scene, segue or interface file) and is loud:
// tests fail when one is written and not expected.
namespace Log {
void info(const QString& text);
void platformError(const QString& text);
} // namespace Log
