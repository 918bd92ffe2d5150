#pragma once
#include "InfoPageViewController.h"

// The tools page: the app's tools, as the scene lists them.
class ToolViewController : public InfoPageViewController {
    Q_OBJECT
public:
    ToolViewController();
};
