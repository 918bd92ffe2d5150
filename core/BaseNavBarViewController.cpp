/*
 * Builds the navigation bar that every screen draws for itself in viewDidLoad: a 320-wide bar
 * image, a centred white title in the 44-point band below the 20-point top strip, and a back
 * button. Subclasses fill titleLabel and may override backAction to change what the back button
 * does; screens at the bottom of a stack call hideBackButtonAsStackRoot to drop the button and
 * their stack's system bar.
 */
#include "BaseNavBarViewController.h"

#include "Image.h"
#include "NavigationController.h"

BaseNavBarViewController::BaseNavBarViewController() = default;

void BaseNavBarViewController::viewDidLoad() {
    // The base class loads first. The subviews then go onto the root view in this order, so the
    // title and the button are added after the bar image.
    ViewController::viewDidLoad();
    View* root = view();

    navBarImageView = new ImageView(Rect{0, 0, 320, 65}, "navBar.png");
    navBarImageView->setObjectName("navBar");
    root->addSubview(navBarImageView);

    titleLabel = new Label(Rect{0, 20, 320, 44});
    titleLabel->setObjectName("titleLabel");
    titleLabel->setTextAlignment(Qt::AlignCenter);
    titleLabel->setTextColor(Qt::white);
    titleLabel->setFont(Font::systemFontOfSize(20));
    titleLabel->setBackgroundColor(Qt::transparent);
    root->addSubview(titleLabel);

    leftBtn = new Button(Rect{0, 20, 88, 44});
    leftBtn->setObjectName("leftBtn");
    leftBtn->setImage("backBtn.png", ControlStateNormal);
    leftBtn->setTitleColor(Qt::gray, ControlStateHighlighted);
    // The tap goes through the virtual backAction, so a subclass's override receives it instead of
    // the default pop.
    leftBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { backAction(sender); });
    root->addSubview(leftBtn);
}

void BaseNavBarViewController::backAction(Control*) {
    // A screen that sits in no navigation stack ignores the tap.
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BaseNavBarViewController::hideBackButtonAsStackRoot() {
    if (leftBtn) leftBtn->setHidden(true);
    if (NavigationController* nav = navigationController()) nav->setNavigationBarHidden(true);
}
