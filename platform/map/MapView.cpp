/*
 * Draws a slippy map as a widget. The centre coordinate and a fractional zoom fix which world
 * pixels fill it, and paintEvent covers them with tiles from the shared MapTileLoader. Each
 * annotation's view is a child widget that placeView moves to its coordinate after any change of
 * centre, zoom, size or position. Dragging pans, a short press becomes a tap that selects the
 * annotation under it, and the wheel zooms by whole levels. The user's location comes from a
 * position module loaded at first need and is shown as one more annotation, which can also pull
 * the centre along.
 */
#include "MapView.h"

#include "Image.h"
#include "Log.h"
#include "MapTileLoader.h"
#include "ModuleLoader.h"
#include "PositionModule.h"
#include "Settings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// Ground drawn under every tile, and the outline of a tile not yet loaded.
const QColor backgroundColour(236, 233, 226);
const QColor gridColour(226, 222, 214);
// Movement in pixels below which a press still counts as a tap.
constexpr double dragThreshold = 4;
const QString kPositionModuleFile = QStringLiteral("libtorvask_position.so");

// Callers check for null, as the module may not load.
PositionModule* positionModule() {
    return loadModule<PositionModule>(kPositionModuleFile, QStringLiteral("position_module"));
}
} // namespace

// The failure mark taken here lets tiles that failed before this map existed be asked for at once
// rather than after their backoff.
MapView::MapView(const Rect& frame, QWidget* parent)
    : View(frame, parent), openedAfter_(MapTileLoader::shared().failureMark()) {
    setBackgroundColor(backgroundColour);
    // paintEvent fills the whole rectangle first, so Qt need not clear it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Both signals go through redrawIfShown, so a map repaints only for tiles it drew last time.
    connect(&MapTileLoader::shared(), &MapTileLoader::tileLoaded, this, &MapView::redrawIfShown);
    // Without this a tile that failed stays blank until the user moves the map.
    connect(&MapTileLoader::shared(), &MapTileLoader::tileRetryDue, this, &MapView::redrawIfShown);
}

MapView::~MapView() = default;

// ---- camera

QPointF MapView::centerWorld() const {
    // The centre in world pixels at the current, possibly fractional, zoom; every screen position
    // is measured from it.
    return WebMercator::project(center_, zoom_);
}

// The animation flag is unnamed and not used: the move is immediate.
void MapView::setCenterCoordinate(const Coordinate2D& center, bool) {
    if (!coordinateIsValid(center)) {
        Log::info(QStringLiteral("map centre (%1, %2) is no place: ignored").arg(center.latitude).arg(center.longitude));
        return;
    }
    // The map goes where it is sent and stays there: following the user would pull it back
    // with the next fix.
    stopFollowing();
    moveCenter(center);
}

// Unlike setCenterCoordinate it leaves tracking as it is and checks no coordinate; position fixes
// are checked before they come here.
void MapView::moveCenter(const Coordinate2D& center) {
    center_ = center;
    layoutAnnotations();
    update();
}

void MapView::setZoomLevel(double zoom, bool) {
    // NaN and infinities are dropped; any finite value is held within the zoom bounds.
    if (!std::isfinite(zoom)) return;
    zoom_ = std::clamp(zoom, minimumZoomLevel, maximumZoomLevel);
    layoutAnnotations();
    update();
}

void MapView::setShowsCompass(bool shows) {
    showsCompass_ = shows;
    update();
}

Point MapView::convertCoordinate(const Coordinate2D& coordinate, const QWidget* toView) const {
    // Example: the centre coordinate lands at (width/2, height/2), and a point 100 world pixels
    // east of it lands 100 pixels to the right.
    const QPointF world = WebMercator::project(coordinate, zoom_);
    const QPointF c = centerWorld();
    QPointF p(world.x() - c.x() + width() / 2.0, world.y() - c.y() + height() / 2.0);
    // For another widget, the difference of the two widgets' positions in the window is added, so
    // both must share a window.
    if (toView && toView != this) p = QPointF(mapTo(window(), QPoint(0, 0)) - toView->mapTo(window(), QPoint(0, 0))) + p;
    return Point{p.x(), p.y()};
}

