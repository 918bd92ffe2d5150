#include "Window.h"

#include "Button.h"
#include "Image.h"
#include "ImageView.h"
#include "Settings.h"

#include <QChildEvent>

namespace {
Window*& slot() {
    static Window* window = nullptr;
    return window;
}
} // namespace

Window* Window::shared() {
    if (!slot()) slot() = new Window();
    return slot();
}

void Window::reset() {
    Window* w = slot();
    slot() = nullptr;
    if (!w) return;
    ViewController::detachScreenViews(w);
    w->layers_.clear();
    w->root_.reset();
    w->deleteLater();
}

Window::Window() {
    setWindowTitle(QStringLiteral("汐垣"));
    setFixedSize(int(Device::screenWidth()), int(Device::screenHeight()));
    setAttribute(Qt::WA_DeleteOnClose, false);
    overlay_ = new QWidget(this);
    overlay_->setObjectName("overlayLayer");
    overlay_->setGeometry(rect());
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->show();
}

void Window::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The pictures in view decode side by side on worker threads while the window readies
    // its first paint, instead of one after another within it.
    QStringList pictures;
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->visibleRegion().isEmpty()) continue;
        if (auto* view = qobject_cast<ImageView*>(widget)) {
            if (!view->isDecoded()) pictures << view->imageName();
        } else if (auto* button = qobject_cast<Button*>(widget)) {
            pictures << button->currentBackgroundImageName() << button->currentImageName();
        }
    }
    Image::prefetch(pictures);
}

void Window::resizeEvent(QResizeEvent*) {
    overlay_->setGeometry(rect());
    if (root_ && root_->isViewLoaded()) root_->view()->setGeometry(rect());
}

void Window::raiseOverlays() {
    if (raisingOverlays_) return;
    raisingOverlays_ = true;
    overlay_->raise();
    // Alerts and the HUD put their own full-window widgets on the window; keep them on top,
    // in the order they are in among themselves. Children are listed bottom to top, and each
    // raise reorders the list: go through a copy, or an overlay is passed over.
    const QObjectList stacked = children();
    for (QObject* child : stacked)
        if (auto* w = qobject_cast<QWidget*>(child); w && w->property("overlay").toBool()) w->raise();
    raisingOverlays_ = false;
}

bool Window::isOverlay(const QObject* child) const {
    return child == overlay_ || child->property("overlay").toBool();
}

void Window::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    QObject* child = event->child();
    if (event->added() && child->isWidgetType()) {
        // A child comes in on top of the others, and may be raised later: watch it, so that
        // nothing but an overlay is ever drawn over the overlays.
        child->installEventFilter(this);
        if (overlay_ && !isOverlay(child)) raiseOverlays();
    } else if (event->removed()) {
        child->removeEventFilter(this);
    }
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ZOrderChange && watched->parent() == this && !isOverlay(watched)) raiseOverlays();
    return QWidget::eventFilter(watched, event);
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    if (root_ && root_->isViewLoaded()) {
        root_->beginDisappearance(false);
        root_->view()->hide();
        root_->view()->setParent(nullptr);
        root_->endDisappearance(false);
    }
    root_ = std::move(root);
    if (!root_) return;
    root_->beginAppearance(false);
    View* v = root_->view();
    v->setParent(this);
    v->setGeometry(rect());
    v->show();
    v->lower();
    root_->endAppearance(false);
}

ViewController* Window::topLayer() const { return layers_.empty() ? root_.get() : layers_.back().get(); }

ViewController* Window::visibleViewController() const {
    ViewController* c = topLayer();
    while (c && c->visibleChild()) c = c->visibleChild();
    return c;
}

void Window::present(ViewController* presenter, std::shared_ptr<ViewController> controller, bool animated) {
    ViewController* covered = topLayer();
    presenter->presented_ = controller;
    controller->presenting_ = presenter;
    layers_.push_back(controller);
    if (covered) covered->beginDisappearance(animated);
    controller->beginAppearance(animated);
    View* v = controller->view();
    v->setParent(this);
    v->setGeometry(rect());
    v->show();
    v->raise(); // the overlays rise above it again as it does
    if (covered) covered->endDisappearance(animated);
    controller->endAppearance(animated);
}

void Window::dismiss(ViewController* presenter, bool animated) {
    auto presented = presenter->presented_;
    if (!presented) return;
    // Dismissing a presentation also dismisses every presentation above it.
    auto it = std::find(layers_.begin(), layers_.end(), presented);
    if (it == layers_.end()) return;
    std::vector<std::shared_ptr<ViewController>> leaving(it, layers_.end());
    layers_.erase(it, layers_.end());
    ViewController* uncovered = topLayer();
    ViewController* top = leaving.back().get();
    top->beginDisappearance(animated);
    if (uncovered) uncovered->beginAppearance(animated);
    for (auto& c : leaving) {
        if (c->isViewLoaded()) {
            c->view()->hide();
            c->view()->setParent(nullptr);
        }
        if (c->presenting_) c->presenting_->presented_.reset();
        c->presenting_ = nullptr;
    }
    top->endDisappearance(animated);
    if (uncovered) uncovered->endAppearance(animated);
}
