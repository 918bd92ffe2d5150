// The first-start guide of the home screen: four pages over the whole tab shell.
#include "AppDelegate.h"
#include "ImageView.h"
#include "IndexViewController.h"
#include "RootTabBarViewController.h"
#include "ScrollView.h"
#include "UserDefaults.h"

#include <QEvent>

namespace {
const QString kFirstLogin = QStringLiteral("firstLogin");
}

void IndexViewController::firstLoginMethod() {
    // Once the guide has been dismissed, the flag keeps it from being shown again.
    if (UserDefaults::standard().boolForKey(kFirstLogin)) return;
    AppDelegate* app = sharedAppDelegate();
    // The guide covers the tab shell, so without it nothing is shown.
    if (!app || !app->tabBarVC) return;
    const bool small = app->mainFrame.height == 480;

    guideScrollview = new ScrollView(mainframe);
    guideScrollview->setObjectName("guideScrollview");
    imageNameArray = small ? QStringList{"guide3.5-1.png", "guide3.5-2.png", "guide3.5-3.png", "guide3.5-4.png"}
                           : QStringList{"guide-one.png", "guide-two.png", "guide-three.png", "guide-four-normal.png"};
    const double height = guideScrollview->bounds().height;
    for (int i = 0; i < imageNameArray.size(); ++i) {
        // Pages sit side by side at x 0, 320, 640 and 960, which is why the content is 1280 wide.
        auto* page = new ImageView(Rect{320.0 * i, 0, 320, height}, imageNameArray.at(i));
        guideScrollview->addSubview(page);
        // Only the fourth page gets the enter button, and interaction is turned on so the button
        // can take touches.
        if (i != 3) continue;
        page->setUserInteractionEnabled(true);
        auto* enter = new Button(small ? Rect{55, 382, 210, 42} : Rect{55, 440, 210, 42});
        enter->setObjectName("guideButton");
        enter->setImage("guide-btn-normal.png", ControlStateNormal);
        enter->setImage("guide-btn-select.png", ControlStateHighlighted);
        enter->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { pressFirstLoginAction(s); });
        page->addSubview(enter);
    }
    guideScrollview->setContentSize(Size{1280, height});
    View* shell = app->tabBarVC->view();
    shell->addSubview(guideScrollview);
    guideScrollview->show();
    guideScrollview->setPagingEnabled(true);
    guideScrollview->setBackgroundColor(Qt::white);
    guideScrollview->setShowsHorizontalScrollIndicator(false);
    guideScrollview->setShowsVerticalScrollIndicator(false);
    // The tab shell raises its bar whenever it shows a tab; the guide must stay above it.
    if (View* bar = app->tabBarVC->tabBar()) bar->installEventFilter(this);
}

void IndexViewController::pressFirstLoginAction(Control*) {
    UserDefaults::standard().setBool(true, kFirstLogin); // written to disk at once
    if (guideScrollview) {
        guideScrollview->removeFromSuperview();
        // Deleted later rather than now, because this runs inside the touch handler of a button
        // the guide owns.
        guideScrollview->deleteLater();
        guideScrollview = nullptr;
    }
}

bool IndexViewController::eventFilter(QObject* watched, QEvent* event) {
    // When the watched tab bar changes its stacking order, the guide is raised back above it; the
    // guide's own changes are ignored.
    if (event->type() == QEvent::ZOrderChange && guideScrollview && watched != guideScrollview) guideScrollview->raise();
    return BaseNavBarViewController::eventFilter(watched, event);
}
