#pragma once
#include <QString>
#include <QStringList>

// The progress indicator over all screens. A status blocks touches until it ends; ending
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