Coordinate2D MapView::convertPoint(const Point& point, const QWidget* fromView) const {
    QPointF p(point.x, point.y);
    // The reverse of convertCoordinate: into this view's pixels, then world pixels, then degrees.
    if (fromView && fromView != this) p += QPointF(fromView->mapTo(window(), QPoint(0, 0)) - mapTo(window(), QPoint(0, 0)));
    const QPointF c = centerWorld();
    const QPointF world(c.x() + p.x() - width() / 2.0, c.y() + p.y() - height() / 2.0);
    return WebMercator::unproject(world, zoom_);
}

// ---- user location

void MapView::setUserTrackingMode(UserTrackingMode mode, bool) {
    trackingMode_ = mode;
    // Following needs a location, so any mode but None turns it on; None leaves the shown location
    // alone.
    if (mode != UserTrackingMode::None) setShowsUserLocation(true);
}

void MapView::stopFollowing() {
    // The user's location stays on show; only the map no longer moves with it.
    trackingMode_ = UserTrackingMode::None;
}

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    if (shows) startPositionSource();
    if (!shows && positionSource_) {
        // Nothing shows its fixes now: the source rests until the location is shown again.
        if (auto* module = positionModule()) module->stopUpdates(positionSource_);
    }
    // The annotation goes with the fixes; a later show makes a new one at the next fix.
    if (!shows && userAnnotation_) {
        removeAnnotation(userAnnotation_);
        userAnnotation_.reset();
        hasUserLocation_ = false;
    }
}

std::optional<Coordinate2D> MapView::userLocation() const {
    // No location until the first valid fix has arrived.
    if (!hasUserLocation_ || !userAnnotation_) return std::nullopt;
    return userAnnotation_->coordinate();
}

bool MapView::positionModuleLoaded() { return ModuleLoader::isLoaded(kPositionModuleFile); }

void MapView::startPositionSource() {
    // A source is made at most once per map; later shows only restart it, and after none or a
    // failed start nothing is retried.
    if (positionSourceTried_) {
        if (positionSource_) positionModule()->startUpdates(positionSource_);
        return;
    }
    positionSourceTried_ = true;
    // "location_source": empty for the system's own source, "none" for no source, otherwise
    // the Qt Positioning source of that name (such as "nmea", which plays recorded fixes) set
    // up by "location_parameters" ("nmea.source=/path/to/log.nmea&...").
    const QString name = Settings::value(QStringLiteral("location_source"));
    if (name == QLatin1String("none")) return;
    QVariantMap parameters;
    const QUrlQuery query(Settings::value(QStringLiteral("location_parameters")));
    // Example: nmea.source=/path/to/log.nmea gives the parameter nmea.source with that path as its
    // value.
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) parameters.insert(key, value);
    // Qt Positioning comes with the first map that shows the user's location, not with start-up.
    PositionModule* module = positionModule();
    if (module)
        positionSource_ = module->createSource(
            this, name, parameters, [this](double latitude, double longitude) { positionUpdated({latitude, longitude}); },
            [](int error) {
                Log::info(QStringLiteral("position source error %1: the map shows no user location").arg(error));
            });
    // A missing module, or a source it could not make, leaves the map without a location.
    if (!positionSource_) {
        Log::info(QStringLiteral("no position source: the map shows no user location"));
        return;
    }
    module->startUpdates(positionSource_);
}

void MapView::positionUpdated(const Coordinate2D& c) {
    // Fixes that name no place, or that arrive after the location was hidden, are dropped.
    if (!coordinateIsValid(c) || !showsUserLocation_) return;
    if (!userAnnotation_) {
        userAnnotation_ = std::make_shared<UserLocationAnnotation>();
        // The coordinate is set before addAnnotation, so the new view is placed at the fix at
        // once.
        userAnnotation_->setCoordinate(c);
        hasUserLocation_ = true;
        addAnnotation(userAnnotation_);
    } else {
        userAnnotation_->setCoordinate(c);
        hasUserLocation_ = true;
    }
    // Following moves the centre, which lays out every view; otherwise only the views move.
    if (trackingMode_ != UserTrackingMode::None)
        moveCenter(c);
    else
        layoutAnnotations();
}

// ---- annotations

