/*
 * Draws the callout bubble as a translucent dark grey rounded box with an arrow at its bottom
 * centre, under a black drop shadow. paintEvent hands its painter to drawInContext, which fills
 * the outline that getDrawPath builds from bounds, arrowHeight and cornerRadius.
 */
#include "CustomCalloutView.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <cmath>

CustomCalloutView::CustomCalloutView(const Rect& frame, QWidget* parent) : View(frame, parent) {
    setBackgroundColor(Qt::transparent);
    // Black, fully opaque, right under the bubble, blurred by the system's default radius.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 255));
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(3);
    setGraphicsEffect(shadow);
}

QPainterPath CustomCalloutView::getDrawPath() const {
    const Rect b = bounds();
    const double minX = b.x, midX = b.x + b.width / 2, maxX = b.maxX(), minY = b.y;
    // The lowest arrowHeight of the bounds holds only the arrow, so the body ends above it and the
    // tip touches the bottom edge.
    const double bottom = b.maxY() - arrowHeight;
    const double r = cornerRadius;
    QPainterPath path;
    // Traced from just right of the arrow, through its tip, then clockwise round the four corners;
    // closeSubpath joins the last corner back to this start.
    path.moveTo(midX + arrowHeight, bottom);
    path.lineTo(midX, bottom + arrowHeight); // the arrow's tip on the bottom edge
    path.lineTo(midX - arrowHeight, bottom);
    // Each corner: a quarter circle tangent to both of its edges.
    path.lineTo(minX + r, bottom);
    path.arcTo(QRectF(minX, bottom - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(minX, minY + r);
    path.arcTo(QRectF(minX, minY, 2 * r, 2 * r), 180, -90);
    path.lineTo(maxX - r, minY);
    path.arcTo(QRectF(maxX - 2 * r, minY, 2 * r, 2 * r), 90, -90);
    path.lineTo(maxX, bottom - r);
    path.arcTo(QRectF(maxX - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);
    path.closeSubpath();
    return path;
}

void CustomCalloutView::drawInContext(QPainter& context) const {
    context.setRenderHint(QPainter::Antialiasing);
    context.fillPath(getDrawPath(), QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.8f));
}

void CustomCalloutView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    drawInContext(p);
}
