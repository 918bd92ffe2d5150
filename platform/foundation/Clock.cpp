/*
 * Keeps every timer in one process-wide run loop whose time is either the system clock or a manual
 * time that tests set and move. Scheduling a timer adds it and rearms one single-shot QTimer for
 * the earliest due time; when that fires, every due timer runs in due-time order, ties in
 * scheduling order. In manual mode no QTimer runs and advance walks time forward timer by timer.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

struct RunLoop {
    bool manual = false;
    qint64 manualNowMs = 0;
    quint64 nextSequence = 0;
    std::vector<std::shared_ptr<Timer>> timers;
    QTimer* wake = nullptr;

    qint64 now() const { return manual ? manualNowMs : QDateTime::currentMSecsSinceEpoch(); }

    std::shared_ptr<Timer> nextDue(qint64 limit) {
        std::shared_ptr<Timer> best;
        for (auto& t : timers) {
            if (!t->valid_ || t->dueMs_ > limit) continue;
            if (!best || t->dueMs_ < best->dueMs_ || (t->dueMs_ == best->dueMs_ && t->sequence_ < best->sequence_))
                best = t;
        }
        return best;
    }

    void prune() {
        timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return !t->valid_; }), timers.end());
    }

    void fire(const std::shared_ptr<Timer>& t) {
        if (t->repeats_) {
            // A repeating timer moves on by its interval, at least 1 ms, so a zero interval cannot
            // stay due forever inside one pass; an overdue repeating timer fires once for each
            // missed interval.
            t->dueMs_ += std::max<qint64>(t->intervalMs_, 1);
        } else {
            t->valid_ = false;
        }
        auto block = t->fire_; // keep the block alive while it runs, even if it invalidates its timer
        if (!t->valid_) t->fire_ = nullptr;
        // The prune comes before the block runs, so a one-shot timer is already off the list while
        // its block runs; the local shared pointer keeps it alive.
        prune();
        if (block) block();
    }

    void fireDue() {
        const qint64 limit = now();
        while (auto t = nextDue(limit)) fire(t);
        reschedule();
    }

    void reschedule() {
        if (manual || !QCoreApplication::instance()) return;
        if (!wake) {
            wake = new QTimer(QCoreApplication::instance());
            wake->setSingleShot(true);
            QObject::connect(wake, &QTimer::timeout, [this] { fireDue(); });
        }
        prune();
        if (timers.empty()) {
            wake->stop();
            return;
        }
        qint64 earliest = timers.front()->dueMs_;
        for (auto& t : timers) earliest = std::min(earliest, t->dueMs_);
        // QTimer takes an int, so the wait is clamped to 0..24 h; an overdue timer gives 0 and
        // fires on the next event-loop pass.
        wake->start(int(std::clamp<qint64>(earliest - now(), 0, 24 * 3600 * 1000)));
    }
};

RunLoop& loop() {
    static RunLoop instance;
    return instance;
}

} // namespace

QDateTime Clock::now() { return QDateTime::fromMSecsSinceEpoch(loop().now()); }
qint64 Clock::nowMs() { return loop().now(); }

void Clock::setManual(const QDateTime& start) {
    auto& l = loop();
    const qint64 before = l.now();
    l.manual = true;
    l.manualNowMs = start.toMSecsSinceEpoch();
    // Timers already running keep their remaining time.
    for (auto& t : l.timers) t->dueMs_ = l.manualNowMs + (t->dueMs_ - before);
    if (l.wake) l.wake->stop();
}

bool Clock::isManual() { return loop().manual; }

void Clock::advance(qint64 ms) {
    auto& l = loop();
    if (!l.manual) return;
    const qint64 target = l.manualNowMs + std::max<qint64>(ms, 0);
    while (auto t = l.nextDue(target)) {
        // Manual time steps to each timer's due time before it fires, so its block reads that time
        // and timers it schedules count from it; advance(5000) from 0 with a 2000 ms repeater
        // fires it at 2000 and at 4000.
        l.manualNowMs = std::max(l.manualNowMs, t->dueMs_);
        l.fire(t);
    }
    l.manualNowMs = target;
}

int Clock::activeTimerCount() {
    auto& l = loop();
    l.prune();
    return int(l.timers.size());
}

Timer::Timer(qint64 intervalMs, bool repeats, std::function<void()> fire)
    : intervalMs_(intervalMs), repeats_(repeats), fire_(std::move(fire)) {}

std::shared_ptr<Timer> Timer::scheduled(double intervalSeconds, bool repeats, std::function<void()> fire) {
    auto& l = loop();
    // Seconds round to the nearest millisecond: 0.0004 s gives 0.4 + 0.5, truncated to 0 ms.
    auto t = std::make_shared<Timer>(qint64(intervalSeconds * 1000.0 + 0.5), repeats, std::move(fire));
    t->dueMs_ = l.now() + t->intervalMs_;
    t->sequence_ = l.nextSequence++;
    l.timers.push_back(t);
    l.reschedule();
    return t;
}

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    fire_ = nullptr;
    loop().reschedule();
}
