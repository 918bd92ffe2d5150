/*
 * Drives the app's touch controls and tap recognizers with synthetic Qt clicks and drags, then
 * checks what each one reports. Each control test wires a ValueChanged or TouchUpInside target to
 * a lambda that records values, so the recorded list shows which taps sent events and which
 * setters called from code stayed silent. TapFixture builds one screen with a button, a text
 * field, a plain view and a scroll view holding a picture. It puts one recognizer on the screen
 * and another on the picture, and both report into the shared fired list. The Gate delegate
 * records every touch the outer recognizer is offered, and its answer decides whether that
 * recognizer takes the touch.
 */
#include "Button.h"
#include "ImageView.h"
#include "PageControl.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "Switch.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "TouchTracker.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

// The frame is 320 wide, so x = 250 is in the right half and x = 40 in the left. With 3 pages the
// index runs 0..2: right taps go 0→1→2, the third right tap stays at 2 and sends nothing, and the
// left tap returns to 1.
TEST(PageControl, ATapOnEitherHalfTurnsOnePageThatWay) {
    PageControl dots(Rect{0, 80, 320, 20});
    dots.setNumberOfPages(3);
    QList<int> changes;
    dots.addTarget(ControlEvent::ValueChanged,
                   [&](Control* c) { changes << static_cast<PageControl*>(c)->currentPage(); });
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(250, 10));
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(250, 10));
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(250, 10)); // already on the last page
    QTest::mouseClick(&dots, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(changes, (QList<int>{1, 2, 1}));
    // 7 is past the last page, so the page is expected to clamp to 2. Because it is set from code,
    // no ValueChanged reaches the recorded list.
    dots.setCurrentPage(7);
    EXPECT_EQ(dots.currentPage(), 2);
    EXPECT_EQ(changes.size(), 3) << "setting the page in code sends nothing";
}

