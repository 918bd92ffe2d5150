/*
 * Draws a string itself in its font, colour, alignment and line limit; each setter stores its
 * value and schedules a repaint. One line means a single elided line, any other count wraps at any
 * character, and a count above one also clips to that many lines. heightForText measures with the
 * same wrapping, so sizes computed from it match what is drawn.
 */
#include "Label.h"

#include "Image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

// 17 is a pixel size, as Font::systemFontOfSize sets it.
Label::Label(QWidget* parent) : View(parent), font_(Font::systemFontOfSize(17)) {}

Label::Label(const Rect& frame, QWidget* parent) : Label(parent) { setFrame(frame); }

void Label::setText(const QString& text) {
    text_ = text;
    update();
}
void Label::setTextColor(const QColor& color) {
    color_ = color;
    update();
}
void Label::setFont(const QFont& font) {
    font_ = font;
    update();
}
void Label::setTextAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    // An alignment with no vertical part is centred vertically, so AlignLeft becomes AlignLeft |
    // AlignVCenter.
    if (!(alignment_ & Qt::AlignVertical_Mask)) alignment_ |= Qt::AlignVCenter;
    update();
}
void Label::setNumberOfLines(int lines) {
    lines_ = lines;
    update();
}

double Label::heightForText(const QString& text, const QFont& font, double width) {
    QFontMetricsF fm(font);
    // The 1e6-high box leaves the height unbounded; the result is rounded up to whole pixels.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, text);
    return std::ceil(r.height());
}

void Label::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    QFontMetricsF fm(font_);
    QString shown = text_;
    int flags = int(alignment_);
    if (lines_ == 1) {
        // simplified() turns line breaks and runs of spaces into single spaces before the text is
        // cut with an ellipsis to the width.
        shown = fm.elidedText(text_.simplified(), Qt::ElideRight, width());
        flags |= Qt::TextSingleLine;
    } else {
        flags |= Qt::TextWrapAnywhere;
        if (lines_ > 1) {
            // Example: line spacing 20, two lines, a centred view 100 high: maxHeight 40, top 30,
            // so only 30 to 70 shows; a view no taller than 40 keeps its whole rect as the clip.
            const double maxHeight = fm.lineSpacing() * lines_;
            QRectF area = rect();
            if (area.height() > maxHeight) {
                const double top = (flags & Qt::AlignVCenter) ? (area.height() - maxHeight) / 2 : 0;
                area = QRectF(0, top, area.width(), maxHeight);
            }
            p.setClipRect(area);
        }
    }
    p.drawText(rect(), flags, shown);
}
