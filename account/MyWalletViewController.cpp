/*
 * Gives the red-packets info page its title; InfoPageViewController builds everything else.
 */
#include "MyWalletViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(MyWalletViewController)

MyWalletViewController::MyWalletViewController() : InfoPageViewController(QStringLiteral("我的红包")) {}
