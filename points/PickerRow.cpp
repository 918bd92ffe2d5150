/*
 * Builds one tappable row of the region screens in code and gives back its full-width button. The
 * caller reads the chosen value through the label handed back in `valueLabel`, and reacts to taps
 * through the button.
 */
#include "PickerRow.h"

#include "Button.h"
#include "Image.h"
#include "Label.h"
#include "View.h"

namespace {
const QColor lineColor(218, 219, 228);
const QColor captionColor(102, 102, 102);
} // namespace

Button* regionPickerRow(View* parent, double y, const QString& caption, Label** valueLabel,
                        const QString& name) {
    // The row is 320 by 44 at the caller's `y`. Every child below is placed in the row's own
    // coordinates.
    auto* row = new View(Rect{0, y, 320, 44}, parent);
    row->setBackgroundColor(Qt::white);
    auto* top = new View(Rect{0, 0, 320, 1}, row);
    top->setBackgroundColor(lineColor);
    // The bottom line sits at 43, so both 1-point lines fall inside the 44-point row.
    auto* bottom = new View(Rect{0, 43, 320, 1}, row);
    bottom->setBackgroundColor(lineColor);
    auto* captionLabel = new Label(Rect{15, 0, 60, 44}, row);
    captionLabel->setFont(Font::systemFontOfSize(15));
    captionLabel->setTextColor(captionColor);
    captionLabel->setText(caption);
    auto* value = new Label(Rect{80, 0, 210, 44}, row);
    value->setObjectName(name);
    value->setFont(Font::systemFontOfSize(14));
    value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    *valueLabel = value;
    auto* arrow = new Label(Rect{296, 0, 14, 44}, row);
    arrow->setTextColor(QColor(199, 199, 204));
    arrow->setFont(Font::systemFontOfSize(15));
    arrow->setText(QStringLiteral(">"));
    // Created last, so it stacks above the labels and takes taps anywhere on the row.
    auto* button = new Button(Rect{0, 0, 320, 44}, row);
    button->setObjectName(name + QStringLiteral("Btn"));
    return button;
}
