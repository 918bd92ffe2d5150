/*
 * Paints a fixed 51 by 31 on/off control and flips its state when a tracked touch ends inside it
 * while enabled. setOn only stores the state and repaints, so only a tap sends value-changed.
 */
#include "Switch.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

Switch::Switch(QWidget* parent) : Control(parent) {
    resize(51, 31);
}

// The phone keeps a switch at its own size whatever frame it is given; only the origin counts.
Switch::Switch(const Rect& frame, QWidget* parent) : Switch(parent) {
    setFrame({frame.x, frame.y, 51, 31});
}

// The animated flag is ignored, and the change shows at the next paint.
void Switch::setOn(bool on, bool) {
    on_ = on;
    update();
}

void Switch::setOnTintColor(const QColor& color) {
    onTint_ = color;
    update();
}

void Switch::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track uses fixed geometry rather than the widget size, matching the 51 by 31 the
    // constructors set.
    const QRectF track = QRectF(0, 0, 51, 31).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = track.height() / 2;
    if (!isEnabled()) p.setOpacity(0.5);
    if (on_) {
        p.setPen(Qt::NoPen);
        p.setBrush(onTint_);
    } else {
        p.setPen(QPen(QColor(229, 229, 234), 1.5));
        p.setBrush(Qt::white);
    }
    p.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 3;
    // The knob is the track height minus 3 and sits 1.5 in from the end that the state selects.
    const double x = on_ ? track.right() - knob - 1.5 : track.left() + 1.5;
    p.setPen(QPen(QColor(0, 0, 0, 40), 0.8));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 1.5, knob, knob));
}

void Switch::mouseReleaseEvent(QMouseEvent* event) {
    // Tracking and position are read before the base handler ends tracking. The QPointer stops the
    // method if that handler deleted the switch.
    const bool wasTracking = isHighlighted();
    const bool inside = rect().contains(event->position().toPoint());
    QPointer<Switch> self(this);
    Control::mouseReleaseEvent(event);
    if (!self || !wasTracking || !inside || !isEnabled()) return;
    setOn(!on_);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}
