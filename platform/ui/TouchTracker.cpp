#include "TouchTracker.h"

#include "Clock.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

namespace {
TouchTracker* installed = nullptr;
// Where a cancelled touch is said to end: far outside anything, so no control takes it
// for a tap.
const QPointF nowhere(-100000, -100000);

// The tap recognizers a touch at `widget` is offered to, innermost first: those of the widget
// and of each view around it, up to the window.
QList<QPointer<TapGestureRecognizer>> recognizersAround(QWidget* widget) {
    QList<QPointer<TapGestureRecognizer>> out;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        for (auto* r : w->findChildren<TapGestureRecognizer*>(Qt::FindDirectChildrenOnly))
            out << QPointer<TapGestureRecognizer>(r);
        if (w->isWindow()) break;
    }
    return out;
}
} // namespace

void TouchTracker::ensureInstalled() {
    if (installed || !qApp) return;
    installed = new TouchTracker;
    installed->setParent(qApp);
    qApp->installEventFilter(installed);
}

bool TouchTracker::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel) {
        if (watched->isWidgetType()) wheelTurned(static_cast<QWidget*>(watched));
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    if (cancelling_ || !watched->isWidgetType()) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return mouse->button() == Qt::LeftButton && pressed(static_cast<QWidget*>(watched), mouse);
    case QEvent::MouseMove:
        return active_ && (mouse->buttons() & Qt::LeftButton) && moved(mouse);
    default:
        return active_ && mouse->button() == Qt::LeftButton && released(watched, mouse);
    }
}

bool TouchTracker::pressed(QWidget* widget, QMouseEvent* event) {
    // Qt hands an unhandled press on to each parent in turn; it is still the same touch.
    if (active_ && event->timestamp() == pressTime_ && event->globalPosition() == pressGlobal_) return false;
    reset();
    active_ = true;
    receiver_ = widget;
    pressGlobal_ = event->globalPosition();
    pressTime_ = event->timestamp();
    // Recognizers are asked as the touch begins, innermost first.
    recognizers_ = recognizersAround(widget);
    for (auto& r : recognizers_) {
        if (r && !(r->isEnabled() && r->receivesTouch(widget))) r = nullptr;
    }
    return false;
}

void TouchTracker::wheelTurned(QWidget* widget) {
    // Qt offers one turn to each view around the one under the pointer in turn, and a run
    // has many turns: only the first turn of a run begins anything, and not while a finger
    // is down (the recognizers were asked when it touched).
    const qint64 now = Clock::nowMs();
    const bool newRun =
        !lastWheelMs_ || now - *lastWheelMs_ >= qint64(ScrollView::kWheelRestDelay * 1000);
    lastWheelMs_ = now;
    if (!newRun || active_) return;
    QPointer<QWidget> touched(widget);
    for (const auto& r : recognizersAround(widget)) {
        if (!touched) return;
        if (r && r->isEnabled()) r->receivesTouch(touched);
    }
}

bool TouchTracker::moved(QMouseEvent* event) {
    if (event->timestamp() == lastMoveTime_ && event->globalPosition() == lastMoveGlobal_ && !dragStarted_)
        return false;
    lastMoveTime_ = event->timestamp();
    lastMoveGlobal_ = event->globalPosition();
    if (dragStarted_) {
        if (dragging_) dragging_->dragTo(event->globalPosition(), event->timestamp());
        return true;
    }
    const QPointF delta = event->globalPosition() - pressGlobal_;
    if (std::hypot(delta.x(), delta.y()) <= slop) return false;
    tapFailed_ = true;
    if (dragDecided_) return false;
    dragDecided_ = true;
    ScrollView* scrollView = receiver_ ? scrollViewFor(receiver_, delta) : nullptr;
    if (!scrollView) return false;
    cancelTouch(receiver_);
    dragStarted_ = true;
    dragging_ = scrollView;
    // The content follows the finger from where it touched down.
    scrollView->beginDragging(pressGlobal_, pressTime_);
    if (dragging_) dragging_->dragTo(event->globalPosition(), event->timestamp());
    return true;
}

