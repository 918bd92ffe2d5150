#pragma once
#include <QDateTime>
#include <functional>
#include <memory>

// The one clock of the application. Code never reads the system clock or starts a QTimer
// itself: the current time and every timer go through here, so that tests can set the
// time and advance it without waiting.
class Clock {
public:
    static QDateTime now();
    static qint64 nowMs();

    // Tests: from here on time stands still at `start` and moves only by advance().
    static void setManual(const QDateTime& start);
    static bool isManual();
    // Moves manual time forward, firing every timer that falls due, in time order.
    static void advance(qint64 ms);
    static void advanceSeconds(double seconds) { advance(qint64(seconds * 1000.0 + 0.5)); }
    // Timers scheduled and not yet invalidated or fired.
    static int activeTimerCount();
};

// A timer on the main run loop, like the phone platform's: the run loop holds it (and
// whatever its block captures) until it is invalidated or, for a one-shot timer, fired.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduled(double intervalSeconds, bool repeats, std::function<void()> fire);
    // A one-shot convenience.
    static std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) {
        return scheduled(seconds, false, std::move(fire));
    }
    void invalidate();
    bool isValid() const { return valid_; }
    double interval() const { return intervalMs_ / 1000.0; }

    // internal
    Timer(qint64 intervalMs, bool repeats, std::function<void()> fire);
    qint64 dueMs_ = 0;
    qint64 intervalMs_;
    bool repeats_;
    bool valid_ = true;
    quint64 sequence_ = 0;
    std::function<void()> fire_;
};
