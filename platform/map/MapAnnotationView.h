#pragma once
#include "MapAnnotation.h"
#include "View.h"

#include <QHash>
#include <memory>

// The view that marks an annotation on a map. It has its own rectangle, `bounds`, which the
// map centres on the annotation's point (moved by `centerOffset`); subviews are placed in
// the view's coordinates and may stand outside the bounds (a callout above a pin): the view
// draws them all. Touches go to the map, which asks `pointInside` whether a tap belongs to
// the view. A map reuses views by their reuse identifier.
class MapAnnotationView : public View {
    Q_OBJECT
public:
    MapAnnotationView(std::shared_ptr<MapAnnotation> annotation, const QString& reuseIdentifier,
                      QWidget* parent = nullptr);
    ~MapAnnotationView() override;

    std::shared_ptr<MapAnnotation> annotation() const { return annotation_; }
    void setAnnotation(std::shared_ptr<MapAnnotation> annotation) { annotation_ = std::move(annotation); }
    QString reuseIdentifier() const { return reuseIdentifier_; }

    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point centerOffset() const { return centerOffset_; }
    void setCenterOffset(const Point& offset);
    Point calloutOffset() const { return calloutOffset_; }
    void setCalloutOffset(const Point& offset) { calloutOffset_ = offset; }
    bool canShowCallout() const { return canShowCallout_; }
    void setCanShowCallout(bool shows) { canShowCallout_ = shows; }
    bool isDraggable() const { return draggable_; }
    void setDraggable(bool draggable) { draggable_ = draggable; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);

    // Whether a point in the view's coordinates belongs to it: by default, inside its bounds.
    virtual bool pointInside(const Point& point) const;

    // Subviews in the view's coordinates, inside its bounds or not.
    void addSubview(QWidget* child);
    void removeSubview(QWidget* child);
    bool hasSubview(const QWidget* child) const { return frames_.contains(child); }
    Rect frameOfSubview(const QWidget* child) const { return frames_.value(child); }
    void setFrameOfSubview(QWidget* child, const Rect& frame);
    // A rectangle of the view's coordinates in `target`'s (the map view, or any widget).
    Rect convertRect(const Rect& rect, const QWidget* target) const;

    // Before a view is handed out again by the map's reuse pool.
    virtual void prepareForReuse() {}

    // The map's side: where the view's (0, 0) is, in the map's coordinates.
    void placeOrigin(const Point& origin);
    Point origin() const { return origin_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    std::shared_ptr<MapAnnotation> annotation_;
    QString reuseIdentifier_;
    Rect bounds_;
    Point centerOffset_, calloutOffset_;
    bool canShowCallout_ = true;
    bool draggable_ = false;
    bool enabled_ = true;
    bool selected_ = false;
    Point origin_;
    Rect drawn_; // the bounds and every subview, in the view's coordinates
    QHash<const QWidget*, Rect> frames_;
};

// The map's own marker for an annotation its delegate gives no view: a drawn pin, or a blue
// dot for the user's location.
class MapMarkerView : public MapAnnotationView {
    Q_OBJECT
public:
    enum class Style { Pin, UserLocation };
    MapMarkerView(std::shared_ptr<MapAnnotation> annotation, Style style, QWidget* parent = nullptr);
    Style style() const { return style_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
};
