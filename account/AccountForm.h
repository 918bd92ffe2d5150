#pragma once
#include "Button.h"
#include "Label.h"
#include "TextField.h"

#include <QString>

// The look shared by the account screens' forms: white rounded input rows on the grey
// page, and the firm's teal for buttons.
class AccountForm {
public:
    static QColor pageColor();
    static QColor accentColor();
    // The phone's light grey (two thirds white), for highlighted titles.
    static QColor lightGray();

    // A white input row of the standard height, 44 points.
    static TextField* field(View* parent, const Rect& frame, const QString& placeholder, bool secure = false);
    // A wide teal action button with a white title.
    static Button* actionButton(View* parent, const Rect& frame, const QString& title);
    // A plain link in the accent colour, no background.
    static Button* linkButton(View* parent, const Rect& frame, const QString& title);
    // The verification-code pair: a teal label showing the idle text or the seconds left,
    // and an invisible button lying over it that takes the taps.
    static Label* codeLabel(View* parent, const Rect& frame);
    static Button* codeButton(View* parent, const Rect& frame);
};
