/*
 * Keeps, in file-level state, the one text input that edits now, and posts the keyboard's
 * will-show and will-hide notifications as inputs start and stop editing. An input's startEditing
 * first asks the current responder to resign through handOver, which raises a counter while it
 * waits; stopEditing and responderDestroyed read that counter so a resign that is only a hand-over
 * posts no will-hide. Both notifications carry a frame computed from the screen size and a
 * 0.25-second move.
 */
#include "Keyboard.h"

#include "NotificationCenter.h"
#include "Settings.h"

#include <QPointer>
#include <QWidget>

namespace {
Keyboard::Responder* currentResponder = nullptr;
// A counter rather than a flag, so a resign that itself hands over again does not clear it too
// early.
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
        if (w->inherits("TextField") || w->inherits("TextView")) return true;
    }
    return false;
}

bool Keyboard::endEditing(QWidget* view) {
    QWidget* editing = firstResponder();
    // When nothing edits, or the editor lies outside `view`, there is nothing to end and that
    // counts as success.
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
    // With a screen 568 points high the shown frame starts at y 352 (568 - 216); the hidden frame
    // sits just below the screen at y 568.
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
    // During a hand-over the next input is about to show the keyboard, so no will-hide is posted.
    if (!handingOver) postWillHide();
}

bool Keyboard::Responder::startEditing(QWidget* editor, const std::function<bool()>& shouldBegin,
                                       const std::function<void()>& didBegin) {
    if (Keyboard::current() == this) return true;
    QPointer<QWidget> alive(responderWidget());
    if (shouldBegin && !shouldBegin()) return false;
    // alive is checked again after handOver because resigning the old input runs its delegate,
    // which may destroy this one.
    if (!alive || !Keyboard::handOver(this) || !alive) return false;
    // Someone else may have taken the keyboard while the last one let go of it.
    if (Keyboard::current()) return false;
    // Set before focus moves and didBegin runs, so anything they trigger already finds this input
    // current.
    Keyboard::setCurrent(this);
    editor->setFocus(Qt::OtherFocusReason);
    if (didBegin) didBegin();
    // didBegin may end editing or destroy the input; will-show is posted only while it is still
    // alive and current.
    if (alive && Keyboard::current() == this) Keyboard::postWillShow();
    return alive && Keyboard::current() == this;
}

bool Keyboard::Responder::stopEditing(QWidget* editor, const std::function<bool()>& shouldEnd,
                                     const std::function<void()>& didEnd) {
    if (Keyboard::current() != this) return true;
    QPointer<QWidget> alive(responderWidget());
    if (shouldEnd && !shouldEnd()) return false;
    if (!alive) return true;
    // Cleared before didEnd runs, so code it triggers sees no first responder and may start
    // editing elsewhere.
    Keyboard::setCurrent(nullptr);
    if (editor->hasFocus()) editor->clearFocus();
    if (didEnd) didEnd();
    // The keyboard goes only when no text input took it over meanwhile.
    if (!Keyboard::isHandingOver() && !Keyboard::current()) Keyboard::postWillHide();
    return true;
}

bool Keyboard::acceptsFocusHandOver() {
    Responder* r = current();
    QWidget* w = r ? r->responderWidget() : nullptr;
    return w && w->isVisible();
}
