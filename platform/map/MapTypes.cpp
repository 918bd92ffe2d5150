/*
 * Converts between degrees and Web Mercator world pixels at any zoom, fractional ones included.
 */
#include "MapTypes.h"

#include <algorithm>
#include <numbers>

namespace WebMercator {

// Zoom 2 gives 1024 pixels; zoom 2.5 about 1448.
double worldSize(double zoom) { return tileSize * std::exp2(zoom); }

QPointF project(const Coordinate2D& c, double zoom) {
    const double size = worldSize(zoom);
    // Clamping keeps tan and 1/cos finite near the poles.
    const double lat = std::clamp(c.latitude, -maxLatitude, maxLatitude) * std::numbers::pi / 180.0;
    const double x = (c.longitude + 180.0) / 360.0 * size;
    const double y = (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0 * size;
    return {x, y};
}

Coordinate2D unproject(const QPointF& p, double zoom) {
    const double size = worldSize(zoom);
    // Longitude is not wrapped: x beyond the world gives more than 180.
    const double lon = p.x() / size * 360.0 - 180.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * p.y() / size);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lon};
}

} // namespace WebMercator
