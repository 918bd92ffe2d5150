#pragma once
#include "View.h"

#include <QObject>
#include <QPointer>
#include <any>
#include <functional>
#include <memory>

class NavigationController;
class TabBarController;
class Storyboard;
struct StoryboardSegue;

// A screen. Screens are shared: whatever refers to one (its navigation stack, a presented
// stack, a reply block or timer that captured it) keeps it alive. Its view is made on first
// access (loadView, then viewDidLoad) and detached from the window when the screen leaves.
class ViewController : public QObject, public std::enable_shared_from_this<ViewController> {
    Q_OBJECT
public:
    ViewController();
    ~ViewController() override;

    View* view();
    bool isViewLoaded() const { return !view_.isNull(); }
    // Builds the screen's root view; the default is a white view as large as the screen.
    virtual void loadView();
    void setView(View* view);

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    bool automaticallyAdjustsScrollViewInsets() const { return adjustsInsets_; }
    void setAutomaticallyAdjustsScrollViewInsets(bool adjusts) { adjustsInsets_ = adjusts; }

    ViewController* parentViewController() const { return parent_; }
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Modal presentation over the whole window. Animations are instant here; the completion
    // runs once the new screen is in place.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen presents, or else the presented stack this screen is in.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const;

    // Storyboard: the scene this screen was made from, and its segues.
    QString sceneIdentifier() const { return sceneIdentifier_; }
    QString storyboardName() const { return storyboardName_; }
    void performSegueWithIdentifier(const QString& identifier, const std::any& sender = {});
    virtual void prepareForSegue(StoryboardSegue& segue, const std::any& sender);
    virtual bool shouldPerformSegueWithIdentifier(const QString& /*identifier*/, const std::any& /*sender*/) { return true; }

    std::shared_ptr<ViewController> sharedFromThis() { return shared_from_this(); }
    // Takes the root views of screens out of `container`, so that deleting the container
    // never deletes a view whose screen is still alive.
    static void detachScreenViews(QWidget* container);
    static constexpr const char* kScreenViewProperty = "torvaskScreenView";
    // Whether this screen's view is in the window and shown.
    bool isVisible() const { return appeared_; }

    // The platform's containers drive these.
    void setParentViewController(ViewController* parent) { parent_ = parent; }
    void setSceneIdentifier(const QString& storyboard, const QString& scene) {
        storyboardName_ = storyboard;
        sceneIdentifier_ = scene;
    }
    virtual void beginAppearance(bool animated);
    virtual void endAppearance(bool animated);
    virtual void beginDisappearance(bool animated);
    virtual void endDisappearance(bool animated);
    // The screen shown to the user inside this one (a stack's top, a tab's selection).
    virtual ViewController* visibleChild() const { return nullptr; }

protected:
    // Containers show their children here, after their own viewDidLoad, as the phone does.
    virtual void containerDidLoad() {}

private:
    QPointer<View> view_;
    bool loading_ = false;
    QString title_;
    bool hidesBottomBarWhenPushed_ = false;
    bool adjustsInsets_ = true;
    ViewController* parent_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    QString storyboardName_;
    QString sceneIdentifier_;
    bool appeared_ = false;
    friend class Window;
};
