/*
 * Keeps a stack of shared child screens, shows the top one's view over the whole container view
 * and draws a plain system bar above it. Every change to the stack goes through show(), which
 * swaps the visible views, rebuilds the bar, lets an enclosing tab bar controller update its
 * visibility and, only while the container is visible, sends the appearance callbacks around the
 * swap. Children are linked to the container as their parent when they enter the stack and
 * unlinked when they leave it.
 */
#include "NavigationController.h"

#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "Settings.h"
#include "TabBarController.h"

NavigationController::NavigationController() = default;

NavigationController::~NavigationController() {
    for (auto& c : stack_)
        if (c && c->parentViewController() == this) c->setParentViewController(nullptr);
}

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) setViewControllers({std::move(root)});
}

void NavigationController::loadView() {
    auto* v = new View(Rect{0, 0, Device::screenWidth(), Device::screenHeight()});
    v->setBackgroundColor(Qt::white);
    setView(v);
    // 64 points high, with the title and back button in its lower 44 points.
    bar_ = new View(Rect{0, 0, v->bounds().width, 64}, v);
    bar_->setBackgroundColor(QColor(247, 247, 247));
    bar_->setObjectName("systemNavigationBar");
}

void NavigationController::containerDidLoad() {
    // A stack set before the view loaded found no view to lay out into, so the top child is placed
    // now.
    if (ViewController* top = topViewController()) layoutChild(top);
    updateBar();
}

void NavigationController::layoutChild(ViewController* child) {
    if (!isViewLoaded() || !child) return;
    View* v = child->view();
    v->setParent(view());
    // The bar is raised after the child view is added so the child does not cover it.
    v->setFrame(view()->bounds());
    v->show();
    if (bar_) bar_->raise();
}

void NavigationController::updateBar() {
    if (!bar_) return;
    bar_->setVisible(!barHidden_);
    if (barHidden_) return;
    // A plain system bar: back arrow when there is somewhere to go back to, and the title.
    for (QWidget* w : bar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete w;
    auto* title = new Label(Rect{60, 20, bar_->bounds().width - 120, 44}, bar_);
    title->setTextAlignment(Qt::AlignCenter);
    title->setText(topViewController() ? topViewController()->title() : QString());
    if (stack_.size() > 1) {
        auto* back = new Button(Rect{0, 20, 60, 44}, bar_);
        back->setTitle(QStringLiteral("‹"));
        back->setTitleColor(QColor(0, 122, 255));
        back->addTarget(ControlEvent::TouchUpInside, [this](Control*) { popViewControllerAnimated(true); });
    }
    bar_->raise();
    // Widgets added to a parent that is already shown stay hidden until shown, so each is shown
    // here.
    for (QWidget* w : bar_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    updateBar();
}

bool NavigationController::hidesBottomBar() const {
    // Starts at 1: the root never hides the tab bar, while any pushed screen that asks for it
    // does.
    for (size_t i = 1; i < stack_.size(); ++i)
        if (stack_[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

void NavigationController::show(ViewController* incoming, ViewController* outgoing, bool animated) {
    const bool visible = isVisible();
    if (visible && outgoing) outgoing->beginDisappearance(animated);
    if (visible && incoming) incoming->beginAppearance(animated);
    // The outgoing view is detached from the container so only the incoming view stays under it.
    if (outgoing && outgoing->isViewLoaded()) {
        View* old = outgoing->view();
        old->hide();
        old->setParent(nullptr);
    }
    layoutChild(incoming);
    updateBar();
    // Run after the stack and bar have changed, so the tab bar is set for the new top screen.
    if (TabBarController* tabs = tabBarController()) tabs->updateTabBarVisibility();
    if (visible && outgoing) outgoing->endDisappearance(animated);
    if (visible && incoming) incoming->endAppearance(animated);
}

void NavigationController::setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers,
                                              bool animated) {
    auto keep = stack_; // the leaving screens live until the switch is done
    ViewController* outgoing = topViewController();
    // All old children are unlinked before the new ones are linked, so a controller in both lists
    // ends linked to this container.
    for (auto& c : stack_) c->setParentViewController(nullptr);
    stack_ = controllers;
    for (auto& c : stack_) c->setParentViewController(this);
    // Nothing is shown when the top stays the same controller, e.g. setting [C, B] over [A, B].
    if (topViewController() != outgoing) show(topViewController(), outgoing, animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    // A controller already in a stack is refused with an error, so no controller is in two stacks
    // at once.
    if (controller->parentViewController()) {
        Log::platformError(QStringLiteral("pushing %1, which is already in a stack")
                               .arg(QString::fromUtf8(controller->metaObject()->className())));
        return;
    }
    ViewController* outgoing = topViewController();
    controller->setParentViewController(this);
    stack_.push_back(std::move(controller));
    show(topViewController(), outgoing, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    // leaving holds the popped controller so it lives through show() and can be returned.
    auto leaving = stack_.back();
    stack_.pop_back();
    show(topViewController(), leaving.get(), animated);
    // Unlinked only after show, so its disappearance callbacks still run while it names this
    // container as its parent.
    leaving->setParentViewController(nullptr);
    return leaving;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(ViewController* controller,
                                                                                         bool animated) {
    std::vector<std::shared_ptr<ViewController>> popped;
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& c) { return c.get() == controller; });
    // Nothing is popped when the controller is not in the stack or is already the top; with [A, B,
    // C], popping to A returns [B, C] and leaves [A].
    if (it == stack_.end() || it + 1 == stack_.end()) return popped;
    popped.assign(it + 1, stack_.end());
    ViewController* outgoing = topViewController();
    stack_.erase(it + 1, stack_.end());
    show(topViewController(), outgoing, animated);
    // popped keeps the removed controllers alive past the erase; they are unlinked after show for
    // the same reason as a single pop.
    for (auto& c : popped) c->setParentViewController(nullptr);
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
    // On an empty stack the root is null, no element matches, and an empty list comes back.
    return popToViewController(rootViewController(), animated);
}
