/*
 * Drives the real app from a test as a user would. The constructor gives each harness its own home
 * folder, screen settings, freshly reloaded defaults, a fixed manual clock and a reset HUD, then
 * launches with a new AppDelegate unless told not to. Taps are real mouse clicks on whichever
 * widget lies under the point, while drawnAt walks children in stacking order and skips HUD panels
 * outside their boxes, to find what is visible there. Each action ends with settle, so queued work
 * runs before the test checks anything. The destructor may save a screenshot, then dismisses
 * alerts, resets the HUD and the application, drops the delegate and settles.
 */
#include "AppHarness.h"

#include "AlertView.h"
#include "Application.h"
#include "Clock.h"
#include "Settings.h"
#include "TestEnv.h"
#include "TextField.h"

#include <QLineEdit>
#include "UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <QTimeZone>

namespace {
// Counts the harnesses made in this process and is never lowered, so each one gets its own home
// folder and screenshot suffix.
int harnessCount = 0;
}

AppHarness::AppHarness() : AppHarness(Options{}) {}

AppHarness::AppHarness(const Options& options) : options_(options) {
    // A fresh home for every harness: defaults, history and device token start empty.
    const QString home = TestEnv::homeDirectory() + QStringLiteral("/app-%1").arg(++harnessCount);
    QDir().mkpath(home);
    Settings::set("home", home);
    Settings::set("screen_height", QString::number(options.screenHeight));
    Settings::set("system_version", options.systemVersion);
    // Reloaded only after the settings above are in place.
    UserDefaults::reload();
    // Set before any launch, so a returning user's start skips the guide.
    if (!options.firstStart) UserDefaults::standard().setBool(true, "firstLogin");
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone("Asia/Shanghai")));
    ProgressHUD::reset();
    if (options.launch) launch(options.launchOptions);
}

AppHarness::~AppHarness() {
    // TORVASK_SCREENSHOT_DIR=/some/folder keeps what each test left on screen, for a look.
    const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!shots.isEmpty() && delegate_) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        QString name = info ? QString("%1.%2").arg(info->test_suite_name(), info->name()) : "harness";
        // Keeps the name a single file name.
        name.replace('/', '-'); // parameterised tests name themselves "Prefix/Suite.Test/0"
        QDir().mkpath(shots);
        // The suffix is the count at the moment of destruction.
        screenshot(QStringLiteral("%1/%2-%3.png").arg(shots, name).arg(harnessCount));
    }
    AlertView::dismissAll();
    ProgressHUD::reset();
    Application::reset();
    // The delegate is dropped after the application is reset, and the settle that follows runs the
    // deferred deletes this causes.
    delegate_.reset();
    settle();
}

void AppHarness::launch(const QVariantMap& launchOptions) {
    delegate_ = std::make_shared<AppDelegate>();
    Application::shared()->launch(delegate_, launchOptions);
    settle();
}

RootTabBarViewController* AppHarness::tabs() const { return delegate_ ? delegate_->tabBarVC.get() : nullptr; }

ViewController* AppHarness::visibleScreen() const { return Window::shared()->visibleViewController(); }

void AppHarness::tapAt(const QPointF& windowPoint) {
    Window* w = Window::shared();
    const QPoint p = windowPoint.toPoint();
    QWidget* target = w->childAt(p);
    // A point with no child widget goes to the window itself.
    if (!target) target = w;
    // QTest takes coordinates local to the widget it clicks.
    const QPoint local = target->mapFrom(w, p);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, local);
    settle();
}

void AppHarness::tap(QWidget* widget) {
    if (!widget) return;
    const QPoint centre = widget->mapTo(Window::shared(), widget->rect().center());
    tapAt(centre);
}

bool AppHarness::reachable(QWidget* widget) const {
    if (!widget || !widget->isVisible()) return false;
    Window* w = Window::shared();
    QWidget* hit = w->childAt(widget->mapTo(w, widget->rect().center()));
    // A widget covered by another one at its middle gives false, even when it is visible.
    return hit && (hit == widget || widget->isAncestorOf(hit));
}

namespace {
// The HUD's panels cover the window but draw only their boxes: elsewhere they show what is
// under them. The window's overlay layer draws nothing of its own.
bool drawsAt(QWidget* widget, const QPoint& windowPoint) {
    // The overlay layer counts only while something is placed on it.
    if (widget == Window::shared()->overlayLayer()) return !widget->children().isEmpty();
    if (widget == ProgressHUD::hudView()) return ProgressHUD::hudBox().contains(windowPoint);
    if (widget == ProgressHUD::noticeView()) return ProgressHUD::noticeBox().contains(windowPoint);
    return true;
}

QWidget* topmostAt(QWidget* widget, const QPoint& point, const QPoint& windowPoint) {
    const QObjectList& children = widget->children(); // in stacking order, the topmost last
    // Walked in reverse, so the topmost child is tried first.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isWindow() || child->isHidden() || !child->geometry().contains(point)) continue;
        if (!drawsAt(child, windowPoint)) continue;
        // The point is moved into the child's coordinates, while windowPoint stays as given for
        // the HUD box checks.
        return topmostAt(child, point - child->pos(), windowPoint);
    }
    return widget;
}

bool seenAt(const AppHarness& h, QWidget* panel, const QRect& box) {
    if (!panel || box.isEmpty()) return false;
    QWidget* seen = h.drawnAt(box.center());
    return seen == panel || panel->isAncestorOf(seen);
}
} // namespace

QWidget* AppHarness::drawnAt(const QPoint& windowPoint) const {
    return topmostAt(Window::shared(), windowPoint, windowPoint);
}

bool AppHarness::hudSeen() const { return seenAt(*this, ProgressHUD::hudView(), ProgressHUD::hudBox()); }

bool AppHarness::noticeSeen() const { return seenAt(*this, ProgressHUD::noticeView(), ProgressHUD::noticeBox()); }

void AppHarness::type(TextField* field, const QString& text) {
    if (!field) return;
    // As a user does: touch the field (editing begins), then type key by key.
    field->becomeFirstResponder();
    settle();
    QTest::keyClicks(field->lineEdit(), text);
    settle();
}

void AppHarness::settle() {
    for (int i = 0; i < 5; ++i) {
        // processEvents alone does not run deferred deletes outside an event loop, so they are
        // flushed on each pass. The five passes let work queued by earlier work also run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool AppHarness::waitFor(const std::function<bool()>& done, int timeoutMs) {
    const bool ok = TestEnv::waitUntil(done, timeoutMs);
    // Settles even on timeout, so the test checks a quiet app either way.
    settle();
    return ok;
}

void AppHarness::advance(double seconds) {
    // Moves the manual clock, then settles so work driven by the clock runs at once.
    Clock::advanceSeconds(seconds);
    settle();
}

bool AppHarness::screenshot(const QString& path) { return Window::shared()->grab().save(path); }
