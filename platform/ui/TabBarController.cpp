/*
 * Holds a list of child screens, shows one at a time filling its own view, and keeps a bar view
 * raised above that content. setViewControllers reparents the children. setSelectedIndex swaps
 * which child's view sits in the container and sends appearance callbacks around the swap.
 * showSelected does the attaching, which waits until the container's view is loaded.
 */
#include "TabBarController.h"

#include "NavigationController.h"
#include "Settings.h"

TabBarController::TabBarController() = default;

// Only children that still name this container are cleared, so a child already moved elsewhere
// keeps its new parent.
TabBarController::~TabBarController() {
    for (auto& c : tabs_)
        if (c && c->parentViewController() == this) c->setParentViewController(nullptr);
}

void TabBarController::loadView() {
    auto* v = new View(Rect{0, 0, Device::screenWidth(), Device::screenHeight()});
    v->setBackgroundColor(Qt::white);
    setView(v);
    // The bar is a child of the root view along its bottom edge, while the selected child's view
    // is given the full bounds underneath it.
    bar_ = new View(Rect{0, v->bounds().height - kTabBarHeight, v->bounds().width, kTabBarHeight}, v);
    bar_->setBackgroundColor(QColor(248, 248, 248));
    bar_->setObjectName("tabBar");
}

View* TabBarController::tabBar() {
    // Calling view() forces the view to load, so bar_ is never returned before it exists.
    view();
    return bar_;
}

void TabBarController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers) {
    for (auto& c : tabs_) c->setParentViewController(nullptr);
    tabs_ = controllers;
    for (auto& c : tabs_) c->setParentViewController(this);
    // The selection resets to 0 when the new list is too short. For example, index 3 with two tabs
    // becomes 0.
    if (selected_ >= int(tabs_.size())) selected_ = 0;
    if (isViewLoaded()) showSelected();
}

ViewController* TabBarController::selectedViewController() const {
    return selected_ >= 0 && selected_ < int(tabs_.size()) ? tabs_[size_t(selected_)].get() : nullptr;
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= int(tabs_.size()) || index == selected_) return;
    ViewController* outgoing = selectedViewController();
    selected_ = index;
    ViewController* incoming = selectedViewController();
    const bool visible = isVisible();
    // Appearance calls begin before the views swap and end after it, and only while the container
    // is visible.
    if (visible && outgoing) outgoing->beginDisappearance(false);
    if (visible && incoming) incoming->beginAppearance(false);
    if (outgoing && outgoing->isViewLoaded()) {
        outgoing->view()->hide();
        // The outgoing view is detached, not just hidden, so only the selected tab's view stays
        // under the container.
        outgoing->view()->setParent(nullptr);
    }
    showSelected();
    if (visible && outgoing) outgoing->endDisappearance(false);
    if (visible && incoming) incoming->endAppearance(false);
}

void TabBarController::showSelected() {
    if (!isViewLoaded()) return;
    ViewController* child = selectedViewController();
    if (child) {
        View* v = child->view();
        v->setParent(view());
        v->setFrame(view()->bounds());
        v->show();
    }
    updateTabBarVisibility();
}

void TabBarController::updateTabBarVisibility() {
    if (!bar_) return;
    auto* nav = dynamic_cast<NavigationController*>(selectedViewController());
    // The bar hides only when the selected tab is a navigation stack that asks to hide the bottom
    // bar. raise keeps the bar above a newly attached child view.
    bar_->setVisible(!(nav && nav->hidesBottomBar()));
    bar_->raise();
}
