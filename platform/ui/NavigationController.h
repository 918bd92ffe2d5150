#pragma once
#include "ViewController.h"

#include <vector>

// A navigation stack. Transitions are instant; appearance callbacks follow the phone's
// order (will-disappear, will-appear, did-disappear, did-appear) while the stack is shown.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    NavigationController();
    // Screens of the container that outlive it (a reply block still holds one) no longer
    // name it as their parent.
    ~NavigationController() override;
    explicit NavigationController(std::shared_ptr<ViewController> root);

    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers, bool animated = false);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    ViewController* rootViewController() const { return stack_.empty() ? nullptr : stack_.front().get(); }

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(ViewController* controller, bool animated);

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // The system bar (shown only while not hidden); screens here draw their own.
    View* navigationBar() const { return bar_; }

    void loadView() override;
    void containerDidLoad() override;
    ViewController* visibleChild() const override { return topViewController(); }
    // Whether the tab bar should hide for the current stack.
    bool hidesBottomBar() const;

private:
    void show(ViewController* incoming, ViewController* outgoing, bool animated);
    void layoutChild(ViewController* child);
    void updateBar();
    std::vector<std::shared_ptr<ViewController>> stack_;
    bool barHidden_ = false;
    View* bar_ = nullptr;
};
