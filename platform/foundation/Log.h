#pragma once
#include <QString>

// The console log. `info` is the application's own diagnostics; `platformError` is a
// misuse of the platform (an unknown scene, segue or interface file) and is loud:
// tests fail when one is written and not expected.
//
// Log lines carry texts from the network (a peer's status phrase, a service's message), so
// every line goes out through `printable`: whatever a peer sends, it stays one whole line
// and cannot drive the terminal it is read on.
namespace Log {
void info(const QString& text);
void platformError(const QString& text);
// `text` with every control character (C0, DEL, C1) written as "\xHH".
QString printable(const QString& text);
} // namespace Log
