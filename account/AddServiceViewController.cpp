/*
 * Registers the added-services screen as a resource page with its fixed title and the key
 * "addService".
 */
#include "AddServiceViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(AddServiceViewController)

AddServiceViewController::AddServiceViewController() : ResourcePageViewController(QStringLiteral("增值服务"), QStringLiteral("addService")) {}
