#pragma once
#include "BaseNavBarViewController.h"

// A screen that shows only its drawn bar with the title its scene gives it (and, as a
// stack root, no back button). It stands in for screens that are not built yet.
class TitledScreenViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
};
