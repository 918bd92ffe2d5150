#include "ScrollView.h"

#include "Clock.h"
#include "TouchTracker.h"

#include <QChildEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

// The scroll bars of the phone: thin dark bars over the content, shown while a finger drags.
class ScrollIndicators : public QWidget {
public:
    explicit ScrollIndicators(ScrollView* owner) : QWidget(owner), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        owner_->paintIndicators(p);
    }

private:
    ScrollView* owner_;
};

namespace {
// How far content travels after a flick, per point-per-millisecond of speed, as the
// phone's normal deceleration rate (0.998 a millisecond) gives.
constexpr double flickProjection = 0.998 / (1 - 0.998);
// A flick faster than this moves a paging view on to the next page whatever the distance.
constexpr double pageFlickSpeed = 0.25;
// Only the moves of the last stretch of a drag tell its speed at release.
constexpr quint64 velocityWindowMs = 100;

double rubberBand(double raw, double min, double max, bool bounces) {
    if (raw < min) return bounces ? min + (raw - min) / 2 : min;
    if (raw > max) return bounces ? max + (raw - max) / 2 : max;
    return raw;
}

constexpr const char* outsideContentProperty = "torvaskOutsideScrollContent";
} // namespace

ScrollView::ScrollView(QWidget* parent) : View(parent) {
    init();
}

ScrollView::ScrollView(const Rect& frame, QWidget* parent) : View(parent) {
    init();
    setFrame(frame);
}

ScrollView::~ScrollView() {
    if (wheelRest_) wheelRest_->invalidate();
}

void ScrollView::init() {
    TouchTracker::ensureInstalled();
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("ScrollViewContent"));
    indicators_ = new ScrollIndicators(this);
    updateContentGeometry();
}

QWidget* ScrollView::contentContainer() {
    adoptStrayChildren();
    return content_;
}

void ScrollView::setContentSize(const Size& size) {
    const Size before = contentSize_;
    contentSize_ = size;
    adoptStrayChildren();
    // Content that shrinks takes the offset back within it, so what is left of it stays
    // in view instead of leaving the view blank until the user scrolls back.
    Point kept = offset_;
    const Point max = maxOffset();
    if (size.width < before.width) kept.x = std::min(kept.x, max.x);
    if (size.height < before.height) kept.y = std::min(kept.y, max.y);
    if (kept == offset_)
        updateContentGeometry();
    else
        setContentOffset(kept);
    if (!(size == before)) emit contentSizeDidChange();
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
    contentInset_ = inset;
}

Point ScrollView::minimumContentOffset() const {
    return {-contentInset_.left, -contentInset_.top};
}

void ScrollView::keepOutsideContent(QWidget* widget) {
    widget->setProperty(outsideContentProperty, true);
}

