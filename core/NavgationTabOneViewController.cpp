/*
 * When its view loads, the home tab's stack stores a shared reference to itself in the delegate's
 * navOne, where the delegate pops and pushes screens. Nothing is stored if no delegate is set yet.
 */
#include "NavgationTabOneViewController.h"

#include "AppDelegate.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(NavgationTabOneViewController)

void NavgationTabOneViewController::viewDidLoad() {
    NavigationController::viewDidLoad();
    if (AppDelegate* app = sharedAppDelegate())
        app->navOne = std::static_pointer_cast<NavigationController>(sharedFromThis());
}
