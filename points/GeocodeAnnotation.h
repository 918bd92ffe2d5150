#pragma once
#include "GeocodeSearch.h"
#include "MapAnnotation.h"

// A map annotation over one place a geocode found: its address as the title and its
// location, as text and as the coordinate.
class GeocodeAnnotation : public MapAnnotation {
public:
    explicit GeocodeAnnotation(const Geocode& geocode) : geocode(geocode) {}
    Geocode geocode;

    Coordinate2D coordinate() const override { return geocode.location; }
    QString title() const override { return geocode.formattedAddress; }
    QString subtitle() const override {
        return QString::asprintf("{%f, %f}", geocode.location.latitude, geocode.location.longitude);
    }
};
