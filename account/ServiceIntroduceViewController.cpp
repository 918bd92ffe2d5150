/*
 * Gives the resource page its title and the serviceIntroduce HTML resource; the rest comes from
 * the base class.
 */
#include "ServiceIntroduceViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ServiceIntroduceViewController)

ServiceIntroduceViewController::ServiceIntroduceViewController() : ResourcePageViewController(QStringLiteral("服务介绍"), QStringLiteral("serviceIntroduce")) {}
