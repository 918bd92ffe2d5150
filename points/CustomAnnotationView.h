#pragma once
#include "ImageView.h"
#include "Label.h"
#include "MapAnnotationView.h"

#include <QPointer>

class CustomCalloutView;

// The service point's pin: a 40 x 40 portrait that carries the point's name and, while
// selected, shows a bubble with that name above itself. The bubble is made on the first
// selection, with the name of that moment, and kept for the life of the pin.
class CustomAnnotationView : public MapAnnotationView {
    Q_OBJECT
public:
    CustomAnnotationView(std::shared_ptr<MapAnnotation> annotation, const QString& reuseIdentifier,
                         QWidget* parent = nullptr);

    CustomCalloutView* calloutView = nullptr;
    ImageView* portraitImageView = nullptr;
    Label* nameLabel = nullptr;

    QString name() const;
    void setName(const QString& name);
    QString portrait() const;
    void setPortrait(const QString& imageName);

    using MapAnnotationView::setSelected;
    void setSelected(bool selected, bool animated) override;
    bool pointInside(const Point& point) const override;

    // Tests: how often the selection reached the map's base view.
    int baseSelectionCalls() const { return baseSelectionCalls_; }

private:
    int baseSelectionCalls_ = 0;
};
