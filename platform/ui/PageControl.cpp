/*
 * Draws one dot per page, centred in the frame, the current page in its own colour; a tap released
 * inside it moves one page towards the tapped half and sends value-changed.
 */
#include "PageControl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr double dotSize = 7;
constexpr double dotPitch = 16;
} // namespace

PageControl::PageControl(QWidget* parent) : Control(parent) {}

PageControl::PageControl(const Rect& frame, QWidget* parent) : Control(parent) {
    setFrame(frame);
}

void PageControl::setNumberOfPages(int pages) {
    pages_ = std::max(0, pages);
    // Keeps the current page valid when the count shrinks; with no pages it is 0.
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
    update();
}

void PageControl::setHidesForSinglePage(bool hides) {
    hidesForSinglePage_ = hides;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
    tint_ = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
    currentTint_ = color;
    update();
}

void PageControl::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (pages_ == 0 || (pages_ == 1 && hidesForSinglePage_)) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Three pages span 2 × 16 + 7 = 39 points, centred through left.
    const double total = (pages_ - 1) * dotPitch + dotSize;
    const double left = (width() - total) / 2, top = (height() - dotSize) / 2;
    for (int i = 0; i < pages_; ++i) {
        p.setBrush(i == current_ ? currentTint_ : tint_);
        p.drawEllipse(QRectF(left + i * dotPitch, top, dotSize, dotSize));
    }
}

void PageControl::mouseReleaseEvent(QMouseEvent* event) {
    // Read before Control's handler runs; self guards against that handler destroying the control.
    const bool wasTracking = isHighlighted();
    const bool inside = rect().contains(event->position().toPoint());
    QPointer<PageControl> self(this);
    Control::mouseReleaseEvent(event);
    if (!self || !wasTracking || !inside || !isEnabled() || pages_ == 0) return;
    // The right half goes forward and the left half back; at either end the tap changes nothing.
    const int next = event->position().x() >= width() / 2.0 ? current_ + 1 : current_ - 1;
    if (next < 0 || next >= pages_) return;
    setCurrentPage(next);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}
