#pragma once
#include "ResourcePageViewController.h"

// The firm's added services (insurance, cash on delivery and the like).
class AddServiceViewController : public ResourcePageViewController {
    Q_OBJECT
public:
    AddServiceViewController();
};