void ScrollView::setContentOffset(const Point& offset, bool) {
    adoptStrayChildren();
    if (offset == offset_) return;
    offset_ = offset;
    updateContentGeometry();
    contentOffsetChanged();
    QPointer<ScrollView> self(this);
    emit didScroll();
    if (self && delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point target = offset_;
    const double w = width(), h = height();
    if (rect.x < target.x)
        target.x = rect.x;
    else if (rect.maxX() > target.x + w)
        target.x = std::min(rect.x, rect.maxX() - w);
    if (rect.y < target.y)
        target.y = rect.y;
    else if (rect.maxY() > target.y + h)
        target.y = std::min(rect.y, rect.maxY() - h);
    const Point min = minimumContentOffset(), max = maxOffset();
    target.x = std::clamp(target.x, min.x, max.x);
    target.y = std::clamp(target.y, min.y, max.y);
    setContentOffset(target, animated);
}

void ScrollView::setShowsHorizontalScrollIndicator(bool shows) {
    showsHorizontal_ = shows;
    indicators_->update();
}

void ScrollView::setShowsVerticalScrollIndicator(bool shows) {
    showsVertical_ = shows;
    indicators_->update();
}

void ScrollView::simulateDrag(const Point& from, const Point& to, double durationMs) {
    TouchTracker::simulateDrag(this, QPointF(from.x, from.y), QPointF(to.x, to.y), durationMs);
}

Point ScrollView::maxOffset() const {
    const Point min = minimumContentOffset();
    return {std::max(min.x, contentSize_.width + contentInset_.right - width()),
            std::max(min.y, contentSize_.height + contentInset_.bottom - height())};
}

bool ScrollView::canScrollHorizontally() const {
    return scrollEnabled_ && (contentSize_.width > width() || alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const {
    return scrollEnabled_ && (contentSize_.height > height() || alwaysBounceVertical_);
}

void ScrollView::updateContentGeometry() {
    // The content view covers the content and whatever part of it the offset shows, so
    // that subviews placed beyond the content size stay visible as on the phone.
    const double w = std::max({contentSize_.width, offset_.x + width(), double(width())});
    const double h = std::max({contentSize_.height, offset_.y + height(), double(height())});
    content_->setGeometry(int(std::lround(-offset_.x)), int(std::lround(-offset_.y)), int(std::ceil(w)),
                          int(std::ceil(h)));
    indicators_->setGeometry(rect());
    indicators_->raise();
    indicators_->update();
}

void ScrollView::adoptStrayChildren() {
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == content_ || w == indicators_ || w->isWindow() ||
            w->property(outsideContentProperty).toBool())
            continue;
        const QRect geometry = w->geometry();
        const bool hiddenOnPurpose =
            w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->testAttribute(Qt::WA_WState_Hidden);
        w->setParent(content_);
        w->setGeometry(geometry);
        if (!hiddenOnPurpose) w->show();
    }
    indicators_->raise();
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    updateContentGeometry();
}

void ScrollView::showEvent(QShowEvent* event) {
    adoptStrayChildren();
    View::showEvent(event);
}

bool ScrollView::event(QEvent* event) {
    if (event->type() == QEvent::ChildPolished) {
        auto* child = static_cast<QChildEvent*>(event)->child();
        if (child != content_ && child != indicators_)
            QMetaObject::invokeMethod(
                this, [this] { adoptStrayChildren(); }, Qt::QueuedConnection);
    }
    return View::event(event);
}

void ScrollView::beginDragging(QPointF globalPos, quint64 timeMs) {
    // A finger takes over from a wheel still turning; the end of its drag settles the content.
    if (wheelRest_) wheelRest_->invalidate();
    wheelRest_.reset();
    wheelRun_ = false;
    dragging_ = true;
    dragStartGlobal_ = globalPos;
    dragStartOffset_ = offset_;
    samples_.clear();
    samples_.emplace_back(timeMs, globalPos);
    if (delegate_) delegate_->scrollViewWillBeginDragging(this);
}

void ScrollView::dragTo(QPointF globalPos, quint64 timeMs) {
    if (!dragging_) return;
    samples_.emplace_back(timeMs, globalPos);
    while (samples_.size() > 2 && samples_.front().first + velocityWindowMs < timeMs)
        samples_.pop_front();
    const QPointF moved = globalPos - dragStartGlobal_;
    const Point min = minimumContentOffset(), max = maxOffset();
    Point next = offset_;
    if (canScrollHorizontally()) next.x = rubberBand(dragStartOffset_.x - moved.x(), min.x, max.x, bounces_);
    if (canScrollVertically()) next.y = rubberBand(dragStartOffset_.y - moved.y(), min.y, max.y, bounces_);
    setContentOffset(next);
}

Point ScrollView::velocityAt(QPointF globalPos, quint64 timeMs) const {
    // The oldest move still inside the window before release gives the speed; a finger
    // that stood still before lifting has none.
    for (const auto& [t, pos] : samples_) {
        if (t + velocityWindowMs < timeMs) continue;
        if (timeMs <= t) break;
        const double dt = double(timeMs - t);
        return {-(globalPos.x() - pos.x()) / dt, -(globalPos.y() - pos.y()) / dt};
    }
    return {};
}

Point ScrollView::restingTarget(Point velocity) const {
    const Point min = minimumContentOffset(), max = maxOffset();
    auto axis = [&](double current, double start, double v, double page, double lower, double limit) {
        if (paging_ && page > 0) {
            const double position = current / page;
            int target;
            if (v > pageFlickSpeed)
                target = int(std::floor(position)) + 1;
            else if (v < -pageFlickSpeed)
                target = int(std::ceil(position)) - 1;
            else
                target = int(std::lround(position));
            // One drag turns at most one page.
            const int startPage = int(std::lround(start / page));
            target = std::clamp(target, startPage - 1, startPage + 1);
            return std::clamp(target * page, lower, limit);
        }
        return std::clamp(current + v * flickProjection, lower, limit);
    };
    Point target = offset_;
    if (canScrollHorizontally())
        target.x = axis(offset_.x, dragStartOffset_.x, velocity.x, width(), min.x, max.x);
    if (canScrollVertically())
        target.y = axis(offset_.y, dragStartOffset_.y, velocity.y, height(), min.y, max.y);
    return target;
}

void ScrollView::endDragging(QPointF globalPos, quint64 timeMs) {
    if (!dragging_) return;
    dragTo(globalPos, timeMs);
    const Point velocity = velocityAt(globalPos, timeMs);
    samples_.clear();
    Point target = restingTarget(velocity);
    QPointer<ScrollView> self(this);
    emit willEndDragging(velocity, &target);
    if (self && delegate_) delegate_->scrollViewWillEndDragging(this, velocity, &target);
    if (!self) return;
    dragging_ = false;
    indicators_->update();
    const bool decelerate = !(target == offset_);
    emit didEndDragging();
    if (self && delegate_) delegate_->scrollViewDidEndDragging(this, decelerate);
    if (!self || !decelerate) return;
    setContentOffset(target);
    if (self && delegate_) delegate_->scrollViewDidEndDecelerating(this);
}

void ScrollView::stepPage(int pages, bool horizontal) {
    const Point min = minimumContentOffset(), max = maxOffset();
    Point target = offset_;
    if (horizontal) {
        const double page = width();
        target.x = std::clamp((std::lround(offset_.x / page) + pages) * page, min.x, max.x);
    } else {
        const double page = height();
        target.y = std::clamp((std::lround(offset_.y / page) + pages) * page, min.y, max.y);
    }
    if (target == offset_) return;
    QPointer<ScrollView> self(this);
    setContentOffset(target);
    if (self && delegate_) delegate_->scrollViewDidEndDecelerating(this);
}

bool ScrollView::insideUpDownScroller() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* s = qobject_cast<ScrollView*>(w); s && s->takesUpDownWheel()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    if (angle.isNull() && pixels.isNull()) {
        // A trackpad may report its lift without a move: the run ends there.
        if (wheelRun_ && event->phase() == Qt::ScrollEnd) {
            event->accept();
            endWheelRun();
        } else {
            event->ignore();
        }
        return;
    }
    // A turn goes the way it mostly goes, as a finger's drag does: a trackpad's stroke up
    // the list that strays a little sideways still scrolls the list.
    const QPoint turn = pixels.isNull() ? angle : pixels;
    const bool sideways = std::abs(turn.x()) > std::abs(turn.y());
    // A plain wheel turns a view that only scrolls sideways, like a carousel, sideways;
    // inside a view that scrolls up and down (a swipe row in a list) it means that one.
    const bool horizontal =
        sideways || (!canScrollVertically() && canScrollHorizontally() && !insideUpDownScroller());
    if (horizontal ? !canScrollHorizontally() : !canScrollVertically()) {
        // Qt offers a turn that no one took to each view around in turn.
        event->ignore();
        return;
    }
    const int angleStep = sideways ? angle.x() : angle.y();
    const int pixelStep = sideways ? pixels.x() : pixels.y();
    event->accept();
    if (paging_) {
        wheelRemainder_ += angleStep != 0 ? angleStep : pixelStep * 3;
        const int pages = wheelRemainder_ / 120;
        if (pages == 0) return;
        wheelRemainder_ -= pages * 120;
        stepPage(-pages, horizontal);
        return;
    }
    const double distance = pixelStep != 0 ? pixelStep : angleStep / 120.0 * 40.0;
    const Point min = minimumContentOffset(), max = maxOffset();
    Point target = offset_;
    if (horizontal)
        target.x = std::clamp(offset_.x - distance, min.x, max.x);
    else
        target.y = std::clamp(offset_.y - distance, min.y, max.y);
    QPointer<ScrollView> self(this);
    if (!wheelRun_) {
        wheelRun_ = true;
        if (delegate_) delegate_->scrollViewWillBeginDragging(this);
        if (!self) return;
    }
    setContentOffset(target);
    if (!self || !wheelRun_) return;
    if (wheelRest_) wheelRest_->invalidate();
    wheelRest_.reset();
    if (event->phase() == Qt::ScrollEnd) {
        endWheelRun();
        return;
    }
    wheelRest_ = Timer::after(kWheelRestDelay, [self] {
        if (self) self->endWheelRun();
    });
}

