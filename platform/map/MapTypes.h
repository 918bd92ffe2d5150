#pragma once
#include <QPointF>
#include <cmath>

// A place on the earth in degrees.
struct Coordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate2D&) const = default;
};

// A coordinate that names a place: finite, latitude within ±90 and longitude within ±180.
inline bool coordinateIsValid(const Coordinate2D& c) {
    return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::abs(c.latitude) <= 90 &&
           std::abs(c.longitude) <= 180;
}

// The standard web-map projection (spherical Web Mercator) in the pixels of 256-pixel
// tiles: at zoom z the world is 256 x 2^z pixels wide and high, (0, 0) at its north-west
// corner. Latitudes beyond the projection's limit are held at it.
namespace WebMercator {
constexpr double tileSize = 256;
constexpr double maxLatitude = 85.0511287798066;
double worldSize(double zoom);
QPointF project(const Coordinate2D& coordinate, double zoom);
Coordinate2D unproject(const QPointF& point, double zoom);
} // namespace WebMercator
