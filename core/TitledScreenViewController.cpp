/*
 * Fills the drawn bar with the scene's title and hides its back button on a stack root.
 */
#include "TitledScreenViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(TitledScreenViewController)

void TitledScreenViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(title());
    if (property("stackRoot").toBool()) hideBackButtonAsStackRoot();
}
