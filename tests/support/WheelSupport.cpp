#include "WheelSupport.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace WheelSupport {

void turn(QWidget* widget, QPointF at, QPoint angle, QPoint pixels, Qt::ScrollPhase phase) {
    QWidget* window = widget->window();
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    QWheelEvent e(widget->mapTo(window, at), widget->mapToGlobal(at), pixels, angle, Qt::NoButton,
                  Qt::NoModifier, phase, false);
    // Qt hands a turn on to the views around only when it came from the window system;
    // sendEvent would mark it as made by the program.
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(handle, &e);
}

} // namespace WheelSupport
