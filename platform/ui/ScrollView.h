#pragma once
#include "View.h"

#include <QPointF>
#include <deque>
#include <memory>

class ScrollView;
class Timer;

// What a scroll view tells its delegate; every method is optional. Velocities are in
// points per millisecond, positive when the content moves towards larger offsets.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    // `targetContentOffset` is where the content will come to rest; the delegate may move it.
    virtual void scrollViewWillEndDragging(ScrollView*, Point /*velocity*/, Point* /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}
};

// A clipping viewport over a larger content. Subviews live in a content view that the
// content offset moves; a finger (the mouse: press, move, release) or the wheel scrolls
// it. With paging on, a drag ends on a whole page of the view's size. Content comes to
// rest at once rather than decelerating over time, so the delegate's will-end-dragging,
// did-end-dragging and did-end-decelerating follow each other immediately.
//
// A wheel or trackpad turn goes the way it mostly goes. A plain (up and down) wheel over a
// view that only scrolls sideways turns it sideways, like the home carousel alone on its
// page, unless the view lies in one that scrolls up and down, such as a swipe row in a list:
// then the turn is left to that one. A run of turns on a view without paging ends like a
// drag for the delegate once the wheel rests (or a trackpad reports its lift): it hears
// will-begin-dragging at the first turn, and will-end-dragging with no speed at the end,
// where it may move the resting place as after a finger, so that a swipe row settles open
// or closed. The drag signals and isDragging() stay a finger's alone: pull-to-refresh
// controls follow the wheel on their own.
class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(QWidget* parent = nullptr);
    explicit ScrollView(const Rect& frame, QWidget* parent = nullptr);
    ~ScrollView() override;

    // How long the wheel rests before a run of its turns counts as ended.
    static constexpr double kWheelRestDelay = 0.25;

    QWidget* contentContainer() override;

    Size contentSize() const { return contentSize_; }
    // Content that shrinks brings an offset beyond its end back to the end.
    void setContentSize(const Size& size);
    Point contentOffset() const { return offset_; }
    // Animated moves arrive at once; the delegate hears of them as of any other.
    void setContentOffset(const Point& offset, bool animated = false);
    // Scrolls just enough to show `rect` (content coordinates), within the content.
    void scrollRectToVisible(const Rect& rect, bool animated);

    bool isPagingEnabled() const { return paging_; }
    void setPagingEnabled(bool enabled) { paging_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows);
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool isDragging() const { return dragging_; }

    // Extra room around the content where it may come to rest, as the phone's content inset:
    // with a top inset the offset rests as low as minus that inset.
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    // Where the content may rest: the offsets of its two ends, insets included.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const { return maxOffset(); }

    // A widget marked so stays a direct child of the scroll view, drawn over the content
    // and clipped by the view, rather than moving into the content; it places itself
    // (pull-to-refresh controls that live past the content's ends).
    static void keepOutsideContent(QWidget* widget);

    ScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }

    // A finger drag from `from` to `to` (this view's coordinates) over `durationMs`,
    // through the same path as the mouse.
    void simulateDrag(const Point& from, const Point& to, double durationMs = 200);

    // The touch system's side (see TouchTracker).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void beginDragging(QPointF globalPos, quint64 timeMs);
    void dragTo(QPointF globalPos, quint64 timeMs);
    void endDragging(QPointF globalPos, quint64 timeMs);

signals:
    // For controls that follow the scrolling beside the delegate (pull-to-refresh): every
    // change of the offset, of the content size, and the end of a finger drag, where the
    // resting target may still be moved.
    void didScroll();
    void contentSizeDidChange();
    void willEndDragging(Point velocity, Point* targetContentOffset);
    void didEndDragging();

protected:
    // Called after every change of the offset, before the delegate hears of it.
    virtual void contentOffsetChanged() {}
    // Whether a plain wheel over a sideways-only view inside this one is meant for this
    // one: it scrolls up and down.
    virtual bool takesUpDownWheel() const { return canScrollVertically(); }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class ScrollIndicators;
    void init();
    void updateContentGeometry();
    // Widgets made straight into the scroll view (by an interface file) belong in the content.
    void adoptStrayChildren();
    Point maxOffset() const;
    Point restingTarget(Point velocity) const;
    Point velocityAt(QPointF globalPos, quint64 timeMs) const;
    void stepPage(int pages, bool horizontal);
    bool insideUpDownScroller() const;
    void endWheelRun();
    void paintIndicators(QPainter& painter) const;

    QWidget* content_ = nullptr;
    QWidget* indicators_ = nullptr;
    ScrollViewDelegate* delegate_ = nullptr;
    Size contentSize_;
    Point offset_;
    EdgeInsets contentInset_;
    bool paging_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontal_ = true;
    bool showsVertical_ = true;
    bool scrollEnabled_ = true;
    bool dragging_ = false;
    QPointF dragStartGlobal_;
    Point dragStartOffset_;
    std::deque<std::pair<quint64, QPointF>> samples_;
    int wheelRemainder_ = 0;
    // A run of wheel turns that will end like a drag once the wheel rests.
    bool wheelRun_ = false;
    std::shared_ptr<Timer> wheelRest_;
};
