/*
 * Gives the points-rules info page its title; InfoPageViewController builds everything else.
 */
#include "IntegralRuleViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(IntegralRuleViewController)

IntegralRuleViewController::IntegralRuleViewController() : InfoPageViewController(QStringLiteral("积分规则")) {}