void ScrollView::endWheelRun() {
    if (wheelRest_) wheelRest_->invalidate();
    wheelRest_.reset();
    if (!wheelRun_) return;
    wheelRun_ = false;
    // The wheel stood still before the run ended, so it leaves no speed behind; the content
    // rests where the wheel left it unless the delegate moves it, as at the end of a drag.
    Point target = offset_;
    QPointer<ScrollView> self(this);
    if (delegate_) delegate_->scrollViewWillEndDragging(this, Point{}, &target);
    if (!self) return;
    const bool decelerate = !(target == offset_);
    if (delegate_) delegate_->scrollViewDidEndDragging(this, decelerate);
    if (!self || !decelerate) return;
    setContentOffset(target);
    if (self && delegate_) delegate_->scrollViewDidEndDecelerating(this);
}

void ScrollView::paintIndicators(QPainter& p) const {
    if (!dragging_) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    const double w = width(), h = height();
    const double thickness = 2.5, inset = 3;
    if (showsVerticalScrollIndicator() && contentSize_.height > h) {
        const double length = std::max(36.0, h * h / contentSize_.height);
        const double range = std::max(1.0, contentSize_.height - h);
        const double y = std::clamp(offset_.y / range, 0.0, 1.0) * (h - length - 2 * inset) + inset;
        p.drawRoundedRect(QRectF(w - inset - thickness, y, thickness, length), 1.25, 1.25);
    }
    if (showsHorizontalScrollIndicator() && contentSize_.width > w) {
        const double length = std::max(36.0, w * w / contentSize_.width);
        const double range = std::max(1.0, contentSize_.width - w);
        const double x = std::clamp(offset_.x / range, 0.0, 1.0) * (w - length - 2 * inset) + inset;
        p.drawRoundedRect(QRectF(x, h - inset - thickness, length, thickness), 1.25, 1.25);
    }
}
