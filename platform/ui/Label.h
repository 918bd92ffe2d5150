#pragma once
#include "View.h"

#include <QFont>
#include <QStringList>

// A text in a frame: font, colour, alignment and a line count (0 = as many lines as fit,
// wrapping at word or character boundaries as Chinese text needs).
class Label : public View {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const Rect& frame, QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor textColor() const { return color_; }
    void setTextColor(const QColor& color);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines);
    // The lines as they are drawn: wrapped within the frame, as many as fit and the line
    // count allow, the last ending in an ellipsis when text is left over.
    QStringList shownLines() const;

    // The height that `text` needs in `font` within `width` points, wrapping as a label does.
    static double heightForText(const QString& text, const QFont& font, double width);
    // The size `text` takes in `font` within `width` points and at most `maxHeight` points
    // (whole lines only), wrapping as a label does.
    static Size sizeForText(const QString& text, const QFont& font, double width, double maxHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_ = Qt::black;
    QFont font_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    int lines_ = 1;
};
