/*
 * Tests that AsciiTransliteration::toAscii rewrites text from several scripts as ASCII and drops
 * characters with no Latin form. It also checks that concurrent calls from several threads give
 * the same answer a single call gives.
 */
#include "AsciiTransliteration.h"

#include <QThread>
#include <gtest/gtest.h>

TEST(AsciiTransliteration, WritesEveryScriptInLatinAndDropsWhatHasNoAsciiForm) {
    // Each case pairs an input with its expected ASCII form and carries a reason that is printed
    // when the check fails.
    const struct {
        const char* why;
        QString text, ascii;
    } cases[] = {
        {"plain ASCII stays as it is", "torvask/1.0 (iPhone 5s; iOS 7.1; Scale/3.00)",
         "torvask/1.0 (iPhone 5s; iOS 7.1; Scale/3.00)"},
        {"Chinese as pinyin, accents off", QStringLiteral("汐垣Café"), "xi yuanCafe"},
        {"Latin letters of their own", QStringLiteral("ß Æ Ø Þ Łódź"), "ss AE O TH Lodz"},
        {"Cyrillic spelled out", QStringLiteral("Москва"), "Moskva"},
        {"Greek", QStringLiteral("Αθήνα"), "Athena"},
        {"what has no Latin form goes", QStringLiteral("x😀y"), "xy"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AsciiTransliteration::toAscii(c.text), c.ascii) << c.why;
}

TEST(AsciiTransliteration, ManyThreadsAtOnceGetTheSameAnswer) {
    QList<QThread*> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 8; ++i) {
        // Each of the eight threads checks 50 numbered strings and adds every mismatch to the
        // shared counter, which is atomic so the threads can increment it at once.
        threads << QThread::create([&wrong] {
            for (int n = 0; n < 50; ++n)
                if (AsciiTransliteration::toAscii(QStringLiteral("汐垣 %1").arg(n)) != QString("xi yuan %1").arg(n))
                    ++wrong;
        });
        threads.last()->start();
    }
    // Each thread is waited for before it is deleted, because a QThread must not be destroyed
    // while it still runs.
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    EXPECT_EQ(wrong, 0);
}
