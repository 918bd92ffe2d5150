/*
 * Records where a tap landed, in global coordinates, and runs the action with it. The touch side
 * asks receivesTouch before a touch and calls recognize once the tap fires.
 */
#include "TapGestureRecognizer.h"

#include "TouchTracker.h"

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, Action action)
    : QObject(view), action_(std::move(action)) {
    TouchTracker::ensureInstalled();
}

Point TapGestureRecognizer::locationInView(QWidget* view) const {
    // With no view given, the stored global point is returned as it is.
    if (!view) return {location_.x(), location_.y()};
    const QPointF local = view->mapFromGlobal(location_);
    return {local.x(), local.y()};
}

bool TapGestureRecognizer::receivesTouch(QWidget* touched) {
    return !delegate_ || delegate_->gestureRecognizerShouldReceiveTouch(this, touched);
}

void TapGestureRecognizer::recognize(QPointF globalPos) {
    location_ = globalPos;
    if (action_) action_(this);
}
