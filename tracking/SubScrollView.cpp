/*
 * Shows a paging strip of images, each page 320 wide, with a page control and a repeating
 * three-second timer. On each tick the timer advances the control, and pageTurn scrolls to the
 * control's page. A manual swipe sets the control when it stops, and a tap reports the image's tag
 * to the delegate.
 */
#include "SubScrollView.h"

#include "ImageView.h"
#include "PageControl.h"
#include "TapGestureRecognizer.h"

#include <QPointer>

namespace {
constexpr double kPageWidth = 320;
constexpr double kTurnInterval = 3.0;
} // namespace

SubScrollView::SubScrollView(const Rect& frame, const QStringList& imageNames, double height,
                             double pageControlHeight, const QColor& color, QWidget* parent)
    : View(frame, parent) {
    const int count = int(imageNames.size());

    scrView = new ScrollView(Rect{0, 0, kPageWidth, height});
    scrView->setBackgroundColor(Qt::white);
    // The content holds one page per image, so no images give zero width.
    scrView->setContentSize(Size{kPageWidth * count, height});
    scrView->setPagingEnabled(true);
    scrView->setBounces(false);
    scrView->setDelegate(this);
    scrView->setShowsHorizontalScrollIndicator(false);
    for (int i = 0; i < count; ++i) {
        auto* image = new ImageView(Rect{kPageWidth * i, 0, kPageWidth, height}, imageNames.at(i));
        image->setUserInteractionEnabled(true);
        addTapGestureRecognizer(image, [this](TapGestureRecognizer* tap) { imgSingTap(tap); });
        // The tag is the image's index, which the tap handler passes to the delegate.
        image->setTag(i);
        scrView->addSubview(image);
    }
    addSubview(scrView);

    pageCtrl = new PageControl(Rect{0, pageControlHeight, kPageWidth, 20});
    pageCtrl->setBackgroundColor(color);
    pageCtrl->setAlpha(0.3);
    pageCtrl->setNumberOfPages(count);
    pageCtrl->setCurrentPage(0);
    pageCtrl->addTarget(ControlEvent::ValueChanged, [this](Control*) { pageTurn(pageCtrl); });
    addSubview(pageCtrl);

    // The strip keeps turning whatever covers it; the timer only ends with the strip itself.
    QPointer<SubScrollView> self(this);
    // The QPointer turns a tick after the strip is gone into a no-op.
    myTimer = Timer::scheduled(kTurnInterval, true, [self] {
        if (self) self->scrollTimer();
    });
}

// Stops the timer and detaches the scroll view's delegate before the strip goes.
SubScrollView::~SubScrollView() {
    if (myTimer) myTimer->invalidate();
    if (scrView) scrView->setDelegate(nullptr);
}

void SubScrollView::scrollTimer() {
    const int pages = pageCtrl->numberOfPages();
    if (pages <= 0) return;
    // Wraps around: with 4 pages, page 3 moves to 0.
    pageCtrl->setCurrentPage((pageCtrl->currentPage() + 1) % pages);
    pageTurn(pageCtrl);
}

void SubScrollView::pageTurn(PageControl* sender) {
    const Rect bounds = scrView->bounds();
    // Pages are measured by the scroll view's current width, not by kPageWidth.
    scrView->scrollRectToVisible(Rect{bounds.width * sender->currentPage(), 0, bounds.width, bounds.height}, true);
}

void SubScrollView::scrollViewDidEndDecelerating(ScrollView* scrollView) {
    const double width = scrollView->bounds().width;
    if (width <= 0) return;
    // Example: offset 640 at width 320 gives page 2; a partial offset is truncated.
    pageCtrl->setCurrentPage(int(scrollView->contentOffset().x / width));
}

void SubScrollView::imgSingTap(TapGestureRecognizer* sender) {
    // A tap is ignored when there is no delegate or no tapped view.
    if (!delegate || !sender->view()) return;
    delegate->showDetailAtMagzID(ViewGeometry::tag(sender->view()));
}
