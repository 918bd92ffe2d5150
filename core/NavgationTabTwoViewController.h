#pragma once
#include "NavigationController.h"

// The member's tab's stack.
class NavgationTabTwoViewController : public NavigationController {
    Q_OBJECT
public:
    void viewDidLoad() override;
};
