/*
 * Registers the about-the-firm screen and builds it as a resource page with its fixed title and
 * the key "aboutUs".
 */
#include "AboutTorvaskViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(AboutTorvaskViewController)

AboutTorvaskViewController::AboutTorvaskViewController() : ResourcePageViewController(QStringLiteral("关于汐垣"), QStringLiteral("aboutUs")) {}
