/*
 * Draws a row of equal-width segments inside a rounded outline and turns a finished tap into a
 * selected index. The setters only store the items, the selection or the tint and schedule a
 * repaint. paintEvent finds each segment by dividing the outline width by the item count, and
 * mouseReleaseEvent hit-tests with the same division over the widget width. A release changes the
 * selection and sends value-changed only when it ends a tracked touch inside an enabled control
 * and lands on a segment other than the selected one.
 */
#include "SegmentedControl.h"

#include "Image.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

SegmentedControl::SegmentedControl(QWidget* parent) : Control(parent) {
    resize(200, 29);
}

SegmentedControl::SegmentedControl(const QStringList& items, QWidget* parent) : SegmentedControl(parent) {
    setItems(items);
}

void SegmentedControl::setItems(const QStringList& items) {
    items_ = items;
    // Replacing the items keeps the selection only if that index still exists. For example, index
    // 3 with two new items falls back to noSegment.
    if (selected_ >= items_.size()) selected_ = noSegment;
    update();
}

void SegmentedControl::setTitleForSegmentAtIndex(const QString& title, int index) {
    if (index < 0 || index >= items_.size()) return;
    items_[index] = title;
    update();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any out-of-range index, negative ones included, becomes noSegment rather than being clamped.
    selected_ = index >= 0 && index < items_.size() ? index : noSegment;
    update();
}

void SegmentedControl::setTintColor(const QColor& color) {
    tint_ = color;
    update();
}

void SegmentedControl::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    const int n = int(items_.size());
    if (n == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel stroke on whole pixels instead of blurring it across
    // two.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(outline, 4, 4);
    // For example, a width of 200 gives a 199-wide outline, so four items make segments 49.75
    // wide.
    const double segment = outline.width() / n;
    QColor tint = tint_;
    if (!isEnabled()) tint.setAlphaF(0.4f);
    p.save();
    // Clipping to the rounded shape keeps the selected fill inside the outline's corners on the
    // first and last segments.
    p.setClipPath(shape);
    if (selected_ >= 0)
        p.fillRect(QRectF(outline.left() + selected_ * segment, outline.top(), segment, outline.height()),
                   tint);
    p.restore();
    p.setPen(QPen(tint, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    // Dividers are drawn only between segments, so n items draw n-1 lines; the outline supplies
    // the outer edges.
    for (int i = 1; i < n; ++i) {
        const double x = outline.left() + i * segment;
        p.drawLine(QPointF(x, outline.top()), QPointF(x, outline.bottom()));
    }
    const QFont font = Font::systemFontOfSize(13);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    for (int i = 0; i < n; ++i) {
        const QRectF cell(outline.left() + i * segment, outline.top(), segment, outline.height());
        p.setPen(i == selected_ ? QColor(Qt::white) : tint);
        // Six pixels of the cell are kept as padding, and longer titles end in an ellipsis.
        p.drawText(cell, Qt::AlignCenter, metrics.elidedText(items_.at(i), Qt::ElideRight, cell.width() - 6));
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent* event) {
    // Tracking state is read before the base handler runs, because that handler can end the
    // highlight. The QPointer lets the method stop if the base handler deleted the control.
    const bool wasTracking = isHighlighted();
    const QPointF at = event->position();
    QPointer<SegmentedControl> self(this);
    Control::mouseReleaseEvent(event);
    if (!self || !wasTracking || !isEnabled() || items_.isEmpty() || !rect().contains(at.toPoint())) return;
    // The segment is x divided by the per-item width, clamped so a point on the far edge still
    // maps to the last item. For example, width 200 with three items and x 150 gives 2.25, which
    // becomes index 2.
    const int index = std::clamp(int(at.x() / (double(width()) / items_.size())), 0, int(items_.size()) - 1);
    // Tapping the segment that is already selected sends nothing.
    if (index == selected_) return;
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}
