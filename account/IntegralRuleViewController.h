#pragma once
#include "InfoPageViewController.h"

// The points rules: nothing to earn or spend points on yet, as the scene says.
class IntegralRuleViewController : public InfoPageViewController {
    Q_OBJECT
public:
    IntegralRuleViewController();
};