QList<std::shared_ptr<MapAnnotation>> MapView::annotations() const {
    // In the order they were added.
    QList<std::shared_ptr<MapAnnotation>> out;
    for (const Entry& e : entries_) out.append(e.annotation);
    return out;
}

void MapView::addAnnotation(std::shared_ptr<MapAnnotation> annotation) {
    // Null, and an annotation already on the map, are ignored.
    if (!annotation) return;
    for (const Entry& e : entries_)
        if (e.annotation == annotation) return;
    // The delegate's view, or the map's own pin or blue dot when it gives none.
    MapAnnotationView* view = delegate_ ? delegate_->viewForAnnotation(this, annotation) : nullptr;
    if (!view) {
        const bool user = std::dynamic_pointer_cast<UserLocationAnnotation>(annotation) != nullptr;
        view = new MapMarkerView(annotation, user ? MapMarkerView::Style::UserLocation : MapMarkerView::Style::Pin);
    }
    // Set again because a view from the reuse pool may still carry its last annotation.
    view->setAnnotation(annotation);
    view->setParent(this);
    view->show();
    entries_.push_back(Entry{annotation, view});
    placeView(entries_.back());
    // A new view stacks above the others, so the selected one is raised back to the top.
    if (selected_) {
        if (MapAnnotationView* sv = viewForAnnotation(selected_)) sv->raise();
    }
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.annotation == annotation; });
    if (it == entries_.end()) return;
    // Deselecting first lets the delegate see the view before it leaves.
    if (selected_ == annotation) deselectAnnotation(selected_);
    if (MapAnnotationView* view = it->view) {
        view->hide();
        // Views without a reuse identifier are deleted; the others wait hidden in the pool for a
        // dequeue.
        if (view->reuseIdentifier().isEmpty())
            view->deleteLater();
        else
            reusePool_[view->reuseIdentifier()].append(view);
    }
    entries_.erase(it);
}

MapAnnotationView* MapView::viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const {
    for (const Entry& e : entries_)
        if (e.annotation == annotation) return e.view;
    return nullptr;
}

MapAnnotationView* MapView::dequeueReusableAnnotationViewWithIdentifier(const QString& identifier) {
    // Looking up an unknown identifier leaves an empty list in the pool.
    QList<QPointer<MapAnnotationView>>& pool = reusePool_[identifier];
    while (!pool.isEmpty()) {
        // The view pooled last comes out first.
        MapAnnotationView* view = pool.takeLast();
        // The QPointer is null once a pooled view was destroyed elsewhere; such entries are
        // skipped.
        if (!view) continue;
        view->prepareForReuse();
        return view;
    }
    return nullptr;
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation>& given, bool animated) {
    const std::shared_ptr<MapAnnotation> annotation = given;
    // Selecting the selection again does nothing and tells no delegate.
    if (!annotation || selected_ == annotation) return;
    MapAnnotationView* view = viewForAnnotation(annotation);
    if (!view) return;
    // The old view is deselected, and the delegate told, before the new one is selected.
    if (selected_) deselectAnnotation(selected_, animated);
    selected_ = annotation;
    view->setSelected(true, animated);
    view->raise();
    if (delegate_) delegate_->didSelectAnnotationView(this, view);
}

void MapView::deselectAnnotation(const std::shared_ptr<MapAnnotation>& given, bool animated) {
    // A copy: the caller may hand in the selection itself, which is reset below.
    const std::shared_ptr<MapAnnotation> annotation = given;
    if (!annotation || selected_ != annotation) return;
    selected_.reset();
    if (MapAnnotationView* view = viewForAnnotation(annotation)) {
        view->setSelected(false, animated);
        if (delegate_) delegate_->didDeselectAnnotationView(this, view);
    }
}

QList<std::shared_ptr<MapAnnotation>> MapView::selectedAnnotations() const {
    // At most one annotation is ever selected.
    if (!selected_) return {};
    return {selected_};
}

