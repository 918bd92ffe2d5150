/*
 * When its view loads, the member's tab's stack stores a shared reference to itself in the
 * delegate's navTwo, which stays empty until then. Nothing is stored if no delegate is set yet.
 */
#include "NavgationTabTwoViewController.h"

#include "AppDelegate.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(NavgationTabTwoViewController)

void NavgationTabTwoViewController::viewDidLoad() {
    NavigationController::viewDidLoad();
    if (AppDelegate* app = sharedAppDelegate())
        app->navTwo = std::static_pointer_cast<NavigationController>(sharedFromThis());
}
