#pragma once
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "View.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class MapView;

enum class UserTrackingMode { None, Follow, FollowWithHeading };

// What the map asks of its owner; every method is optional.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // The view for an annotation; nullptr lets the map draw its own marker.
    virtual MapAnnotationView* viewForAnnotation(MapView*, const std::shared_ptr<MapAnnotation>&) { return nullptr; }
    virtual void didSelectAnnotationView(MapView*, MapAnnotationView*) {}
    virtual void didDeselectAnnotationView(MapView*, MapAnnotationView*) {}
};

// A map of raster tiles in the standard web-map scheme (Web Mercator, 256-pixel tiles,
// addresses from the "{z}/{x}/{y}" template in the setting "map_tile_url"), with a centre
// and a zoom level, dragged to pan and turned with the wheel to zoom. Tiles come from the
// shared tile loader (memory, disk cache, then the network); a tile not (yet) there is
// drawn as the plain background, so the map never waits; one that failed is asked for again
// when the loader says its backoff is over, and at once by a map made after it failed, so a
// map left on show fills in when the network comes back. Annotations are marked by their
// views, which the delegate gives (and may reuse by identifier); a tap selects the
// annotation whose view takes it, a tap elsewhere deselects. Where the system has a
// position source, the user's location shows as a dot and the follow mode keeps it centred,
// until the map is moved: a drag or a new centre ends the mode (the dot stays), while a
// zoom keeps it.
class MapView : public View {
    Q_OBJECT
public:
    explicit MapView(const Rect& frame, QWidget* parent = nullptr);
    ~MapView() override;

    MapViewDelegate* delegate() const { return delegate_; }
    void setDelegate(MapViewDelegate* delegate) { delegate_ = delegate; }

    Coordinate2D centerCoordinate() const { return center_; }
    // Animations are instant here: the map arrives at once. Ends the follow mode.
    void setCenterCoordinate(const Coordinate2D& center, bool animated = false);
    double zoomLevel() const { return zoom_; }
    void setZoomLevel(double zoom, bool animated = false);
    static constexpr double minimumZoomLevel = 2;
    static constexpr double maximumZoomLevel = 18;

    bool showsCompass() const { return showsCompass_; }
    void setShowsCompass(bool shows);
    UserTrackingMode userTrackingMode() const { return trackingMode_; }
    void setUserTrackingMode(UserTrackingMode mode, bool animated = false);
    bool showsUserLocation() const { return showsUserLocation_; }
    void setShowsUserLocation(bool shows);
    // The user's last known place, when a position source gave one.
    std::optional<Coordinate2D> userLocation() const;
    bool hasPositionSource() const { return positionSource_ != nullptr; }
    // Whether the position module has been loaded in this process.
    static bool positionModuleLoaded();

    // Between coordinates and points of `view` (this map when null).
    Point convertCoordinate(const Coordinate2D& coordinate, const QWidget* toView = nullptr) const;
    Coordinate2D convertPoint(const Point& point, const QWidget* fromView = nullptr) const;

    QList<std::shared_ptr<MapAnnotation>> annotations() const;
    void addAnnotation(std::shared_ptr<MapAnnotation> annotation);
    void removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation);
    MapAnnotationView* viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const;
    // A view of a removed annotation kept for reuse under `identifier`, or nullptr.
    MapAnnotationView* dequeueReusableAnnotationViewWithIdentifier(const QString& identifier);

    void selectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated = false);
    void deselectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated = false);
    QList<std::shared_ptr<MapAnnotation>> selectedAnnotations() const;
    // The annotation whose view takes a tap at `point` (map coordinates), topmost first.
    std::shared_ptr<MapAnnotation> annotationAtPoint(const Point& point) const;

    // The address of a tile from the template; empty when there is no template.
    static QString tileURL(int z, int x, int y);
    // Tiles of the last drawing: how many the view needed, and how many it had images for.
    int tilesNeeded() const { return tilesNeeded_; }
    int tilesDrawn() const { return tilesDrawn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Entry {
        std::shared_ptr<MapAnnotation> annotation;
        QPointer<MapAnnotationView> view;
    };
    QPointF centerWorld() const;
    void moveCenter(const Coordinate2D& center);
    void stopFollowing();
    void layoutAnnotations();
    void placeView(const Entry& entry);
    void tapAt(const Point& point);
    void startPositionSource();
    void positionUpdated(const Coordinate2D& coordinate);
    void redrawIfShown(const QString& url);

    MapViewDelegate* delegate_ = nullptr;
    Coordinate2D center_{39.9042, 116.4074};
    double zoom_ = 12;
    bool showsCompass_ = true;
    UserTrackingMode trackingMode_ = UserTrackingMode::None;
    bool showsUserLocation_ = false;
    // From the position module (loaded with the first map that shows the user's location), a
    // child of this map.
    QPointer<QObject> positionSource_;
    bool positionSourceTried_ = false;
    std::shared_ptr<UserLocationAnnotation> userAnnotation_;
    bool hasUserLocation_ = false;

    std::vector<Entry> entries_;
    std::shared_ptr<MapAnnotation> selected_;
    QHash<QString, QList<QPointer<MapAnnotationView>>> reusePool_;

    bool pressed_ = false;
    bool dragging_ = false;
    QPointF pressPoint_, lastPoint_;
    int wheelRemainder_ = 0;
    int tilesNeeded_ = 0;
    int tilesDrawn_ = 0;
    QSet<QString> shownTiles_; // the addresses the last drawing asked for
    // The tile failures before this map was made: those tiles are asked for again at once.
    const quint64 openedAfter_;
};
