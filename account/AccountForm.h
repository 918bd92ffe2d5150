#pragma once
#include "Button.h"
#include "Label.h"
#include "TextField.h"

#include <QString>

// The look shared by the account screens' forms: white rounded input rows on the grey
// page, and the firm's teal for buttons. Each view is added to `parent` under `name`.
class AccountForm {
public:
    static QColor pageColor();
    static QColor accentColor();
    // The phone's light grey (two thirds white), for highlighted titles.
    static QColor lightGray();

    // A white input row of the standard height, 44 points.
    static TextField* field(View* parent, const char* name, const Rect& frame, const QString& placeholder,
                            bool secure = false);
    // A wide teal action button with a white title.
    static Button* actionButton(View* parent, const char* name, const Rect& frame, const QString& title,
                                Control::Action action);
    // A plain link in the accent colour, no background.
    static Button* linkButton(View* parent, const char* name, const Rect& frame, const QString& title,
                              Control::Action action);

    // The phone number with the verification-code pair beside it: a teal label showing the
    // idle text or the seconds left, and an invisible button lying over it that takes the taps.
    struct CodeRow {
        TextField* phone;
        Label* label;
        Button* button;
    };
    static CodeRow codeRow(View* parent, double y, const char* phoneName, const char* buttonName,
                           Control::Action action);
};
