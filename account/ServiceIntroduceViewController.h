#pragma once
#include "ResourcePageViewController.h"

// What the firm does and how the app serves it.
class ServiceIntroduceViewController : public ResourcePageViewController {
    Q_OBJECT
public:
    ServiceIntroduceViewController();
};
