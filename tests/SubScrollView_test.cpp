/*
 * Tests the banner strip SubScrollView under Clock's manual time; it is built in a 320x568 window
 * with five banner images, a 100-high frame and page dots at y 80. The fixture records the active
 * timer count before building, so tests can check that the strip adds exactly one timer and that
 * it goes when the window is destroyed. Tests advance the clock to check the three-second turn
 * with wrap-around, swipe page by page to check that the timer carries on from the swiped page,
 * and tap the dots and images.
 */
#include "Clock.h"
#include "ImageView.h"
#include "PageControl.h"
#include "SubScrollView.h"

#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

namespace {
// Order matters: the image tagged i must show the i-th name.
const QStringList kBanners = {"scroll-imageOne.jpg", "scroll-imagetwo.jpg", "scroll-imagethree.jpg",
                              "scroll-imagefour.jpg", "scroll-imagefive.jpg"};

// Records each index the strip reports for an image tap.
struct Taps : SubScrollViewDelegate {
    QList<int> seen;
    void showDetailAtMagzID(int index) override { seen << index; }
};

class Carousel : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock is set before the strip is built, so its timer fires only when a test
        // advances the clock.
        Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone("Asia/Shanghai")));
        timersBefore = Clock::activeTimerCount();
        window = std::make_unique<QWidget>();
        window->resize(320, 568);
        strip = new SubScrollView(Rect{0, 0, 320, 100}, kBanners, 100, 80, Qt::lightGray, window.get());
        window->show();
    }
    int page() const { return strip->pageControl()->currentPage(); }
    double offset() const { return strip->scrollView()->contentOffset().x; }
    void swipeTo(int target) {
        // One finger swipe per page, as the user leafs.
        while (page() < target) strip->scrollView()->simulateDrag(Point{280, 50}, Point{40, 50});
    }

    int timersBefore = 0;
    std::unique_ptr<QWidget> window;
    SubScrollView* strip = nullptr;
};
} // namespace

TEST_F(Carousel, IsBuiltWithTheHomeScreensValues) {
    PageControl* dots = strip->pageControl();
    EXPECT_EQ(dots->frame(), (Rect{0, 80, 320, 20}));
    EXPECT_EQ(dots->backgroundColor(), QColor(Qt::lightGray));
    EXPECT_DOUBLE_EQ(dots->alpha(), 0.3);
    EXPECT_EQ(dots->numberOfPages(), 5);
    EXPECT_EQ(page(), 0);
    ScrollView* s = strip->scrollView();
    EXPECT_EQ(s->frame(), (Rect{0, 0, 320, 100}));
    // Five pages of 320 make the content 1600 wide.
    EXPECT_EQ(s->contentSize(), (Size{1600, 100}));
    EXPECT_TRUE(s->isPagingEnabled());
    EXPECT_FALSE(s->bounces());
    const auto images = s->findChildren<ImageView*>();
    ASSERT_EQ(images.size(), 5);
    for (ImageView* image : images) {
        const int i = image->tag();
        EXPECT_EQ(image->frame(), (Rect{320.0 * i, 0, 320, 100}));
        EXPECT_EQ(image->imageName(), kBanners.at(i));
        EXPECT_FALSE(image->pixmap().isNull()) << image->imageName().toStdString();
        EXPECT_TRUE(image->isUserInteractionEnabled());
    }
    // Building the strip starts exactly one timer.
    EXPECT_EQ(Clock::activeTimerCount(), timersBefore + 1);
}

TEST_F(Carousel, TurnsEveryThreeSecondsAndWrapsAround) {
    const QList<int> expected = {1, 2, 3, 4, 0, 1, 2};
    // Just under three seconds still leaves page 0. Each following 3-second step turns one page,
    // wrapping from 4 back to 0.
    Clock::advance(2999);
    EXPECT_EQ(page(), 0);
    for (int want : expected) {
        Clock::advanceSeconds(3.0);
        EXPECT_EQ(page(), want);
        EXPECT_EQ(offset(), 320.0 * want);
    }
}

TEST_F(Carousel, TimerFollowsSwipesWithoutStopping) {
    struct Case {
        int swipedTo, next;
    };
    // A swipe to 2 is followed by 3, and a swipe to the last page 4 wraps to 0, so the next turn
    // goes on from wherever the swipe left the strip.
    for (const Case c : {Case{2, 3}, Case{4, 0}}) {
        // Each case starts from page 0, with the offset and the dots reset together.
        strip->scrollView()->setContentOffset(Point{0, 0});
        strip->pageControl()->setCurrentPage(0);
        swipeTo(c.swipedTo);
        EXPECT_EQ(page(), c.swipedTo);
        EXPECT_EQ(offset(), 320.0 * c.swipedTo);
        Clock::advanceSeconds(3.0);
        EXPECT_EQ(page(), c.next);
        EXPECT_EQ(offset(), 320.0 * c.next);
    }
    EXPECT_EQ(Clock::activeTimerCount(), timersBefore + 1);
}

TEST_F(Carousel, PageControlTapAndImageTaps) {
    PageControl* dots = strip->pageControl();
    // A tap on the right side of the dots moves one page forward.
    QTest::mouseClick(dots, Qt::LeftButton, Qt::NoModifier, QPoint(260, 10));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(offset(), 320);

    // Without a delegate a tap on an image changes nothing.
    ImageView* second = nullptr;
    for (ImageView* image : strip->scrollView()->findChildren<ImageView*>())
        if (image->tag() == 1) second = image;
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(offset(), 320);

    Taps taps;
    strip->delegate = &taps;
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, QPoint(100, 30));
    // The delegate is cleared before taps, a local, goes out of scope.
    strip->delegate = nullptr;
    EXPECT_EQ(taps.seen, QList<int>{1});
}

TEST_F(Carousel, TimerEndsWithTheStrip) {
    // Destroying the window frees the strip as its child, and its timer with it.
    window.reset();
    EXPECT_EQ(Clock::activeTimerCount(), timersBefore);
    Clock::advanceSeconds(6.0); // nothing left to fire at
}
