#pragma once
#include "ResourcePageViewController.h"

// The goods the firm does not carry.
class ForbidSendViewController : public ResourcePageViewController {
    Q_OBJECT
public:
    ForbidSendViewController();
};
