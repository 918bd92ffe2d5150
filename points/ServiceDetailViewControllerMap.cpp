// The detail screen's map: the geocode of the point's address, its pin, and keeping the
// pin's bubble in view.
#include "CustomAnnotationView.h"
#include "CustomCalloutView.h"
#include "GeocodeAnnotation.h"
#include "Log.h"
#include "ServiceDetailViewController.h"

// An empty address or a missing search object sends nothing, so no pin appears. The request's
// second field is left empty.
void ServiceDetailViewController::searchGeocodeWithKey(const QString& key) {
    if (key.isEmpty() || !search) return;
    search->geocodeSearch(GeocodeSearchRequest{key, QString()});
}

void ServiceDetailViewController::onGeocodeSearchDone(GeocodeSearch*, const GeocodeSearchRequest&,
                                                      const GeocodeSearchResponse& response) {
    if (response.count == 0) return;
    QList<std::shared_ptr<GeocodeAnnotation>> annotations;
    for (const Geocode& geocode : response.geocodes) annotations.append(std::make_shared<GeocodeAnnotation>(geocode));
    // Only one place is a place: several leave the map as it is.
    if (annotations.size() != 1) return;
    // Zero results return before any annotation is built. The single result's coordinate gets the
    // pin, and the map then centres on it with animation.
    const Coordinate2D coordinate = annotations.constFirst()->coordinate();
    addAnnotationWithCooordinate(coordinate);
    if (mapView) mapView->setCenterCoordinate(coordinate, true);
}

void ServiceDetailViewController::didFailWithError(GeocodeSearch*, const GeocodeSearchRequest&, const QString& error) {
    Log::info(QStringLiteral("geocode failed: %1").arg(error));
}

// Each call makes a new pin and replaces the held pointer without removing an earlier pin from the
// map.
void ServiceDetailViewController::addAnnotationWithCooordinate(const Coordinate2D& coordinate) {
    if (!mapView) return;
    pointAnnotation = std::make_shared<PointAnnotation>();
    pointAnnotation->setCoordinate(coordinate);
    pointAnnotation->setTitle(QStringLiteral("OpenStreetMap"));
    pointAnnotation->setSubtitle(QStringLiteral("CustomAnnotationView"));
    mapView->addAnnotation(pointAnnotation);
}

MapAnnotationView* ServiceDetailViewController::viewForAnnotation(MapView* map,
                                                                  const std::shared_ptr<MapAnnotation>& annotation) {
    if (!std::dynamic_pointer_cast<PointAnnotation>(annotation)) return nullptr;
    auto* pin = qobject_cast<CustomAnnotationView*>(map->dequeueReusableAnnotationViewWithIdentifier(pinReuseIdentifier));
    if (!pin) {
        pin = new CustomAnnotationView(annotation, pinReuseIdentifier);
        pin->setCanShowCallout(false);
        pin->setDraggable(true);
        pin->setCalloutOffset(Point{0, -5});
    }
    // A reused view keeps the callout settings it was built with, but its picture and name are set
    // on every call. The name is empty until the detail model has loaded.
    pin->setPortrait(QStringLiteral("location-icon.png"));
    pin->setName(serviceDetailModel ? serviceDetailModel->Name.value_or(QString()) : QString());
    return pin;
}

void ServiceDetailViewController::didSelectAnnotationView(MapView* map, MapAnnotationView* view) {
    auto* pin = qobject_cast<CustomAnnotationView*>(view);
    if (!pin || !pin->calloutView) return;
    // The bubble's frame is taken in map coordinates and grown by 8 on every side, so it must
    // clear the map's edges by that margin. Only a bubble that sticks out moves the map.
    const Rect callout = pin->convertRect(pin->frameOfSubview(pin->calloutView), map);
    const Rect grown{callout.x - 8, callout.y - 8, callout.width + 16, callout.height + 16};
    const Rect frame = map->frame();
    const bool contains = grown.x >= frame.x && grown.y >= frame.y && grown.maxX() <= frame.maxX() &&
                          grown.maxY() <= frame.maxY();
    if (contains) return;
    // For example, a map frame of {0, 0, 320, 400} and a grown bubble from x = -20 to 80 give a
    // shift width of 20. The new centre point is then x = 140 instead of 160, which moves the
    // bubble 20 to the right.
    const Size shift = offsetToContainRect(grown, frame);
    const Point centre{frame.x + frame.width / 2 - shift.width, frame.y + frame.height / 2 - shift.height};
    map->setCenterCoordinate(map->convertPoint(centre, map), true);
}

// Left and top are zero or positive; right and bottom are zero or negative. On each axis the right
// or top value wins whenever it is non-zero, so a rect sticking out on both sides takes the
// right-hand shift.
Size ServiceDetailViewController::offsetToContainRect(const Rect& inner, const Rect& outer) {
    const float left = std::max(0.0f, float(outer.x) - float(inner.x));
    const float right = std::min(0.0f, float(outer.maxX()) - float(inner.maxX()));
    const float top = std::max(0.0f, float(outer.y) - float(inner.y));
    const float bottom = std::min(0.0f, float(outer.maxY()) - float(inner.maxY()));
    return Size{right != 0.0f ? right : left, top != 0.0f ? top : bottom};
}
