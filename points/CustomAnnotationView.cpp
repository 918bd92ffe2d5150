/*
 * Builds the service point's pin from a portrait and a zero-width name label, and on selection
 * attaches a callout bubble above it. setSelected builds the bubble once, reattaches it on later
 * selections and detaches it on deselection. pointInside counts taps on an attached bubble as hits
 * on the pin.
 */
#include "CustomAnnotationView.h"

#include "CustomCalloutView.h"
#include "Image.h"

CustomAnnotationView::CustomAnnotationView(std::shared_ptr<MapAnnotation> annotation, const QString& reuseIdentifier,
                                           QWidget* parent)
    : MapAnnotationView(std::move(annotation), reuseIdentifier, parent) {
    setBounds(Rect{0, 0, 40, 40});
    setBackgroundColor(Qt::transparent);

    portraitImageView = new ImageView(Rect{0, 0, 40, 40});
    portraitImageView->setObjectName(QStringLiteral("portraitImageView"));
    addSubview(portraitImageView);

    // No width: the name rides along with the pin without showing on it.
    nameLabel = new Label(Rect{40, 0, 0, 40});
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setBackgroundColor(Qt::transparent);
    nameLabel->setTextAlignment(Qt::AlignCenter);
    nameLabel->setTextColor(Qt::white);
    nameLabel->setFont(Font::systemFontOfSize(13));
    addSubview(nameLabel);
}

QString CustomAnnotationView::name() const { return nameLabel->text(); }
void CustomAnnotationView::setName(const QString& name) { nameLabel->setText(name); }
QString CustomAnnotationView::portrait() const { return portraitImageView->imageName(); }
void CustomAnnotationView::setPortrait(const QString& imageName) { portraitImageView->setImage(imageName); }

void CustomAnnotationView::setSelected(bool selected, bool animated) {
    // A call that would not change the selection stops here, so the base view is not told again
    // and baseSelectionCalls_ does not grow.
    if (selected == isSelected()) return;
    if (selected) {
        if (!calloutView) {
            const Rect b = bounds();
            const Point offset = calloutOffset();
            // The centre lies half the pin's height above its top, shifted by calloutOffset();
            // with 40 x 40 bounds at the origin and a zero offset it is (20, -20), so the 100 x 70
            // bubble spans x -30..70 and y -55..15.
            const Point centre{b.width * 0.5 + offset.x, -b.height * 0.5 + offset.y};
            calloutView = new CustomCalloutView(Rect{centre.x - 50, centre.y - 35, 100, 70});
            calloutView->setObjectName(QStringLiteral("calloutView"));
            auto* label = new Label(Rect{0, 10, 100, 30}, calloutView);
            label->setObjectName(QStringLiteral("calloutLabel"));
            label->setBackgroundColor(Qt::transparent);
            label->setTextColor(Qt::white);
            label->setTextAlignment(Qt::AlignCenter);
            label->setFont(Font::systemFontOfSize(13));
            // The name is copied in once; a later setName changes nameLabel but not this bubble.
            label->setText(name());
        }
        addSubview(calloutView);
    } else if (calloutView) {
        removeSubview(calloutView); // kept, out of sight, for the next selection
    }
    ++baseSelectionCalls_;
    MapAnnotationView::setSelected(selected, animated);
}

bool CustomAnnotationView::pointInside(const Point& point) const {
    if (MapAnnotationView::pointInside(point)) return true;
    if (!isSelected() || !calloutView || !hasSubview(calloutView)) return false;
    // The point is moved into the bubble's own coordinates; the test is half-open, so a point
    // exactly on its right or bottom edge misses.
    const Rect f = frameOfSubview(calloutView);
    const Point local{point.x - f.x, point.y - f.y};
    return local.x >= 0 && local.y >= 0 && local.x < f.width && local.y < f.height;
}
