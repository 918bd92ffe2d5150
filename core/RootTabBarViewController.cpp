/*
 * Builds the root tab bar's own buttons and keeps their pictures in step with the selected tab.
 * viewDidLoad hands the controller to the app delegate and lays one button per title over the tab
 * bar. btnAction handles taps and setSelectedTabarItem switches tabs from other code; both swap
 * the selected and unselected pictures before calling setSelectedIndex. btnArray is indexed by
 * tab, and each button's tag equals its index.
 */
#include "RootTabBarViewController.h"

#include "AppDelegate.h"
#include "SignInRecord.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(RootTabBarViewController)

QString RootTabBarViewController::imageName(int tab, bool selected) {
    // Tab 1 selected gives "tabBarItem11.png", and tab 0 unselected gives "tabBarItem00.png".
    return QStringLiteral("tabBarItem%1%2.png").arg(tab).arg(selected ? 1 : 0);
}

void RootTabBarViewController::viewDidLoad() {
    TabBarController::viewDidLoad();
    if (AppDelegate* app = sharedAppDelegate())
        app->tabBarVC = std::static_pointer_cast<RootTabBarViewController>(sharedFromThis());

    auto* container = new View(Rect{0, 0, 320, 49});
    container->setObjectName("tabButtons");
    // The titles only count the buttons; the pictures carry the words.
    const QStringList titles = {QStringLiteral("首页"), QStringLiteral("我的汐垣")};
    QList<Button*> list;
    for (int i = 0; i < titles.size(); ++i) {
        // Each button is 160 wide, so two buttons fill the 320-point container and tab 1 starts at
        // x = 160.
        auto* button = new Button(Rect{160.0 * i, 0, 160, 49});
        button->setObjectName(QStringLiteral("tabButton%1").arg(i));
        button->setTag(i);
        button->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { btnAction(sender); });
        button->setBackgroundColor(Qt::white);
        // Only tab 0 starts with its selected picture.
        button->setBackgroundImage(i == 0 ? imageName(0, true) : imageName(i, false), ControlStateNormal);
        button->setContentVerticalAlignment(Qt::AlignBottom);
        container->addSubview(button);
        list << button;
    }
    btnArray = list;
    tabBar()->addSubview(container);
}

void RootTabBarViewController::btnAction(Control* sender) {
    const int tag = sender->tag();
    AppDelegate* app = sharedAppDelegate();
    // The tapped index is recorded before the login gate, so a gated tap still updates
    // selectedTabIndex.
    if (app) app->selectedTabIndex = tag;
    if (tag == 1 && !SignInRecord::isLogin()) {
        if (app && app->loginNv) presentViewController(app->loginNv, true);
        return;
    }
    if (tag == selectedIndex()) return;
    static_cast<Button*>(sender)->setBackgroundImage(imageName(tag, true), ControlStateNormal);
    // The old tab is unmarked before setSelectedIndex moves the selection; in the other order this
    // line would unmark the new tab.
    btnArray.at(selectedIndex())->setBackgroundImage(imageName(btnArray.at(selectedIndex())->tag(), false),
                                                     ControlStateNormal);
    setSelectedIndex(tag);
}

void RootTabBarViewController::setSelectedTabarItem(int index) {
    Button* current = btnArray.value(selectedIndex());
    // value() gives null for an index outside the list, so a bad current or requested index is
    // ignored rather than read out of range.
    if (!current || current->tag() == index) return;
    Button* next = btnArray.value(index);
    if (!next) return;
    next->setBackgroundImage(imageName(index, true), ControlStateNormal);
    current->setBackgroundImage(imageName(current->tag(), false), ControlStateNormal);
    setSelectedIndex(next->tag());
}
