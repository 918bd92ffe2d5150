/*
 * Runs a screen's life: it builds the root view lazily, links the screen to its containers and to
 * the screens it presents, and passes appearance calls down to the child on show. Presenting and
 * dismissing are checked here and then carried out by the shared Window, which calls back into the
 * appearance methods. Deleting a screen deletes its own view, but first takes out the root views
 * of other screens nested in it.
 */
#include "ViewController.h"

#include "Log.h"
#include "NavigationController.h"
#include "Settings.h"
#include "Storyboard.h"
#include "TabBarController.h"
#include "Window.h"

ViewController::ViewController() = default;

ViewController::~ViewController() {
    if (view_) {
        view_->hide();
        detachScreenViews(view_);
        // The QPointer is null here if the view was destroyed elsewhere, so this never deletes
        // twice.
        delete view_.data();
    }
}

void ViewController::detachScreenViews(QWidget* container) {
    // A screen's view lives exactly as long as its screen: views of other screens shown
    // inside this one (a stack's top, a tab) leave with their own screen, never with ours,
    // since a reply block may still hold that screen and reach into its views.
    for (QWidget* w : container->findChildren<QWidget*>()) {
        // Marked root views are cut loose before the delete below. Otherwise deleting this view
        // would also delete the views of screens still held elsewhere.
        if (w->property(kScreenViewProperty).toBool()) {
            w->hide();
            w->setParent(nullptr);
        }
    }
}

View* ViewController::view() {
    // loading_ stops a view() call made from inside loadView or viewDidLoad from starting a second
    // load. Such a call returns whatever view is set so far, which may be null during loadView.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // An override that sets no view gets a plain screen-sized view without the default white
        // background.
        if (!view_) setView(new View(Rect{0, 0, Device::screenWidth(), Device::screenHeight()}));
        viewDidLoad();
        // Containers add their children only after the subclass's viewDidLoad has finished.
        containerDidLoad();
        loading_ = false;
    }
    return view_.data();
}

void ViewController::loadView() {
    auto* v = new View(Rect{0, 0, Device::screenWidth(), Device::screenHeight()});
    v->setBackgroundColor(Qt::white);
    setView(v);
}

void ViewController::setView(View* view) {
    view_ = view;
    if (!view_) return;
    // The object name becomes the class name plus ".view", for example "Foo.view". The property
    // marks the view for detachScreenViews.
    view_->setObjectName(QString::fromUtf8(metaObject()->className()) + ".view");
    view_->setProperty(kScreenViewProperty, true);
}

NavigationController* ViewController::navigationController() const {
    // Returns the nearest enclosing navigation controller, or null at the top of the chain.
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tab = dynamic_cast<TabBarController*>(p)) return tab;
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    // A screen inside a presented stack has no presenting_ of its own, so the search climbs its
    // parents until it finds one.
    for (const ViewController* c = this; c; c = c->parent_)
        if (c->presenting_) return c->presenting_;
    return nullptr;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    // A screen that is already presented or already inside a container cannot be presented again.
    // Neither case throws; each only logs.
    if (controller->presenting_ || controller->parent_) {
        // The phone refuses to present a screen that is already on show; so do we.
        Log::info(QStringLiteral("Warning: attempt to present %1 which is already presented")
                      .arg(QString::fromUtf8(controller->metaObject()->className())));
        return;
    }
    ViewController* presenter = this;
    while (presenter->parent_) presenter = presenter->parent_;
    if (presenter->presented_) {
        Log::info(QStringLiteral("Warning: attempt to present %1 while a presentation is in progress")
                      .arg(QString::fromUtf8(controller->metaObject()->className())));
        return;
    }
    Window::shared()->present(presenter, std::move(controller), animated);
    // Window::present finishes synchronously, so the completion runs only after the new screen's
    // appearance calls.
    if (completion) completion();
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    ViewController* presenter = nullptr;
    ViewController* root = this;
    while (root->parent_) root = root->parent_;
    // What this stack itself presents is dismissed first. Only if it presents nothing is the stack
    // dismissed from whatever presented it. If neither applies, nothing happens and the completion
    // does not run.
    if (root->presented_) {
        presenter = root;
    } else if (ViewController* p = presentingViewController()) {
        presenter = p;
    }
    if (!presenter) return;
    Window::shared()->dismiss(presenter, animated);
    if (completion) completion();
}

void ViewController::performSegueWithIdentifier(const QString& identifier, const std::any& sender) {
    Storyboard::performSegue(this, identifier, sender);
}

void ViewController::prepareForSegue(StoryboardSegue&, const std::any&) {}

void ViewController::beginAppearance(bool animated) {
    // Loads the view before viewWillAppear, so the hook always sees a view. The parent's hook runs
    // before the visible child's.
    view();
    viewWillAppear(animated);
    if (ViewController* child = visibleChild()) child->beginAppearance(animated);
}

void ViewController::endAppearance(bool animated) {
    // Set before viewDidAppear, so isVisible is already true inside that hook. endDisappearance
    // clears it before viewDidDisappear in the same way.
    appeared_ = true;
    viewDidAppear(animated);
    if (ViewController* child = visibleChild()) child->endAppearance(animated);
}

void ViewController::beginDisappearance(bool animated) {
    viewWillDisappear(animated);
    if (ViewController* child = visibleChild()) child->beginDisappearance(animated);
}

void ViewController::endDisappearance(bool animated) {
    appeared_ = false;
    viewDidDisappear(animated);
    if (ViewController* child = visibleChild()) child->endDisappearance(animated);
}
