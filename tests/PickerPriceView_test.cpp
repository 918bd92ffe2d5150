/*
 * Drives the shared picker panel through a test screen that shows it the way the region and time
 * screens do. preparePanel hands back a panel that the screen's pickerPriceView field then holds,
 * with its cancel and confirm buttons wired to the screen's handlers; the screen then reloads the
 * wheel and shows the panel. The tests check its placement on two screen heights, its reuse across
 * openings, that its dimmed backdrop blocks touches, and that panels load by name, with a logged
 * error for an unknown name.
 */
#include "AppHarness.h"
#include "BaseNavBarViewController.h"
#include "PathTools.h"
#include "PickerPriceView.h"
#include "Storyboard.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {
// A screen that shows the panel the common way, as the region and time screens do.
class PickerScreen : public BaseNavBarViewController, public PickerViewDataSource, public PickerViewDelegate {
public:
    // Null until showPicker first runs; the handlers read the wheel through it.
    PickerPriceView* pickerPriceView = nullptr;
    Button* underneath = nullptr;
    // The tests compare these counters to prove that each button calls its handler once and that
    // taps on the backdrop reach nothing.
    int closes = 0, dones = 0, underneathTaps = 0;
    QStringList rows = {"北京市", "天津市", "河北省"};
    QString chosen;

    void viewDidLoad() override {
        BaseNavBarViewController::viewDidLoad();
        titleLabel->setText("选择");
        underneath = new Button(Rect{20, 200, 280, 44});
        underneath->setTitle("下面的按钮");
        underneath->addTarget(ControlEvent::TouchUpInside, [this](Control*) { ++underneathTaps; });
        view()->addSubview(underneath);
    }
    void showPicker() {
        // The field is passed in, and the reuse test expects the same pointer after a second call.
        auto* panel = PickerPriceView::preparePanel(
            pickerPriceView, this, this, [this](Control* s) { closePicker(s); }, [this](Control* s) { donePicker(s); });
        panel->pricePicker->reloadAllComponents();
        // The wheel goes back to the first row before showing, so each opening starts at row 0
        // whatever was chosen last time.
        panel->pricePicker->selectRow(0, 0, false);
        panel->showOn(view());
    }
    void closePicker(Control*) {
        ++closes;
        pickerPriceView->close();
    }
    void donePicker(Control*) {
        ++dones;
        // The wheel is read before close(); QStringList::value gives an empty string rather than
        // failing for -1 or a row past the list.
        chosen = rows.value(pickerPriceView->pricePicker->selectedRowInComponent(0));
        pickerPriceView->close();
    }
    int numberOfComponentsInPickerView(PickerView*) override { return 1; }
    int numberOfRowsInComponent(PickerView*, int) override { return int(rows.size()); }
    QString titleForRow(PickerView*, int row, int) override { return rows.value(row); }
};

// Pushes onto the app's first navigation controller and settles the harness before returning, so
// the screen's button is in place when a test uses it.
std::shared_ptr<PickerScreen> pushScreen(AppHarness& h) {
    auto screen = std::make_shared<PickerScreen>();
    h.app()->navOne->pushViewController(screen, true);
    h.settle();
    return screen;
}
} // namespace

TEST(PickerPanel, IsPlacedAtTheBottomOfTheMainFrameAndDimsTheScreen) {
    // At both heights the panel must fill the main frame, and its sheet, upView, must end flush
    // with the bottom.
    for (double height : {568.0, 480.0}) {
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        auto screen = pushScreen(h);
        screen->showPicker();
        PickerPriceView* panel = screen->pickerPriceView;
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->frame().width, 320);
        EXPECT_EQ(panel->frame().height, height);
        EXPECT_EQ(panel->upView->frame().maxY(), height);
        // The dimming is black at alpha 77 of 255; with alpha masked off, the colour must be zero.
        EXPECT_EQ(panel->backgroundColor().alpha(), 77);
        EXPECT_EQ(panel->backgroundColor().rgb() & 0xffffff, 0u);
        EXPECT_EQ(panel->pricePicker->dataSource(), screen.get());
        EXPECT_TRUE(panel->isShown());
    }
}

TEST(PickerPanel, IsReusedAndItsButtonsCallTheScreenOnceEach) {
    AppHarness h;
    auto screen = pushScreen(h);
    screen->showPicker();
    PickerPriceView* first = screen->pickerPriceView;
    // The panel is cancelled and shown again; the same pointer comes back, and confirming row 2
    // yields the third title.
    h.tap(first->cancelBtn);
    EXPECT_FALSE(first->isShown());
    screen->showPicker();
    EXPECT_EQ(screen->pickerPriceView, first);
    screen->pickerPriceView->pricePicker->selectRow(2, 0, false);
    h.tap(first->confirmBtn);
    EXPECT_EQ(screen->closes, 1);
    EXPECT_EQ(screen->dones, 1);
    EXPECT_EQ(screen->chosen, "河北省");
    EXPECT_FALSE(first->isShown());
}

TEST(PickerPanel, BackdropSwallowsTouchesOutsideTheSheet) {
    AppHarness h;
    auto screen = pushScreen(h);
    ASSERT_TRUE(h.reachable(screen->underneath));
    screen->showPicker();
    // The screen's button lies under the dimmed backdrop, above the sheet.
    ASSERT_LT(screen->underneath->frame().maxY(), screen->pickerPriceView->upView->frame().y);
    // Once the panel covers the button it is unreachable; neither a tap on it nor one at (160,
    // 100), above the sheet, may change any counter.
    EXPECT_FALSE(h.reachable(screen->underneath));
    h.tap(screen->underneath);
    h.tapAt(QPointF(160, 100));
    EXPECT_EQ(screen->underneathTaps, 0);
    EXPECT_EQ(screen->closes + screen->dones, 0);
    EXPECT_TRUE(screen->pickerPriceView->isShown());
}

TEST(NibLoader, LoadsByNameAndFailsLoudlyForAnUnknownName) {
    AppHarness h;
    QWidget* panel = PathTools::initUCViewWithNibName("PickerPriceView");
    ASSERT_NE(qobject_cast<PickerPriceView*>(panel), nullptr);
    delete panel;
    // The unknown name is expected to raise a platform error and log a line naming it; clearing
    // the log first means only this call's lines are searched.
    ExpectPlatformError expected;
    TestEnv::clearLog();
    EXPECT_EQ(PathTools::initUCViewWithNibName("NoSuchCell"), nullptr);
    EXPECT_TRUE(TestEnv::logLines().join("\n").contains("NoSuchCell"));
}
