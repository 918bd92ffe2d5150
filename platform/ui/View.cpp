/*
 * Gives a QWidget the phone's view model: a frame set as geometry, a clamped alpha drawn through
 * an opacity effect, a background fill, a tag, and subviews kept in the widget's child order,
 * where later children are drawn on top. Subview calls place children in whatever contentContainer
 * returns, so a subclass can reroute them. The ViewGeometry helpers read and write frames and tags
 * on any QWidget, using the tag property on widgets that are not views.
 */
#include "View.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include "Keyboard.h"

View::View(QWidget* parent) : QWidget(parent) {}

View::View(const Rect& frame, QWidget* parent) : QWidget(parent) { setFrame(frame); }

void View::setFrame(const Rect& frame) { setGeometry(frame.toQRect()); }

Point View::center() const { return {x() + width() / 2.0, y() + height() / 2.0}; }

// Keeps the size and moves the frame so its middle lands on c. For example, centre (100, 50) with
// size 40×20 gives a frame at (80, 40).
void View::setCenter(const Point& c) { setFrame({c.x - width() / 2.0, c.y - height() / 2.0, double(width()), double(height())}); }

void View::setAlpha(double alpha) {
    alpha_ = qBound(0.0, alpha, 1.0);
    if (alpha_ >= 1.0) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha_);
    }
}

void View::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void View::setUserInteractionEnabled(bool enabled) { setAttribute(Qt::WA_TransparentForMouseEvents, !enabled); }

void View::addSubview(QWidget* view) {
    if (!view) return;
    QWidget* container = contentContainer();
    // Reparenting a view to the same parent again would be pointless, so it happens only when the
    // parent differs.
    if (view->parentWidget() != container) view->setParent(container);
    view->raise();
    // A view hidden on purpose stays hidden; otherwise it shows with its new parent.
    if (!view->testAttribute(Qt::WA_WState_ExplicitShowHide) || !view->testAttribute(Qt::WA_WState_Hidden))
        view->show();
}

void View::insertSubviewAtIndex(QWidget* view, int index) {
    addSubview(view);
    const QList<QWidget*> list = subviews();
    // After addSubview the new view is last in the list. The bound excludes that slot, so it never
    // stacks under itself. With [a, b, c], inserting d at 1 gives [a, d, b, c]; an out-of-range
    // index leaves d on top.
    if (index >= 0 && index < list.size() - 1) view->stackUnder(list.at(index));
}

void View::removeFromSuperview() {
    hide();
    setParent(nullptr);
}

void View::bringSubviewToFront(QWidget* view) {
    if (view) view->raise();
}

void View::sendSubviewToBack(QWidget* view) {
    if (view) view->lower();
}

QList<QWidget*> View::subviews() const {
    QList<QWidget*> out;
    // Lists the container's children, not this widget's, and skips top-level windows.
    const QWidget* container = const_cast<View*>(this)->contentContainer();
    for (QObject* child : container->children()) {
        if (auto* w = qobject_cast<QWidget*>(child); w && w->isWindow() == false) out << w;
    }
    return out;
}

QWidget* View::viewWithTag(int tag) {
    if (tag_ == tag) return this;
    // Walks the widget's own children level by level through a queue, so a nearer match wins over
    // a deeper one.
    QList<QWidget*> queue = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    while (!queue.isEmpty()) {
        QWidget* w = queue.takeFirst();
        if (ViewGeometry::tag(w) == tag) return w;
        queue << w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
    return nullptr;
}

void View::endEditing() { Keyboard::endEditing(this); }

void View::paintEvent(QPaintEvent*) {
    // A fully transparent background skips painting altogether.
    if (background_.alpha() == 0) return;
    QPainter p(this);
    p.fillRect(rect(), background_);
}

namespace ViewGeometry {
void setFrame(QWidget* widget, const Rect& frame) {
    if (widget) widget->setGeometry(frame.toQRect());
}
Rect frame(const QWidget* widget) { return widget ? Rect::fromQRect(widget->geometry()) : Rect{}; }
int tag(const QWidget* widget) {
    if (auto* v = qobject_cast<const View*>(widget)) return v->tag();
    // A widget with no tag property, or a null widget, reads as tag 0.
    return widget ? widget->property("tag").toInt() : 0;
}
} // namespace ViewGeometry
