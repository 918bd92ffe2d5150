#include "RefreshBaseView.h"

#include "ActivityIndicatorView.h"
#include "Clock.h"
#include "Image.h"
#include "Label.h"
#include "ScrollView.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

namespace {
const QColor textColor(150, 150, 150);
const QColor arrowColor(120, 120, 120);
constexpr double arrowWidth = 15, arrowHeight = 40;
// The arrow and the spinner sit this far left of the middle, beside the text.
constexpr double sideOffset = 100;

// The long thin arrow the phone draws beside the text; it turns round instead of moving.
class RefreshArrow : public QWidget {
public:
    explicit RefreshArrow(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool pointsDown = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!pointsDown) {
            p.translate(width(), height());
            p.rotate(180);
        }
        const double w = width(), h = height(), mid = w / 2;
        p.setPen(QPen(arrowColor, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(mid, 2), QPointF(mid, h - 4));
        QPainterPath head;
        head.moveTo(1, h - 11);
        head.lineTo(mid, h - 1);
        head.lineTo(w - 1, h - 11);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(arrowColor, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(head);
    }
};
} // namespace

RefreshBaseView::RefreshBaseView(ScrollView* scrollView, bool atTop)
    : View(scrollView), scrollView_(scrollView), atTop_(atTop) {
    ScrollView::keepOutsideContent(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    statusLabel_ = new Label(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setFont(Font::boldSystemFontOfSize(13));
    statusLabel_->setTextColor(textColor);
    statusLabel_->setTextAlignment(Qt::AlignCenter);
    arrow_ = new RefreshArrow(this);
    arrow_->setObjectName(QStringLiteral("arrowView"));
    static_cast<RefreshArrow*>(arrow_)->pointsDown = atTop_;
    activityView_ = new ActivityIndicatorView(this);
    activityView_->setObjectName(QStringLiteral("activityView"));

    if (!scrollView) return;
    scrollView->installEventFilter(this);
    connect(scrollView, &ScrollView::didScroll, this, [this] { followScrolling(); });
    connect(scrollView, &ScrollView::contentSizeDidChange, this, [this] {
        // A footer refreshing under content that changed keeps exactly its own room past the end.
        if (isRefreshing() && scrollView_) {
            const double added = refreshingInset();
            EdgeInsets inset = scrollView_->contentInset();
            (atTop_ ? inset.top : inset.bottom) += added - addedInset_;
            addedInset_ = added;
            scrollView_->setContentInset(inset);
        }
        place();
    });
    connect(scrollView, &ScrollView::willEndDragging, this,
            [this](Point, Point* target) { willEndDragging(target ? &target->y : nullptr); });
    raise();
    show();
    place();
}

RefreshBaseView::~RefreshBaseView() {
    if (wheelTimer_) wheelTimer_->invalidate();
}

void RefreshBaseView::setPullToRefreshText(const QString& text) {
    texts_[0] = text;
    setState(state_);
}

void RefreshBaseView::setReleaseToRefreshText(const QString& text) {
    texts_[1] = text;
    setState(state_);
}

void RefreshBaseView::setRefreshingText(const QString& text) {
    texts_[2] = text;
    setState(state_);
}

bool RefreshBaseView::isArrowVisible() const {
    return !arrow_->isHidden();
}

bool RefreshBaseView::arrowPointsDown() const {
    return static_cast<const RefreshArrow*>(arrow_)->pointsDown;
}

double RefreshBaseView::restingEdge() const {
    const ScrollView* sv = scrollView_;
    const EdgeInsets inset = sv->contentInset();
    if (atTop_) return -(inset.top - addedInset_);
    const double bottom = inset.bottom - addedInset_;
    const double end = std::max(sv->contentSize().height, sv->height() - inset.top - bottom);
    return end + bottom - sv->height();
}

double RefreshBaseView::pullDistance() const {
    const double y = scrollView_->contentOffset().y;
    return atTop_ ? restingEdge() - y : y - restingEdge();
}

double RefreshBaseView::refreshingInset() const {
    // Room for the control beyond its end of the content.
    return kHeight;
}

void RefreshBaseView::place() {
    if (!scrollView_) return;
    const double w = scrollView_->width();
    const double offset = scrollView_->contentOffset().y;
    // The header waits above the content; the footer right below its last row, also when
    // the content is shorter than the view. Under short content the footer would be in
    // sight at rest: it shows only while the content is pulled past its end, or refreshes.
    const double y = atTop_ ? -offset - kHeight : scrollView_->contentSize().height - offset;
    setFrame({0, y, w, kHeight});
    if (!atTop_) setHidden(!isRefreshing() && pullDistance() <= 0);
    statusLabel_->setFrame({0, 0, w, kHeight});
    const double side = w / 2 - sideOffset;
    ViewGeometry::setFrame(arrow_,
                           {side - arrowWidth / 2, (kHeight - arrowHeight) / 2, arrowWidth, arrowHeight});
    activityView_->setFrame({side - 10, kHeight / 2 - 10, 20, 20});
}

bool RefreshBaseView::otherEndRefreshing() const {
    if (!scrollView_) return false;
    for (auto* other : scrollView_->findChildren<RefreshBaseView*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != this && other->isRefreshing()) return true;
    return false;
}

void RefreshBaseView::setState(RefreshState state) {
    state_ = state;
    statusLabel_->setText(texts_[int(state)]);
    auto* arrow = static_cast<RefreshArrow*>(arrow_);
    // The arrow points the way to pull, and turns round once letting go would refresh.
    arrow->pointsDown = atTop_ == (state != RefreshState::Pulling);
    arrow->setVisible(state != RefreshState::Refreshing);
    arrow->update();
    if (state == RefreshState::Refreshing)
        activityView_->startAnimating();
    else
        activityView_->stopAnimating();
}

void RefreshBaseView::followScrolling() {
    place();
    if (!scrollView_ || isRefreshing()) return;
    if (!scrollView_->isDragging() && wheelPulled_ <= 0) return;
    if (otherEndRefreshing()) return;
    const double pulled = pullDistance();
    if (state_ == RefreshState::Normal && pulled > kHeight)
        setState(RefreshState::Pulling);
    else if (state_ == RefreshState::Pulling && pulled <= kHeight)
        setState(RefreshState::Normal);
}

void RefreshBaseView::willEndDragging(double* targetY) {
    if (state_ == RefreshState::Pulling) startRefreshing(targetY);
}

void RefreshBaseView::startRefreshing(double* restingOffsetY) {
    if (!scrollView_) return;
    const double edge = restingEdge();
    setState(RefreshState::Refreshing);
    addedInset_ = refreshingInset();
    EdgeInsets inset = scrollView_->contentInset();
    (atTop_ ? inset.top : inset.bottom) += addedInset_;
    scrollView_->setContentInset(inset);
    // The header rests in sight above the content; the footer as far up as the content,
    // with the footer's room added, can go (not at all for short content, which has the
    // footer in sight already).
    const double resting = atTop_ ? edge - kHeight : scrollView_->maximumContentOffset().y;
    if (restingOffsetY)
        *restingOffsetY = resting;
    else
        scrollView_->setContentOffset({scrollView_->contentOffset().x, resting});
    place();
    if (Action action = action_) action();
}

void RefreshBaseView::beginRefreshing() {
    if (isRefreshing()) return;
    if (wheelTimer_) wheelTimer_->invalidate();
    wheelTimer_.reset();
    wheelPulled_ = 0;
    startRefreshing(nullptr);
}

void RefreshBaseView::endRefreshing() {
    if (!isRefreshing()) return;
    setState(RefreshState::Normal);
    if (!scrollView_) return;
    EdgeInsets inset = scrollView_->contentInset();
    (atTop_ ? inset.top : inset.bottom) -= addedInset_;
    addedInset_ = 0;
    scrollView_->setContentInset(inset);
    // The content goes back within its ends, unless a finger holds it.
    if (!scrollView_->isDragging()) {
        const Point offset = scrollView_->contentOffset();
        const double y = std::clamp(offset.y, scrollView_->minimumContentOffset().y,
                                    scrollView_->maximumContentOffset().y);
        if (y != offset.y) scrollView_->setContentOffset({offset.x, y});
    }
    place();
}

bool RefreshBaseView::wheelPull(double distance) {
    // `distance` moves the content down the screen when positive, as the wheel turned up.
    const double towards = atTop_ ? distance : -distance;
    if (isRefreshing() || !scrollView_) return false;
    if (wheelPulled_ <= 0) {
        // A pull begins only with the content at this end already.
        if (towards <= 0 || otherEndRefreshing() || pullDistance() < -0.5) return false;
    }
    wheelPulled_ = std::max(0.0, wheelPulled_ + towards);
    const double edge = restingEdge();
    // The content follows the wheel at half speed past its end, as it follows a finger.
    const double y = atTop_ ? edge - wheelPulled_ / 2 : edge + wheelPulled_ / 2;
    scrollView_->setContentOffset({scrollView_->contentOffset().x, y});
    if (wheelTimer_) wheelTimer_->invalidate();
    wheelTimer_.reset();
    if (wheelPulled_ <= 0) {
        if (state_ == RefreshState::Pulling) setState(RefreshState::Normal);
        return true;
    }
    QPointer<RefreshBaseView> self(this);
    wheelTimer_ = Timer::after(kWheelReleaseDelay, [self] {
        if (self) self->wheelRested();
    });
    return true;
}

void RefreshBaseView::wheelRested() {
    wheelTimer_.reset();
    if (wheelPulled_ <= 0 || !scrollView_) return;
    wheelPulled_ = 0;
    if (state_ == RefreshState::Pulling) {
        startRefreshing(nullptr);
        return;
    }
    scrollView_->setContentOffset({scrollView_->contentOffset().x, restingEdge()});
}

bool RefreshBaseView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollView_) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint angle = wheel->angleDelta(), pixels = wheel->pixelDelta();
            // Sideways turns are not pulls.
            if (angle.x() == 0 && pixels.x() == 0 && (angle.y() != 0 || pixels.y() != 0)) {
                const double distance = pixels.y() != 0 ? pixels.y() : angle.y() / 120.0 * 40.0;
                if (wheelPull(distance)) {
                    wheel->accept();
                    return true;
                }
            }
        }
    }
    return View::eventFilter(watched, event);
}
