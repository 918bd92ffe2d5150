/*
 * Draws a text in its frame with a font, colour, alignment and line limit. A one-line label elides
 * at the right; otherwise shownLines wraps with QTextLayout, keeps the lines the limit and frame
 * height allow and ends the last with an ellipsis, and paintEvent stacks them by the vertical
 * alignment. sizeForText measures with the same wrap mode so a frame sized by it fits.
 */
#include "Label.h"

#include "Image.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <climits>
#include <limits>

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
    // A horizontal-only alignment such as AlignRight becomes AlignRight | AlignVCenter, so
    // paintEvent always has a vertical rule to place the block by.
    if (!(alignment_ & Qt::AlignVertical_Mask)) alignment_ |= Qt::AlignVCenter;
    update();
}
void Label::setNumberOfLines(int lines) {
    lines_ = lines;
    update();
}

double Label::heightForText(const QString& text, const QFont& font, double width) {
    return sizeForText(text, font, width, std::numeric_limits<double>::max()).height;
}

Size Label::sizeForText(const QString& text, const QFont& font, double width, double maxHeight) {
    // Measured exactly as paintEvent wraps (between words, inside a word only when it must),
    // so a label sized by this shows all its lines. Only whole lines fit within maxHeight;
    // an empty text still takes one line.
    const double lineHeight = QFontMetricsF(font).lineSpacing();
    // Capped at INT_MAX / 2 before the int cast so a huge maxHeight, as heightForText passes,
    // cannot overflow; e.g. maxHeight 50 with line spacing 20 allows 2 lines.
    const int maxLines = std::max(1, int(std::min(maxHeight / lineHeight, double(INT_MAX / 2))));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    double widest = 0;
    // Each line gets the full width; the loop stops before laying out a line past maxLines.
    for (QTextLine line = layout.createLine(); line.isValid() && lines < maxLines; line = layout.createLine()) {
        line.setLineWidth(width);
        widest = std::max(widest, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    // Width is rounded up but never past the given width; three lines at spacing 20.3 give a
    // height of ceil(60.9) = 61.
    return {std::min(std::ceil(widest), width), std::ceil(std::max(lines, 1) * lineHeight)};
}

QStringList Label::shownLines() const {
    if (text_.isEmpty()) return {};
    const QFontMetricsF fm(font_);
    // One line collapses newlines and runs of spaces with simplified() and elides at the right to
    // the label's width.
    if (lines_ == 1) return {fm.elidedText(text_.simplified(), Qt::ElideRight, width())};
    // Wrap as the phone does (anywhere, for Chinese), keep the lines that the line limit and
    // the frame allow, and end the last one with an ellipsis when text is left over.
    const double lineHeight = fm.lineSpacing();
    int maxLines = lines_ > 0 ? lines_ : INT_MAX;
    // The frame's height also limits the lines, at least one: a 50-point frame with 20-point
    // spacing shows at most 2 lines even when lines_ is 0.
    maxLines = std::min(maxLines, std::max(1, int(height() / lineHeight)));
    QTextLayout layout(text_, font_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList shown;
    bool truncated = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        // A line past the limit is laid out only to learn that text is left over; it is not kept.
        if (int(shown.size()) == maxLines) {
            truncated = true;
            break;
        }
        shown << text_.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    if (truncated && !shown.isEmpty())
        shown.last() = fm.elidedText(shown.last().trimmed() + QStringLiteral("…"), Qt::ElideRight, width());
    for (QString& line : shown) line = line.trimmed();
    return shown;
}

void Label::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (text_.isEmpty()) return;
    QPainter p(this);
    p.setFont(font_);
    p.setPen(color_);
    const QStringList shown = shownLines();
    if (lines_ == 1) {
        p.drawText(rect(), int(alignment_) | Qt::TextSingleLine, shown.value(0));
        return;
    }
    const double lineHeight = QFontMetricsF(font_).lineSpacing();
    const double blockHeight = lineHeight * shown.size();
    double y = 0;
    // A 100-point label with two 20-point lines starts drawing at y 30 when centred, at 60 when
    // bottom-aligned and at 0 otherwise.
    if (alignment_ & Qt::AlignVCenter) y = (height() - blockHeight) / 2;
    if (alignment_ & Qt::AlignBottom) y = height() - blockHeight;
    const int horizontal = int(alignment_ & Qt::AlignHorizontal_Mask);
    for (const QString& line : shown) {
        p.drawText(QRectF(0, y, width(), lineHeight), horizontal | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
}