bool TouchTracker::released(QObject* watched, QMouseEvent* event) {
    QPointer<QObject> target(watched);
    const bool wasDrag = dragStarted_;
    QPointer<ScrollView> scrollView = dragging_;
    const bool tap = !tapFailed_;
    QPointer<QWidget> receiver = receiver_;
    const QList<QPointer<TapGestureRecognizer>> recognizers = recognizers_;
    reset();
    if (wasDrag) {
        if (scrollView) scrollView->endDragging(event->globalPosition(), event->timestamp());
        return true;
    }
    if (!tap || !receiver) return !target;
    // The innermost recognizer that took the touch wins (one that said no to it does not
    // count), unless a control between it and the finger handles taps itself; then no
    // recognizer further out may fire either.
    TapGestureRecognizer* winner = nullptr;
    for (const auto& r : recognizers) {
        if (!r) continue;
        QWidget* view = r->view();
        bool blocked = false;
        for (QWidget* w = receiver; w && w != view; w = w->parentWidget()) {
            if (handlesTapsItself(w)) {
                blocked = true;
                break;
            }
        }
        if (!blocked) winner = r;
        break;
    }
    if (!winner) return !target;
    const bool cancels = winner->cancelsTouchesInView();
    if (cancels) cancelTouch(receiver);
    winner->recognize(event->globalPosition());
    return cancels || !target;
}

ScrollView* TouchTracker::scrollViewFor(QWidget* widget, QPointF delta) const {
    QList<ScrollView*> chain;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        // A picker wheel turns under the finger itself; nothing around it scrolls.
        if (w->property("ownsDrags").toBool()) return nullptr;
        if (auto* s = qobject_cast<ScrollView*>(w)) chain << s;
        if (w->isWindow()) break;
    }
    const bool sideways = std::abs(delta.x()) > std::abs(delta.y());
    for (ScrollView* s : chain) {
        if (sideways ? s->canScrollHorizontally() : s->canScrollVertically()) return s;
    }
    for (ScrollView* s : chain) {
        if (s->canScrollHorizontally() || s->canScrollVertically()) return s;
    }
    return nullptr;
}

bool TouchTracker::handlesTapsItself(const QWidget* w) {
    static const char* const kinds[] = {"Control",         "PickerView",       "TextView",
                                        "QAbstractButton", "QLineEdit",        "QAbstractScrollArea",
                                        "QAbstractSlider", "QAbstractSpinBox", "QComboBox"};
    for (const char* kind : kinds) {
        if (w->inherits(kind)) return true;
    }
    return false;
}

void TouchTracker::cancelTouch(QWidget* receiver) {
    if (!receiver) return;
    cancelling_ = true;
    QMouseEvent cancel(QEvent::MouseButtonRelease, nowhere, nowhere, Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(receiver, &cancel);
    cancelling_ = false;
}

void TouchTracker::reset() {
    active_ = false;
    tapFailed_ = false;
    dragDecided_ = false;
    dragStarted_ = false;
    receiver_ = nullptr;
    dragging_ = nullptr;
    recognizers_.clear();
    lastMoveTime_ = 0;
    lastMoveGlobal_ = QPointF();
}

void TouchTracker::simulateDrag(QWidget* widget, QPointF from, QPointF to, double durationMs, int steps) {
    ensureInstalled();
    QWidget* hit = widget->childAt(from.toPoint());
    QPointer<QWidget> target = hit ? hit : widget;
    // Timestamps of their own, far from any real or QTest event's, moving forward.
    static quint64 clock = quint64(1) << 40;
    clock += quint64(durationMs) + 10000;
    const quint64 start = clock;
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
                    quint64 t) {
        if (!target) return;
        const QPointF local = target == widget ? at : QPointF(target->mapFrom(widget, at));
        QMouseEvent e(type, local, widget->mapToGlobal(at), button, buttons, Qt::NoModifier);
        e.setTimestamp(t);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, start);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        const QPointF at = from + (to - from) * (double(i) / steps);
        send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, start + quint64(durationMs * i / steps));
    }
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, start + quint64(durationMs));
    clock = start + quint64(durationMs) + 1;
}

void TouchTracker::simulateTap(QWidget* widget, QPointF at) {
    simulateDrag(widget, at, at, 50, 1);
}
