/*
 * Makes a plain button with the given background colour and a white normal-state title, and
 * appends it to the caller's list.
 */
#include "DravUtilityButtons.h"

#include "Button.h"

void addUtilityButtonWithColor(QList<Button*>& buttons, const QColor& color, const QString& title) {
    auto* button = new Button;
    button->setBackgroundColor(color);
    button->setTitle(title, ControlStateNormal);
    button->setTitleColor(Qt::white, ControlStateNormal);
    buttons.append(button);
}