TEST(SegmentedControl, ATapOnAnotherSegmentSelectsItAndSendsValueChanged) {
    // Two segments across a 300-point width put x = 200 in the second segment, index 1.
    SegmentedControl kinds({"未签收", "已签收"});
    kinds.setFrame({10, 10, 300, 29});
    kinds.setSelectedSegmentIndex(0);
    int changes = 0;
    kinds.addTarget(ControlEvent::ValueChanged, [&](Control*) { ++changes; });
    QTest::mouseClick(&kinds, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(kinds.selectedSegmentIndex(), 1);
    QTest::mouseClick(&kinds, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(changes, 1) << "the selected segment again is no change";
    // Unlike the page control, an index past the last segment is expected to give noSegment rather
    // than clamping.
    kinds.setSelectedSegmentIndex(5);
    EXPECT_EQ(kinds.selectedSegmentIndex(), SegmentedControl::noSegment);
}

TEST(Switch, ATapFlipsItAndSendsValueChanged) {
    // The requested 80 x 40 size is expected to give way to a fixed 51 x 31 while the origin is
    // kept.
    Switch sound(Rect{200, 10, 80, 40});
    EXPECT_EQ(sound.frame(), (Rect{200, 10, 51, 31}));
    QList<bool> changes;
    sound.addTarget(ControlEvent::ValueChanged,
                    [&](Control* c) { changes << static_cast<Switch*>(c)->isOn(); });
    QTest::mouseClick(&sound, Qt::LeftButton);
    QTest::mouseClick(&sound, Qt::LeftButton);
    // Setting the state from code changes it but, as the expected list shows, records no event, so
    // only the two taps appear.
    sound.setOn(true);
    EXPECT_EQ(changes, (QList<bool>{true, false}));
    EXPECT_TRUE(sound.isOn());
}

namespace {
// Delegate used only by the outer recognizer: it appends each touched widget in order and returns
// answer, so a test can set answer to false to make that recognizer ignore touches.
struct Gate : TapGestureRecognizerDelegate {
    bool answer = true;
    QList<QWidget*> asked;
    bool gestureRecognizerShouldReceiveTouch(TapGestureRecognizer*, QWidget* touched) override {
        asked << touched;
        return answer;
    }
};

// A screen with a tap recognizer on its view (to end editing), a button, a text field and
// a picture in a scroll view with a recognizer of its own.
struct TapFixture : ::testing::Test {
    View screen{Rect{0, 0, 320, 568}};
    Button* button = new Button(Rect{20, 20, 100, 40});
    TextField* field = new TextField(Rect{20, 80, 200, 30});
    View* plain = new View(Rect{20, 120, 100, 40});
    ScrollView* strip = new ScrollView(Rect{0, 200, 320, 100});
    ImageView* picture = new ImageView(Rect{0, 0, 320, 100});
    QStringList fired;
    Gate gate;
    TapGestureRecognizer* outer = nullptr;
    TapGestureRecognizer* inner = nullptr;
    int buttonTaps = 0;

    void SetUp() override {
        // The casts give the initializer list a single element type; once added, screen holds each
        // view.
        for (QWidget* w : {static_cast<QWidget*>(button), static_cast<QWidget*>(field),
                           static_cast<QWidget*>(plain), static_cast<QWidget*>(strip)})
            screen.addSubview(w);
        // Content twice the strip's width lets it scroll sideways, which the drag test needs so
        // that contentOffset can move.
        strip->setContentSize({640, 100});
        strip->addSubview(picture);
        button->addTarget(ControlEvent::TouchUpInside, [this](Control*) { ++buttonTaps; });
        // Only outer gets the gate, so a refusing gate never affects inner.
        outer = addTapGestureRecognizer(&screen, [this](TapGestureRecognizer*) { fired << "outer"; });
        outer->setDelegate(&gate);
        inner = addTapGestureRecognizer(picture, [this](TapGestureRecognizer* r) {
            // Records the tap's x in picture's own coordinates, so a click at (30, 50) on picture
            // yields "inner 30".
            fired << QStringLiteral("inner %1").arg(r->locationInView(picture).x);
        });
        screen.show();
    }
};
} // namespace

TEST_F(TapFixture, TheInnermostRecognizerTakesATapThatNoControlHandles) {
    // plain is not a control, so outer fires. The picture's tap goes only to inner, the innermost
    // recognizer. The button and the field keep their taps, which leaves exactly two entries.
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(30, 50));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(field->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(fired, (QStringList{"outer", "inner 30"}));
    EXPECT_EQ(buttonTaps, 1) << "controls keep their taps";
    EXPECT_TRUE(field->isFirstResponder());
    // The gate is asked about the field's line edit because that is the widget clicked, even
    // though no outer entry follows from it.
    EXPECT_EQ(gate.asked, (QList<QWidget*>{plain, picture, button, field->lineEdit()}))
        << "the delegate is asked as every touch begins";
    field->resignFirstResponder();
}

TEST_F(TapFixture, ARecognizerThatRefusesATouchSitsItOutAndADragIsNoTap) {
    // With the gate refusing, the tap on plain fires nothing, while picture's tap still reaches
    // inner, which has no delegate.
    gate.answer = false;
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(30, 50));
    EXPECT_EQ(fired, (QStringList{"inner 30"}));

    gate.answer = true;
    fired.clear();
    // The strip drag moves 150 points left and the screen drag, starting on plain, moves 60 right.
    // Neither may count as a tap, and the strip drag must scroll the content so the offset grows
    // past 0.
    TouchTracker::simulateDrag(strip, {200, 50}, {50, 50}, 300);
    TouchTracker::simulateDrag(&screen, {30, 130}, {90, 130}, 300);
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_GT(strip->contentOffset().x, 0);
}

TEST_F(TapFixture, ARecognizerThatCancelsTouchesKeepsItsTapFromTheViewsUnderIt) {
    // A view that counts the touches ending on it, as a table row does before it selects.
    struct Probe : View {
        using View::View;
        int endedInside = 0;
        void mousePressEvent(QMouseEvent*) override {}
        void mouseReleaseEvent(QMouseEvent* e) override {
            endedInside += rect().contains(e->position().toPoint());
        }
    };
    // Probe swallows presses and counts only releases that land inside its own rect. It sits at
    // picture's origin, so the click at x 10 is also x 10 in picture's coordinates.
    auto* probe = new Probe(Rect{0, 0, 100, 100});
    picture->addSubview(probe);
    QTest::mouseClick(probe, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(probe->endedInside, 1);
    // With this on, inner is expected to keep the release from reaching probe, so the count stays
    // at 1 while inner still records both taps.
    inner->setCancelsTouchesInView(true);
    QTest::mouseClick(probe, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(probe->endedInside, 1);
    EXPECT_EQ(fired, (QStringList{"inner 10", "inner 10"}));
}
