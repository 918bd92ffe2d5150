/*
 * Turns mouse presses into control events and runs the actions registered for each. While a press
 * is tracked, the highlighted flag follows the pointer.
 */
#include "Control.h"

#include <QMouseEvent>

Control::Control(QWidget* parent) : View(parent) {}

void Control::addTarget(ControlEvent event, Action action) { targets_.emplace_back(event, std::move(action)); }

void Control::removeAllTargets() { targets_.clear(); }

int Control::targetCount(ControlEvent event) const {
    int n = 0;
    // Duplicates are counted: the same event added twice counts as two.
    for (auto& t : targets_) n += t.first == event;
    return n;
}

void Control::sendActionsForControlEvents(ControlEvent event) {
    // An action may remove this control or its targets: run a copy, with the control kept alive
    // only as long as Qt keeps it.
    auto copy = targets_;
    QPointer<Control> self(this);
    for (auto& [e, action] : copy) {
        if (!self) return;
        if (e == event && action) action(this);
    }
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}
void Control::setSelected(bool selected) {
    selected_ = selected;
    update();
}
void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    update();
}

void Control::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget, so a disabled control or any other mouse
    // button starts no tracking.
    if (!enabled_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    tracking_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEvent::TouchDown);
}

void Control::mouseMoveEvent(QMouseEvent* event) {
    // Dragging out clears the highlight, and dragging back in restores it.
    if (tracking_) setHighlighted(rect().contains(event->position().toPoint()));
}

void Control::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking_) return;
    tracking_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    QPointer<Control> self(this);
    setHighlighted(false);
    // The action fires only if the release is over the control and the control is still enabled.
    if (inside && enabled_) sendActionsForControlEvents(ControlEvent::TouchUpInside);
}
