#pragma once
#include "View.h"

#include <QPointer>
#include <functional>
#include <memory>

class ActivityIndicatorView;
class Label;
class ScrollView;
class Timer;

enum class RefreshState {
    Normal,     // at rest, or pulled less than its height: "pull to refresh"
    Pulling,    // pulled past its height: letting go now refreshes
    Refreshing, // the action runs; the control stays in sight until it ends
};

// The pull-to-refresh control at one end of a scroll view (the header at the top, the
// footer right below the last row; see RefreshHeaderView and RefreshFooterView). Pulling the content
// past that end by more than the control's height, with a mouse drag or with the wheel,
// and letting go (for the wheel: resting it a moment) begins refreshing: the control stays
// in sight with a spinner and calls its action until endRefreshing. It shows a state text
// and an arrow pointing the way to pull, which turns round once letting go would refresh.
//
// The control is a child of its scroll view, drawn over it beyond the content's end, and
// lives as long as the scroll view. Only one control of a scroll view refreshes at a time:
// while one does, pulling the other end only scrolls.
class RefreshBaseView : public View {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    static constexpr double kHeight = 64;
    // How long the wheel rests before a wheel pull counts as let go.
    static constexpr double kWheelReleaseDelay = 0.25;

    ~RefreshBaseView() override;

    ScrollView* scrollView() const { return scrollView_; }
    void setRefreshingAction(Action action) { action_ = std::move(action); }

    QString pullToRefreshText() const { return texts_[0]; }
    void setPullToRefreshText(const QString& text);
    QString releaseToRefreshText() const { return texts_[1]; }
    void setReleaseToRefreshText(const QString& text);
    QString refreshingText() const { return texts_[2]; }
    void setRefreshingText(const QString& text);

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }
    // Shows the refreshing state (bringing the control into sight) and calls the action;
    // nothing when already refreshing.
    void beginRefreshing();
    // Back to rest: the control leaves the sight and the content returns within its ends.
    void endRefreshing();

    // What is drawn, for tests and tools.
    Label* statusLabel() const { return statusLabel_; }
    ActivityIndicatorView* activityView() const { return activityView_; }
    bool isArrowVisible() const;
    // Whether the arrow points down the screen now.
    bool arrowPointsDown() const;

protected:
    RefreshBaseView(ScrollView* scrollView, bool atTop);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    // How far the content is pulled past this control's end (negative: short of it).
    double pullDistance() const;
    // The offset where the content rests at this end, without this control refreshing.
    double restingEdge() const;
    // This end's inset while refreshing, beyond what the scroll view had of its own.
    double refreshingInset() const;
    bool otherEndRefreshing() const;
    void setState(RefreshState state);
    void startRefreshing(double* restingOffsetY);
    bool wheelPull(double distance);
    void wheelRested();
    void followScrolling();
    void willEndDragging(double* targetY);

    QPointer<ScrollView> scrollView_;
    const bool atTop_;
    Action action_;
    QString texts_[3];
    RefreshState state_ = RefreshState::Normal;
    Label* statusLabel_ = nullptr;
    ActivityIndicatorView* activityView_ = nullptr;
    QWidget* arrow_ = nullptr;
    double addedInset_ = 0;
    double wheelPulled_ = 0;
    std::shared_ptr<Timer> wheelTimer_;
};
