#pragma once
#include "Label.h"

#include <QString>

// The rows of the freight screens: a white band across the page with a caption on the left,
// a value beside it and a hairline at its foot.
constexpr double captionedRowHeight = 50;

// Adds a row at `y` to `parent` and returns its value label (named `valueName`, `valueWidth`
// wide); the label's parent is the row, so callers can add more to it.
Label* captionedRow(View* parent, double y, const QString& caption, const QColor& captionColour,
                    const char* valueName, double valueWidth);