std::shared_ptr<MapAnnotation> MapView::annotationAtPoint(const Point& point) const {
    // The selected view is drawn on top; the others in reverse order of adding.
    auto takes = [&](const Entry& e) {
        // Disabled views never take a tap; the point is moved into the view's coordinates for
        // pointInside.
        if (!e.view || !e.view->isEnabled()) return false;
        const Point o = e.view->origin();
        return e.view->pointInside(Point{point.x - o.x, point.y - o.y});
    };
    if (selected_) {
        // The selected view is tested first, so a tap on it wins over views beneath it.
        for (const Entry& e : entries_)
            if (e.annotation == selected_ && takes(e)) return e.annotation;
    }
    // Then the latest added first, as it lies on top.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->annotation != selected_ && takes(*it)) return it->annotation;
    return nullptr;
}

void MapView::placeView(const Entry& e) {
    if (!e.view) return;
    // Example: a coordinate at (200, 300) with 20 x 40 bounds and centre offset (0, -20) puts the
    // origin at (190, 260).
    const Point p = convertCoordinate(e.annotation->coordinate());
    const Rect b = e.view->bounds();
    const Point offset = e.view->centerOffset();
    e.view->placeOrigin(Point{p.x - b.width / 2 + offset.x, p.y - b.height / 2 + offset.y});
}

void MapView::layoutAnnotations() {
    // Every view is placed again; called after each change of centre, zoom, size or fix.
    for (const Entry& e : entries_) placeView(e);
}

// ---- tiles

QString MapView::tileURL(int z, int x, int y) {
    QString url = Settings::value(QStringLiteral("map_tile_url"));
    // No template, no tiles: an empty address is never requested, and paintEvent draws only
    // outlines.
    if (url.isEmpty()) return url;
    // A template without a scheme is given http, and each placeholder becomes its number, so
    // .../{z}/{x}/{y}.png with z 3, x 5, y 2 becomes .../3/5/2.png.
    if (!url.contains(QStringLiteral("://"))) url.prepend(QStringLiteral("http://"));
    url.replace(QStringLiteral("{z}"), QString::number(z));
    url.replace(QStringLiteral("{x}"), QString::number(x));
    url.replace(QStringLiteral("{y}"), QString::number(y));
    return url;
}

void MapView::redrawIfShown(const QString& url) {
    // Tiles panned away since the last paint cause no redraw.
    if (shownTiles_.contains(url)) update();
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), backgroundColour);

    // Tiles come from the nearest whole level and are scaled by the rest: zoom 3.4 uses level 3 at
    // 2^0.4, about 1.32, so each tile covers about 338 pixels.
    const int z = int(std::clamp(std::round(zoom_), minimumZoomLevel, maximumZoomLevel));
    const double scale = std::exp2(zoom_ - z);
    const double tile = WebMercator::tileSize * scale;
    const QPointF c = centerWorld();
    // The view's top-left corner in world pixels.
    const double left = c.x() - width() / 2.0, top = c.y() - height() / 2.0;
    const int count = 1 << z;
    // Tile columns and rows touched by the first and last pixel; width() - 1 keeps an edge that
    // ends exactly on a tile boundary from asking for one tile more.
    const int x0 = int(std::floor(left / tile)), x1 = int(std::floor((left + width() - 1) / tile));
    const int y0 = int(std::floor(top / tile)), y1 = int(std::floor((top + height() - 1) / tile));

    tilesNeeded_ = 0;
    tilesDrawn_ = 0;
    QSet<QString> shown;
    // Smoothing only when tiles are scaled.
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1.0);
    for (int ty = y0; ty <= y1; ++ty) {
        if (ty < 0 || ty >= count) continue; // beyond the poles: background
        for (int tx = x0; tx <= x1; ++tx) {
            const QRectF target(tx * tile - left, ty * tile - top, tile, tile);
            // Columns wrap around the world: with 8 columns at level 3, column -1 is 7 and column
            // 9 is 1.
            const int wrapped = ((tx % count) + count) % count;
            const QString url = tileURL(z, wrapped, ty);
            ++tilesNeeded_;
            // Asking here also starts the load of any tile not yet in memory; the map's mark lets
            // older failures be retried at once.
            const QImage image = url.isEmpty() ? QImage() : MapTileLoader::shared().tile(url, openedAfter_);
            shown.insert(url);
            if (image.isNull()) {
                // Not there (yet): a faint outline keeps the ground readable while it loads.
                p.setPen(gridColour);
                p.drawRect(target.adjusted(0, 0, -1, -1));
                continue;
            }
            p.drawImage(target, image);
            ++tilesDrawn_;
        }
    }
    // Replaced, not merged, so redrawIfShown reacts only to what this paint needed.
    shownTiles_ = shown;

    const QString attribution = Settings::value(QStringLiteral("map_attribution"));
    if (!attribution.isEmpty()) {
        QFont f = Font::systemFontOfSize(8);
        p.setFont(f);
        // Right-aligned 4 pixels from the edge, 6 pixels wider than the text, just above the
        // bottom.
        const QRectF box(width() - 4 - QFontMetricsF(f).horizontalAdvance(attribution) - 6, height() - 14,
                         QFontMetricsF(f).horizontalAdvance(attribution) + 6, 12);
        p.fillRect(box, QColor(255, 255, 255, 180));
        p.setPen(QColor(80, 80, 80));
        p.drawText(box, Qt::AlignCenter, attribution);
    }

    if (showsCompass_) {
        // The map never turns: north is always up.
        p.setRenderHint(QPainter::Antialiasing);
        // A 30-pixel dial 10 pixels in from the top right corner; red points north.
        const QRectF dial(width() - 40, 10, 30, 30);
        p.setPen(QPen(QColor(160, 160, 160), 1));
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawEllipse(dial);
        QPainterPath north;
        north.moveTo(dial.center().x(), dial.top() + 4);
        north.lineTo(dial.center().x() + 5, dial.center().y());
        north.lineTo(dial.center().x() - 5, dial.center().y());
        north.closeSubpath();
        p.fillPath(north, QColor(220, 40, 40));
        QPainterPath south;
        south.moveTo(dial.center().x(), dial.bottom() - 4);
        south.lineTo(dial.center().x() + 5, dial.center().y());
        south.lineTo(dial.center().x() - 5, dial.center().y());
        south.closeSubpath();
        p.fillPath(south, QColor(140, 140, 140));
    }
}

