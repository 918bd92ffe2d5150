#pragma once
#include "Button.h"
#include "TabBarController.h"

#include <QList>

// The application's root: two tabs whose drawn buttons lie over the tab bar. The member's
// tab is gated: a visitor who is not signed in gets the login stack instead.
class RootTabBarViewController : public TabBarController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void btnAction(Control* sender);
    void setSelectedTabarItem(int index);
    const QList<Button*>& buttons() const { return btnArray; }

private:
    static QString imageName(int tab, bool selected);
    QList<Button*> btnArray;
};
