#pragma once
#include <QColor>

// The firm's teal, for action buttons, badges and switches on every screen.
inline QColor themeColor() { return QColor(11, 110, 138); }