void MapView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // Annotation positions depend on the half width and height, so they are placed again.
    layoutAnnotations();
}

// ---- touches

void MapView::mousePressEvent(QMouseEvent* event) {
    pressed_ = true;
    dragging_ = false;
    pressPoint_ = lastPoint_ = event->position();
    // Accepting the press makes the moves and the release come to this widget.
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF now = event->position();
    // Moves under the threshold leave the map still, so a shaky tap stays a tap.
    if (!dragging_ && QLineF(pressPoint_, now).length() < dragThreshold) return;
    if (!dragging_) stopFollowing(); // the user took the map: it stays where they leave it
    dragging_ = true;
    const QPointF delta = now - lastPoint_;
    lastPoint_ = now;
    // The world moves with the pointer, so the centre moves against it.
    const QPointF c = centerWorld() - delta;
    const double size = WebMercator::worldSize(zoom_);
    // Only y is held to the world, so the map cannot be pulled past the poles; x may leave it.
    const QPointF clamped(c.x(), std::clamp(c.y(), 0.0, size));
    center_ = WebMercator::unproject(clamped, zoom_);
    // Example: a centre dragged to longitude 190 comes back as -170.
    if (center_.longitude < -180) center_.longitude += 360;
    if (center_.longitude > 180) center_.longitude -= 360;
    layoutAnnotations();
    update();
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return;
    pressed_ = false;
    // A press that never became a drag is a tap.
    if (!dragging_) tapAt(Point{event->position().x(), event->position().y()});
    dragging_ = false;
    event->accept();
}

void MapView::tapAt(const Point& point) {
    const std::shared_ptr<MapAnnotation> hit = annotationAtPoint(point);
    if (hit) {
        selectAnnotation(hit, true);
        return;
    }
    // A tap on empty map clears the selection.
    if (selected_) deselectAnnotation(selected_, true);
}

void MapView::wheelEvent(QWheelEvent* event) {
    // A notch is 120; smaller deltas add up across events, so two of 60 make one step, and the
    // sign is kept for zooming out.
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / 120;
    wheelRemainder_ %= 120;
    // Zoom snaps to whole levels: 3.4 plus one notch gives 4.
    if (steps != 0) setZoomLevel(std::round(zoom_) + steps, true);
    event->accept();
}
