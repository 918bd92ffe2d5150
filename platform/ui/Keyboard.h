#pragma once
#include "Geometry.h"

#include <QString>
#include <functional>

class QWidget;

// What the keyboard notifications carry as their object (a std::any holding this):
// the keyboard's frame in screen points once it has moved, and how long the move takes.
struct KeyboardInfo {
    Rect frameEnd;
    double animationDuration = 0.25;
};

// The on-screen keyboard that this machine does not have. Text fields and text views
// tell it when they become or stop being the first responder; it keeps which one is,
// and posts the phone's will-show and will-hide notifications on the default centre
// as a real keyboard would, with a phone-sized keyboard at the bottom of the screen.
class Keyboard {
public:
    static inline const QString WillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
    static inline const QString WillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
    static constexpr double height = 216;

    // The text input that edits now, if any.
    class Responder {
    public:
        virtual ~Responder() = default;
        virtual bool resignFirstResponder() = 0;
        virtual QWidget* responderWidget() = 0;

    protected:
        // The steps every text input takes to become and to stop being the first responder,
        // with its own delegate's questions and news. The input may be destroyed by its
        // delegate on the way; nothing of it is touched after that.
        bool startEditing(QWidget* editor, const std::function<bool()>& shouldBegin,
                          const std::function<void()>& didBegin);
        bool stopEditing(QWidget* editor, const std::function<bool()>& shouldEnd, const std::function<void()>& didEnd);
    };

    static Responder* current();
    static QWidget* firstResponder();
    // Whether `widget` is, or lies inside, a text input that takes part in the keyboard.
    static bool isTextInput(const QWidget* widget);
    // Ends editing in the text input that edits now when it is `view` or lies inside it, as
    // the phone's endEditing does; false when that input refused to stop.
    static bool endEditing(QWidget* view);

    // For text inputs only.
    // Asks the current responder to give way to `next`; false when it refused.
    static bool handOver(Responder* next);
    // Whether focus arriving at an input by Qt's own move may begin editing there: only while
    // the input editing now is still on show (the user moving on with the Tab key).
    static bool acceptsFocusHandOver();
    static bool isHandingOver();
    static void setCurrent(Responder* responder);
    static void postWillShow();
    static void postWillHide();
    // A responder that goes away while editing takes the keyboard with it.
    static void responderDestroyed(Responder* responder);

    static Rect shownFrame();
    static Rect hiddenFrame();
};
