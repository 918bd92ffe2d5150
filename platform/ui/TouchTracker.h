#pragma once
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

class ScrollView;
class TapGestureRecognizer;

// Follows each touch (a left-button press, its moves and its release) through the whole
// application, as the phone's touch system does, on top of Qt's own mouse delivery:
// - a press that moves further than a finger's slop inside a scroll view becomes a drag
//   of the innermost scroll view that can move that way; the widget pressed is then told
//   the touch ended outside it, so a button under the finger does not fire;
// - a press and release without such a move is a tap: the innermost tap recognizer that
//   took the touch fires, unless a control between it and the finger handles taps itself.
// The first turn of a run of wheel turns begins like a touch for the tap recognizers under
// the pointer: they are asked whether they take it (a screen closes its open swipe row as
// any touch begins), and nothing is tapped.
class TouchTracker : public QObject {
    Q_OBJECT
public:
    static void ensureInstalled();

    // Drives one whole touch through the same path as the mouse, for tests and tools:
    // press at `from` on the widget under it, moves in `steps` steps over `durationMs`,
    // release at `to`. Points are in `widget`'s coordinates.
    static void simulateDrag(QWidget* widget, QPointF from, QPointF to, double durationMs = 200,
                             int steps = 10);
    static void simulateTap(QWidget* widget, QPointF at);

    // How far a finger may move before a touch stops being a tap.
    static constexpr double slop = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TouchTracker() = default;
    bool pressed(QWidget* widget, QMouseEvent* event);
    bool moved(QMouseEvent* event);
    bool released(QObject* watched, QMouseEvent* event);
    void wheelTurned(QWidget* widget);
    ScrollView* scrollViewFor(QWidget* widget, QPointF delta) const;
    static bool handlesTapsItself(const QWidget* widget);
    void cancelTouch(QWidget* receiver);
    void reset();

    bool active_ = false;
    bool cancelling_ = false;
    bool tapFailed_ = false;
    bool dragDecided_ = false;
    bool dragStarted_ = false;
    QPointer<QWidget> receiver_;
    QPointer<ScrollView> dragging_;
    QList<QPointer<TapGestureRecognizer>> recognizers_;
    QPointF pressGlobal_;
    quint64 pressTime_ = 0;
    QPointF lastMoveGlobal_;
    quint64 lastMoveTime_ = 0;
    // When the wheel last turned (platform clock), while it may still be the same run.
    std::optional<qint64> lastWheelMs_;
};
