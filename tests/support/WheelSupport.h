#pragma once
#include <QPoint>
#include <QPointF>

class QWidget;

// Turns of a mouse wheel and strokes of a trackpad as the window system hands them to the
// app: to the widget under the pointer first and, while none takes the turn, to each view
// around it in turn (a turn sent straight to a widget goes nowhere else).
namespace WheelSupport {

// One turn at `at` (in `widget`'s coordinates), through `widget`'s window. `angle` is the
// wheel's (120 a notch; negative y turns the content up, as the wheel turned down), `pixels`
// a trackpad's.
void turn(QWidget* widget, QPointF at, QPoint angle, QPoint pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase);
// A plain wheel turned down by `notches` (up when negative).
inline void wheelDown(QWidget* widget, QPointF at, int notches = 1) {
    turn(widget, at, QPoint(0, -120 * notches));
}
// A trackpad stroke that moves the content by `pixels` (negative x: to the left).
inline void stroke(QWidget* widget, QPointF at, QPoint pixels, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    turn(widget, at, pixels * 3, pixels, phase);
}

} // namespace WheelSupport
