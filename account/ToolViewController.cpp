/*
 * Registers the tools page and gives it its title, "工具".
 */
#include "ToolViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ToolViewController)

ToolViewController::ToolViewController() : InfoPageViewController(QStringLiteral("工具")) {}
