/*
 * Keeps the single current text responder in file-level state, lets callers end editing inside a
 * view or hand the keyboard to a new responder, and posts will-show and will-hide notifications
 * carrying frames built from the screen size and the keyboard height. While a handover runs, the
 * outgoing responder's destruction posts no will-hide, so the keyboard does not drop and rise
 * again between two fields.
 */
#include "Keyboard.h"

#include "NotificationCenter.h"
#include "Settings.h"

#include <QPointer>
#include <QWidget>

namespace {
// A raw pointer, so each responder must report its destruction through responderDestroyed or this
// dangles.
Keyboard::Responder* currentResponder = nullptr;
// A count rather than a flag: a resign that itself hands over keeps it raised until the outer
// handover returns.
int handingOver = 0;
} // namespace

Keyboard::Responder* Keyboard::current() {
    return currentResponder;
}

QWidget* Keyboard::firstResponder() {
    return currentResponder ? currentResponder->responderWidget() : nullptr;
}

bool Keyboard::isTextInput(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Matched by class name up the parent chain, so any widget inside a text field or text
        // view counts as text input.
        if (w->inherits("TextField") || w->inherits("TextView")) return true;
    }
    return false;
}

bool Keyboard::endEditing(QWidget* view) {
    QWidget* editing = firstResponder();
    // Nothing to end (true) when no one edits, view is null, or the editor lies outside view; only
    // an editor at or under view is asked to resign, and its answer is returned.
    if (!editing || !view || !(editing == view || view->isAncestorOf(editing))) return true;
    return currentResponder->resignFirstResponder();
}

bool Keyboard::handOver(Responder* next) {
    if (!currentResponder || currentResponder == next) return true;
    ++handingOver;
    const bool resigned = currentResponder->resignFirstResponder();
    --handingOver;
    return resigned;
}

bool Keyboard::isHandingOver() {
    return handingOver > 0;
}

void Keyboard::setCurrent(Responder* responder) {
    currentResponder = responder;
}

Rect Keyboard::shownFrame() {
    // With a screen 800 high and a keyboard 300 high, the shown frame starts at y 500; the hidden
    // one starts just below the screen's bottom.
    return {0, Device::screenHeight() - height, Device::screenWidth(), height};
}

Rect Keyboard::hiddenFrame() {
    return {0, Device::screenHeight(), Device::screenWidth(), height};
}

void Keyboard::postWillShow() {
    NotificationCenter::defaultCenter().postNotificationName(WillShowNotification,
                                                             KeyboardInfo{shownFrame(), 0.25});
}

void Keyboard::postWillHide() {
    NotificationCenter::defaultCenter().postNotificationName(WillHideNotification,
                                                             KeyboardInfo{hiddenFrame(), 0.25});
}

void Keyboard::responderDestroyed(Responder* responder) {
    if (currentResponder != responder) return;
    currentResponder = nullptr;
    if (!handingOver) postWillHide();
}
