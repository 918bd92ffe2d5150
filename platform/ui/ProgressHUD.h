#pragma once
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// The progress indicator over all screens, also over one that comes up after it (the window
// keeps it on top). Each panel is as wide as its text, which wraps only past the panel's
// width, on as few and as even lines as it can. A status blocks touches until it ends; ending
// it with a success or error text shows that text, fading after 0.9 s, but only while the
// status is fully shown (otherwise nothing is shown). The short error notice shows for
// 1.0 s and leaves touches free. Callable from any thread: work moves to the main thread.
class ProgressHUD {
public:
    enum class Kind { None, Status, Success, Error };

    static void showWithStatus(const QString& status);
    static void showSuccessWithStatus(const QString& text);
    static void showErrorWithStatus(const QString& text);
    static void dismiss();
    static void showShortError(const QString& text);

    // What the user sees now.
    static Kind kind();
    static QString text();
    // What the panels draw of their texts: at most kMaximumLines lines, the last ending in
    // an ellipsis when the text goes on (a service's message may be of any length).
    static QString shownText();
    static QString shownNotice();
    // The same, line by line as the panels lay them out and draw them.
    static QStringList shownLines();
    static QStringList noticeLines();
    // The widgets that draw the HUD and the short notice, and their boxes in window
    // coordinates, while they are on show (null and empty otherwise): tests check that no
    // screen covers them.
    static QWidget* hudView();
    static QWidget* noticeView();
    static QRect hudBox();
    static QRect noticeBox();
    static bool blocksTouches();
    static QString shortNotice();
    // Every text shown since the last clear, in order, as "status:…", "success:…",
    // "error:…", "notice:…" (tests read it).
    static QStringList history();
    static void clearHistory();
    // Tests: drop whatever is shown.
    static void reset();

    static constexpr double kFadeAfter = 0.9;
    static constexpr double kShortNoticeDuration = 1.0;
    static constexpr int kMaximumLines = 4;
};
