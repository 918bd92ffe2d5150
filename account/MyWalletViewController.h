#pragma once
#include "InfoPageViewController.h"

// The member's red packets: none are handed out yet, as the scene says.
class MyWalletViewController : public InfoPageViewController {
    Q_OBJECT
public:
    MyWalletViewController();
};
