#pragma once
#include "View.h"

#include <QPainterPath>

// The bubble over a selected map pin: a translucent dark rounded rectangle whose bottom
// 10 points hold an arrow pointing down at the pin, drawn in code, with a shadow.
class CustomCalloutView : public View {
    Q_OBJECT
public:
    explicit CustomCalloutView(const Rect& frame, QWidget* parent = nullptr);

    // The bubble's outline in its own coordinates.
    QPainterPath getDrawPath() const;
    void drawInContext(QPainter& context) const;

    static constexpr double arrowHeight = 10;
    static constexpr double cornerRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
};
