/*
 * Declares the about-the-firm screen as a resource page that needs no members of its own.
 */
#pragma once
#include "ResourcePageViewController.h"

// About the firm.
class AboutTorvaskViewController : public ResourcePageViewController {
    Q_OBJECT
public:
    AboutTorvaskViewController();
};
