/*
 * Checks the map pin view's geometry, its lazily made callout bubble, the bubble's drawn outline,
 * and the text a geocode annotation shows. pin() builds a view around an empty point annotation
 * with a callout offset of (0, -5), and the frame checks below are made with that offset. The
 * selection tests follow one bubble through select, repeated select, deselect and select again,
 * counting the calls that reach the base class.
 */
#include "CustomAnnotationView.h"
#include "CustomCalloutView.h"
#include "GeocodeAnnotation.h"

#include <QPainterPath>
#include <gtest/gtest.h>

namespace {
std::unique_ptr<CustomAnnotationView> pin() {
    auto view = std::make_unique<CustomAnnotationView>(std::make_shared<PointAnnotation>(), "customReuseIndetifier");
    view->setCalloutOffset(Point{0, -5});
    return view;
}
} // namespace

TEST(CustomAnnotationView, IsAFortyPointPortraitWhoseNameDoesNotShow) {
    auto view = pin();
    EXPECT_EQ(view->bounds(), (Rect{0, 0, 40, 40}));
    EXPECT_EQ(view->frameOfSubview(view->portraitImageView), (Rect{0, 0, 40, 40}));
    // The name label starts at the portrait's right edge with zero width, so a name is stored but
    // takes no visible space.
    EXPECT_EQ(view->frameOfSubview(view->nameLabel), (Rect{40, 0, 0, 40}));
    view->setName("西湖网点");
    view->setPortrait("location-icon.png");
    EXPECT_EQ(view->nameLabel->text(), "西湖网点");
    EXPECT_EQ(view->portrait(), "location-icon.png");
    EXPECT_EQ(view->calloutView, nullptr);
}

TEST(CustomAnnotationView, TheBubbleIsMadeOnceWithTheNameOfItsFirstSelection) {
    auto view = pin();
    view->setName("西湖网点");
    view->setSelected(true, false);
    ASSERT_NE(view->calloutView, nullptr);
    // x = -30 centres the 100-wide bubble over the 40-wide pin: (40 − 100) / 2 = -30.
    EXPECT_EQ(view->frameOfSubview(view->calloutView), (Rect{-30, -60, 100, 70}));
    auto* label = view->calloutView->findChild<Label*>("calloutLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "西湖网点");
    EXPECT_EQ(ViewGeometry::frame(label), (Rect{0, 10, 100, 30}));
    EXPECT_EQ(view->baseSelectionCalls(), 1);

    // Selecting again while already selected is expected to do nothing, so the base count stays at
    // 1.
    view->setSelected(true, true); // already selected: nothing, the base is not called
    EXPECT_EQ(view->baseSelectionCalls(), 1);

    CustomCalloutView* bubble = view->calloutView;
    // Deselecting detaches and hides the bubble but keeps the pointer. The next select re-adds
    // that same object without rebuilding it, so its label keeps the first name. The base count of
    // 3 covers the first select, the deselect and this reselect.
    view->setSelected(false);
    EXPECT_FALSE(view->hasSubview(bubble));
    EXPECT_FALSE(bubble->isVisible());
    view->setName("湖滨网点");
    view->setSelected(true);
    EXPECT_EQ(view->calloutView, bubble);
    EXPECT_TRUE(view->hasSubview(bubble));
    EXPECT_EQ(bubble->findChild<Label*>("calloutLabel")->text(), "西湖网点");
    EXPECT_EQ(view->baseSelectionCalls(), 3);
}

TEST(CustomAnnotationView, ATapOnTheBubbleBelongsToThePinOnlyWhileSelected) {
    auto view = pin();
    // (-20, -40) is inside the bubble frame, which spans x -30..70 and y -60..10, but outside the
    // pin's square. (-31, -40) lies one point left of the bubble.
    const Point inBubble{-20, -40}; // outside the 40 x 40 square, inside the bubble
    EXPECT_TRUE(view->pointInside(Point{20, 20}));
    EXPECT_FALSE(view->pointInside(inBubble));
    view->setSelected(true);
    EXPECT_TRUE(view->pointInside(inBubble));
    EXPECT_FALSE(view->pointInside(Point{-31, -40}));
    view->setSelected(false);
    EXPECT_FALSE(view->pointInside(inBubble));
}

TEST(CustomCalloutView, DrawsABodyOfSixtyAndAnArrowToTheBottomMiddle) {
    // The probes place the body from y 0 to 60 with rounded corners, and the arrow below it with
    // its tip at the bottom middle (50, 70).
    CustomCalloutView bubble(Rect{0, 0, 100, 70});
    const QPainterPath path = bubble.getDrawPath();
    struct Probe {
        QPointF point;
        bool inside;
        const char* why;
    };
    const QList<Probe> probes = {
        {{50, 69.5}, true, "the arrow's tip reaches the bottom edge"},
        {{50, 64}, true, "inside the arrow"},
        {{38, 62}, false, "beside the arrow, below the body"},
        {{6.5, 59.5}, true, "the body's bottom edge starts at x = 6"},
        {{93.5, 59.5}, true, "and ends at x = 94"},
        {{0.5, 0.5}, false, "the rounded top-left corner"},
        {{99.5, 59.5}, false, "the rounded bottom-right corner"},
        {{50, 1}, true, "the top edge"},
    };
    for (const Probe& p : probes) EXPECT_EQ(path.contains(p.point), p.inside) << p.why;
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 100, 70));
}

TEST(GeocodeAnnotation, ReflectsItsResult) {
    const GeocodeAnnotation a(Geocode{"西湖区北山路", {30.5, 120.25}});
    EXPECT_EQ(a.coordinate(), (Coordinate2D{30.5, 120.25}));
    EXPECT_EQ(a.title(), "西湖区北山路");
    // %f prints six decimals, so the subtitle reads {30.500000, 120.250000}.
    EXPECT_EQ(a.subtitle(), QString::asprintf("{%f, %f}", 30.5, 120.25));
}
