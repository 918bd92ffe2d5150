/*
 * Registers the extended-services screen as an info page titled "扩展服务".
 */
#include "ExtraServiceViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ExtraServiceViewController)

ExtraServiceViewController::ExtraServiceViewController() : InfoPageViewController(QStringLiteral("扩展服务")) {}
