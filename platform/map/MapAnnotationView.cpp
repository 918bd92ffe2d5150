/*
 * Positions an annotation's widget on the map in one coordinate space: bounds_ is the view's own
 * box from (0,0), frames_ holds each subview's frame in that space, and origin_ places (0,0) in
 * the map widget. relayout unites the bounds with every subview frame into drawn_, sizes the
 * widget to that union and shifts each child by it, so subviews left of or above the bounds still
 * show. MapMarkerView paints a pin or a location dot inside fixed bounds.
 */
#include "MapAnnotationView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

MapAnnotationView::MapAnnotationView(std::shared_ptr<MapAnnotation> annotation, const QString& reuseIdentifier,
                                     QWidget* parent)
    : View(parent), annotation_(std::move(annotation)), reuseIdentifier_(reuseIdentifier) {
    // The map decides which view a touch belongs to (a callout lies outside the bounds).
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

MapAnnotationView::~MapAnnotationView() {
    // The children go after this part of the view: they must not reach back into it.
    for (const QWidget* child : frames_.keys()) disconnect(const_cast<QWidget*>(child), nullptr, this, nullptr);
    frames_.clear();
}

void MapAnnotationView::setBounds(const Rect& bounds) {
    bounds_ = Rect{0, 0, bounds.width, bounds.height};
    relayout();
}

void MapAnnotationView::setCenterOffset(const Point& offset) {
    centerOffset_ = offset;
}

void MapAnnotationView::setSelected(bool selected, bool) {
    selected_ = selected;
    update();
}

bool MapAnnotationView::pointInside(const Point& p) const {
    return p.x >= 0 && p.y >= 0 && p.x < bounds_.width && p.y < bounds_.height;
}

void MapAnnotationView::addSubview(QWidget* child) {
    if (!child) return;
    if (!frames_.contains(child)) {
        // The frame is taken from the child's current geometry when it is not yet tracked;
        // removeSubview leaves that geometry at the old frame, so adding the child again restores
        // it.
        frames_.insert(child, ViewGeometry::frame(child));
        // A subview its owner destroys leaves the layout.
        connect(child, &QObject::destroyed, this, [this, child] { frames_.remove(child); });
    }
    child->setParent(this);
    child->show();
    child->raise();
    relayout();
}

void MapAnnotationView::removeSubview(QWidget* child) {
    if (!child || !frames_.contains(child)) return;
    disconnect(child, &QObject::destroyed, this, nullptr);
    // The view keeps the child, out of sight, at its frame: adding it again puts it back there.
    const Rect frame = frames_.take(child);
    child->hide();
    ViewGeometry::setFrame(child, frame);
    relayout();
}

void MapAnnotationView::setFrameOfSubview(QWidget* child, const Rect& frame) {
    if (!frames_.contains(child)) return;
    frames_.insert(child, frame);
    relayout();
}

Rect MapAnnotationView::convertRect(const Rect& rect, const QWidget* target) const {
    const QWidget* map = parentWidget();
    // The rect is in bounds coordinates; adding origin_ gives map coordinates, and for another
    // target the offset between the map and target within their window is added.
    Rect inMap{origin_.x + rect.x, origin_.y + rect.y, rect.width, rect.height};
    if (!target || target == map || !map) return inMap;
    const QPoint shift = map->mapTo(target->window(), QPoint(0, 0)) - target->mapTo(target->window(), QPoint(0, 0));
    return Rect{inMap.x + shift.x(), inMap.y + shift.y(), rect.width, rect.height};
}

void MapAnnotationView::placeOrigin(const Point& origin) {
    origin_ = origin;
    relayout();
}

void MapAnnotationView::relayout() {
    QRectF all = bounds_.toQRectF();
    for (auto it = frames_.cbegin(); it != frames_.cend(); ++it) all = all.united(it.value().toQRectF());
    // For example bounds 20 by 30 and a subview at (-40, -50, 100, 40) give drawn_ (-40, -50, 100,
    // 80): the widget goes to origin_ plus (-40, -50) and the subview to (0, 0).
    drawn_ = Rect{all.x(), all.y(), all.width(), all.height()};
    ViewGeometry::setFrame(this, Rect{origin_.x + drawn_.x, origin_.y + drawn_.y, drawn_.width, drawn_.height});
    for (auto it = frames_.cbegin(); it != frames_.cend(); ++it) {
        auto* child = const_cast<QWidget*>(it.key());
        const Rect& f = it.value();
        child->blockSignals(true);
        ViewGeometry::setFrame(child, Rect{f.x - drawn_.x, f.y - drawn_.y, f.width, f.height});
        child->blockSignals(false);
    }
    update();
}

void MapAnnotationView::paintEvent(QPaintEvent*) {
    if (backgroundColor().alpha() == 0) return;
    QPainter p(this);
    // Only the bounds are filled, offset by drawn_ so they land where the bounds lie within the
    // larger widget.
    p.fillRect(QRectF(-drawn_.x, -drawn_.y, bounds_.width, bounds_.height), backgroundColor());
}

MapMarkerView::MapMarkerView(std::shared_ptr<MapAnnotation> annotation, Style style, QWidget* parent)
    : MapAnnotationView(std::move(annotation), style == Style::Pin ? QStringLiteral("MapPin") : QStringLiteral("MapUserLocation"),
                        parent),
      style_(style) {
    if (style == Style::Pin) {
        setBounds(Rect{0, 0, 20, 30});
        setCenterOffset(Point{0, -15}); // the pin's tip on the point
    } else {
        setBounds(Rect{0, 0, 18, 18});
    }
}

void MapMarkerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (style_ == Style::UserLocation) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(QColor(0, 122, 255));
        p.drawEllipse(QRectF(2, 2, 14, 14));
        return;
    }
    p.setPen(QPen(QColor(150, 20, 20), 1));
    p.setBrush(QColor(220, 40, 40));
    QPainterPath path;
    // The outline runs from the tip at (10, 29) up the left side, over the top half of an 18-wide
    // circle and back to the tip; the white dot sits at its centre.
    path.moveTo(10, 29);
    path.cubicTo(4, 19, 1, 15, 1, 10);
    path.arcTo(QRectF(1, 1, 18, 18), 180, -180);
    path.cubicTo(19, 15, 16, 19, 10, 29);
    p.drawPath(path);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 7, 6, 6));
}
