/*
 * Shows the four guide pictures again on demand, side by side in a paging scroll view below the
 * bar. The scroll view is created at a fixed frame, then stretched to the launch-time screen
 * height. That same height picks the picture set: an exactly 480-point-high screen gets its own
 * set, and every other height gets the default set.
 */
#include "GuideViewController.h"

#include "AppDelegate.h"
#include "ImageView.h"
#include "ScrollView.h"
#include "Settings.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(GuideViewController)

namespace {
constexpr double kPageWidth = 320;
constexpr int kPages = 4;
} // namespace

QStringList GuideViewController::imageNamesForHeight(double height) {
    // An exact comparison: a height of 568, for example, falls through to the default set.
    if (height == 480)
        return {"guide3.5-1.png", "guide3.5-2.png", "guide3.5-3.png", "guide3.5-4.png"};
    return {"guide-one.png", "guide-two.png", "guide-three.png", "guide-four-normal.png"};
}

void GuideViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("引导页"));

    // The scene's scroll view: under the bar, a page at a time, resting on whole pages.
    scrollview = new ScrollView(Rect{0, 65, kPageWidth, 503});
    scrollview->setObjectName("scrollview");
    scrollview->setPagingEnabled(true);
    scrollview->setBounces(false);
    scrollview->setShowsHorizontalScrollIndicator(false);
    scrollview->setShowsVerticalScrollIndicator(false);
    scrollview->setBackgroundColor(Qt::white);
    view()->addSubview(scrollview);

    setAutomaticallyAdjustsScrollViewInsets(false);
    AppDelegate* app = sharedAppDelegate();
    // Prefers the frame the app recorded at launch and falls back to the device only without an
    // app delegate.
    const double screenHeight = app ? app->mainFrame.height : Device::screenHeight();
    Rect frame = scrollview->frame();
    // Stretches the scroll view to the bottom of the screen: on a 568-point screen, 568 − 65 =
    // 503.
    frame.height = screenHeight - frame.y;
    scrollview->setFrame(frame);
    const double pageHeight = frame.height;

    imageNameArray = imageNamesForHeight(screenHeight);
    for (int i = 0; i < kPages; ++i) {
        // Page i starts at x 320·i and fills the scroll view's height. at(i) needs four names,
        // which both sets have.
        auto* page = new ImageView(Rect{kPageWidth * i, 0, kPageWidth, pageHeight}, imageNameArray.at(i));
        page->setObjectName(QStringLiteral("guidePage%1").arg(i));
        scrollview->addSubview(page);
    }
    // With 4 pages the content is 1280 wide, so paging stops on each picture in turn.
    scrollview->setContentSize(Size{kPageWidth * kPages, pageHeight});
}
