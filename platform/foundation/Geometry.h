/*
 * Plain value types for points, sizes, rectangles and insets in window points, with defaulted
 * equality and conversions to Qt's integer and real rectangles.
 */
#pragma once
#include <QRect>
#include <QRectF>

// Points of a screen 320 points wide; one point is one pixel of the window.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    // Rounds outward to whole pixels: x 0.5 with width 1 gives x 0 and width 2.
    QRect toQRect() const { return toQRectF().toAlignedRect(); }
    QRectF toQRectF() const { return QRectF(x, y, width, height); }
    static Rect fromQRect(const QRect& r) { return {double(r.x()), double(r.y()), double(r.width()), double(r.height())}; }
};
struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
};
