#pragma once
#include "Clock.h"
#include "ScrollView.h"
#include "View.h"

#include <QStringList>
#include <memory>

class PageControl;
class TapGestureRecognizer;

// Receives taps on the carousel's images (by their index).
class SubScrollViewDelegate {
public:
    virtual ~SubScrollViewDelegate() = default;
    virtual void showDetailAtMagzID(int index) = 0;
};

// The home screen's banner strip: full-width images on a paging strip with translucent
// page dots, turned to the next page every 3 seconds for as long as the strip exists.
class SubScrollView : public View, public ScrollViewDelegate {
    Q_OBJECT
public:
    // `height` is the strip's and every image's height; `pageControlHeight` the y of the
    // page dots inside the view; `color` their background.
    SubScrollView(const Rect& frame, const QStringList& imageNames, double height, double pageControlHeight,
                  const QColor& color, QWidget* parent = nullptr);
    ~SubScrollView() override;

    void scrollTimer();
    void pageTurn(PageControl* sender);
    void scrollViewDidEndDecelerating(ScrollView* scrollView) override;
    void imgSingTap(TapGestureRecognizer* sender);

    // Not owned: whoever sets it keeps it alive while the carousel lives.
    SubScrollViewDelegate* delegate = nullptr;

    ScrollView* scrollView() const { return scrView; }
    PageControl* pageControl() const { return pageCtrl; }
    std::shared_ptr<Timer> timer() const { return myTimer; }

private:
    ScrollView* scrView = nullptr;
    PageControl* pageCtrl = nullptr;
    std::shared_ptr<Timer> myTimer;
};
