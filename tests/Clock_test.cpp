/*
 * Checks the manual clock: a fixed start time, an advance in milliseconds, and timers that fire in
 * time order during that advance, including a repeating timer that invalidates itself from inside
 * its own callback.
 */
#include "Clock.h"

#include <gtest/gtest.h>
#include <vector>

TEST(Clock, TimersFireInTimeOrderAsManualTimeAdvances) {
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    std::vector<QString> fired;
    auto repeating = Timer::scheduled(1.0, true, [&] { fired.push_back("r@" + Clock::now().toString("ss.zzz")); });
    Timer::after(2.5, [&] { fired.push_back("once@" + Clock::now().toString("ss.zzz")); });
    Clock::advance(3000);
    // Over 3000 ms the one-shot at 2.5 s falls between the second and third repeats, and each
    // callback sees the clock at its own due time.
    EXPECT_EQ(fired, (std::vector<QString>{"r@01.000", "r@02.000", "once@02.500", "r@03.000"}));
    EXPECT_EQ(Clock::now(), QDateTime(QDate(2026, 12, 14), QTime(8, 0, 3)));
    // The one-shot no longer counts once it has fired; only the repeating timer stays active.
    EXPECT_EQ(Clock::activeTimerCount(), 1);
    repeating->invalidate();
    EXPECT_EQ(Clock::activeTimerCount(), 0);
}

TEST(Clock, ATimerMayInvalidateItselfWhileFiring) {
    Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
    int ticks = 0;
    std::shared_ptr<Timer> timer;
    timer = Timer::scheduled(1.0, true, [&] {
        if (++ticks == 3) timer->invalidate();
    });
    Clock::advance(10000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer->isValid());
}
