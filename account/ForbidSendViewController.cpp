/*
 * Registers the forbidden-goods screen as a resource page with its title and key.
 */
#include "ForbidSendViewController.h"

#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ForbidSendViewController)

ForbidSendViewController::ForbidSendViewController() : ResourcePageViewController(QStringLiteral("禁寄品"), QStringLiteral("fobbiden")) {}
