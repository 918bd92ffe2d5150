#pragma once
#include "Geometry.h"

#include <QObject>
#include <QPointF>
#include <QWidget>
#include <functional>

class TapGestureRecognizer;

class TapGestureRecognizerDelegate {
public:
    virtual ~TapGestureRecognizerDelegate() = default;
    // Asked as each touch begins on the recognizer's view or any view inside it; a
    // recognizer that says no sits this touch out, and the touch goes on as if it were not there.
    virtual bool gestureRecognizerShouldReceiveTouch(TapGestureRecognizer*, QWidget* /*touchedView*/) {
        return true;
    }
};

// A single-tap recognizer attached to a view for as long as the view lives. It fires on a
// tap (press and release without moving) on its view or inside it, when it is the
// innermost recognizer that took the touch and no control under the finger handles the
// tap itself. Controls still get their touches; with cancelsTouchesInView on, the views
// under the finger are told the touch was cancelled when the recognizer fires.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(TapGestureRecognizer*)>;
    // Attaches to `view`, which owns the recognizer from then on. The action may be empty.
    explicit TapGestureRecognizer(QWidget* view, Action action = {});

    QWidget* view() const { return qobject_cast<QWidget*>(parent()); }
    void setAction(Action action) { action_ = std::move(action); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool cancelsTouchesInView() const { return cancels_; }
    void setCancelsTouchesInView(bool cancels) { cancels_ = cancels; }
    TapGestureRecognizerDelegate* delegate() const { return delegate_; }
    void setDelegate(TapGestureRecognizerDelegate* delegate) { delegate_ = delegate; }

    // Where the last tap happened, in `view`'s coordinates.
    Point locationInView(QWidget* view) const;

    // The touch system's side (see TouchTracker).
    bool receivesTouch(QWidget* touched);
    void recognize(QPointF globalPos);

private:
    Action action_;
    TapGestureRecognizerDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    bool cancels_ = false;
    QPointF location_;
};

// A new tap recognizer on `view`, the phone's addGestureRecognizer in one call.
inline TapGestureRecognizer* addTapGestureRecognizer(QWidget* view,
                                                     TapGestureRecognizer::Action action = {}) {
    return new TapGestureRecognizer(view, std::move(action));
}
