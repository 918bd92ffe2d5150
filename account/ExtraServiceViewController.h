#pragma once
#include "InfoPageViewController.h"

// The extended services: links to the pages about the firm's services, as the scene lists them.
class ExtraServiceViewController : public InfoPageViewController {
    Q_OBJECT
public:
    ExtraServiceViewController();
};
