#pragma once
#include "ViewController.h"

#include <vector>

// Tabs of screens with a bar 49 points high at the bottom, laid over the content as on
// the phone. A tab's screen loads the first time its tab is shown.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    TabBarController();
    // Screens of the container that outlive it (a reply block still holds one) no longer
    // name it as their parent.
    ~TabBarController() override;

    void setViewControllers(const std::vector<std::shared_ptr<ViewController>>& controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    ViewController* selectedViewController() const;
    View* tabBar();
    void updateTabBarVisibility();

    void loadView() override;
    void containerDidLoad() override { showSelected(); }
    ViewController* visibleChild() const override { return selectedViewController(); }

    static constexpr double kTabBarHeight = 49;

private:
    void showSelected();
    std::vector<std::shared_ptr<ViewController>> tabs_;
    int selected_ = 0;
    View* bar_ = nullptr;
};
