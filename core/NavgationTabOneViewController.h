#pragma once
#include "NavigationController.h"

// The home tab's stack.
class NavgationTabOneViewController : public NavigationController {
    Q_OBJECT
public:
    void viewDidLoad() override;
};
