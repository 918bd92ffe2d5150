#pragma once
#include "AppDelegate.h"
#include "ProgressHUD.h"
#include "RootTabBarViewController.h"
#include "TestEnv.h"
#include "Window.h"

#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

class TextField;

// Launches the real application offscreen in a fresh home folder, on a manual clock, and
// lets a test act as the user: tap where a finger would (so whatever covers a control, a
// HUD or a dimmed backdrop, gets the touch), type, read the HUD and alerts, move time on.
class AppHarness {
public:
    struct Options {
        double screenHeight = 568; // 480 for the 3.5-inch layout
        QString systemVersion = "8.0";
        QVariantMap launchOptions;
        bool launch = true; // false: set up the environment only
        // The first-start guide covers the whole app on a first launch; most tests start
        // as a returning user who dismissed it ("firstLogin" YES).
        bool firstStart = false;
    };
    AppHarness();
    explicit AppHarness(const Options& options);
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    void launch(const QVariantMap& launchOptions = {});
    AppDelegate* app() const { return delegate_.get(); }
    Window* window() const { return Window::shared(); }
    RootTabBarViewController* tabs() const;
    // The screen the user sees (the leaf of the topmost presentation).
    ViewController* visibleScreen() const;
    template <class T> T* visible() const { return dynamic_cast<T*>(visibleScreen()); }

    // Touches as a finger makes them, at a point of the window or the middle of a widget.
    void tapAt(const QPointF& windowPoint);
    void tap(QWidget* widget);
    // Whether a finger at the widget's middle would reach that widget (or a child of it).
    bool reachable(QWidget* widget) const;
    // Begins editing the field and types the text key by key.
    void type(TextField* field, const QString& text);

    // Lets queued work (main-queue blocks, deferred deletes) run.
    void settle();
    bool waitFor(const std::function<bool()>& done, int timeoutMs = TestEnv::generousWaitMs);
    void advance(double seconds);

    QString hudText() const { return ProgressHUD::text(); }
    ProgressHUD::Kind hudKind() const { return ProgressHUD::kind(); }
    QStringList hudHistory() const { return ProgressHUD::history(); }
    // The widget the user sees at a point of the window: the topmost one shown there, whether
    // or not it takes touches (the HUD's panels only where their boxes are).
    QWidget* drawnAt(const QPoint& windowPoint) const;
    // Whether the HUD's box (the short notice's) is on show and nothing covers its middle.
    bool hudSeen() const;
    bool noticeSeen() const;

    // Saves what the window shows, for a look with an image viewer.
    bool screenshot(const QString& path);

private:
    std::shared_ptr<AppDelegate> delegate_;
    Options options_;
};
