#pragma once
#include <QColor>
#include <QList>
#include <QString>

class Button;

// The strip buttons of a swipeable cell are made by appending to a list: each call adds a
// plain button with that background colour and that title in white. The list (and then
// the cell it is handed to) owns the buttons.
void addUtilityButtonWithColor(QList<Button*>& buttons, const QColor& color, const QString& title);
