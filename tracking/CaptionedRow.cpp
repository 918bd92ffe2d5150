/*
 * Builds one captioned row: a 50-tall white band added to `parent`, a hairline at y 49 starting 15
 * in, and an 80-wide caption at x 15. It returns the 15-point value label placed at x 95.
 */
#include "CaptionedRow.h"

#include "Image.h"

Label* captionedRow(View* parent, double y, const QString& caption, const QColor& captionColour,
                    const char* valueName, double valueWidth) {
    auto* row = new View(Rect{0, y, 320, captionedRowHeight});
    row->setBackgroundColor(Qt::white);
    parent->addSubview(row);
    auto* line = new View(Rect{15, captionedRowHeight - 1, 305, 1}, row);
    line->setBackgroundColor(QColor(231, 232, 233));
    auto* captionLabel = new Label(Rect{15, 0, 80, captionedRowHeight}, row);
    captionLabel->setFont(Font::systemFontOfSize(15));
    captionLabel->setTextColor(captionColour);
    captionLabel->setText(caption);
    auto* value = new Label(Rect{95, 0, valueWidth, captionedRowHeight}, row);
    value->setObjectName(valueName);
    value->setFont(Font::systemFontOfSize(15));
    return value;
}
