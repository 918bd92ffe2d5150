/*
 * Draws a spinner of kSpokes spokes around the widget's centre, with the spoke at phase_ darkest.
 * A repeating timer advances phase_ by one spoke per tick and repaints, so one turn takes a
 * second. startAnimating and stopAnimating create and drop that timer and toggle visibility, and
 * the hidesWhenStopped flag decides whether the view stays visible while idle.
 */
#include "ActivityIndicatorView.h"

#include "Clock.h"

#include <QPainter>
#include <QPointer>
#include <cmath>

ActivityIndicatorView::ActivityIndicatorView(QWidget* parent) : View(parent) {
    // Mouse events pass through to the widgets underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (timer_) timer_->invalidate();
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    show();
    // The QPointer makes a tick after the view's destruction do nothing.
    QPointer<ActivityIndicatorView> self(this);
    timer_ = Timer::scheduled(1.0 / kSpokes, true, [self] {
        if (!self) return;
        self->phase_ = (self->phase_ + 1) % kSpokes;
        self->update();
    });
    update();
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (hidesWhenStopped_) hide();
    update();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // The view stays shown while animating, or while stopped if it does not hide.
    setVisible(animating_ || !hides);
}

void ActivityIndicatorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2, inner = side / 4.2, thickness = std::max(1.5, side / 9);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the phase is darkest; those behind it fade out.
        const int behind = (phase_ - i + kSpokes) % kSpokes;
        QColor c = color_;
        c.setAlphaF(float(1.0 - 0.75 * behind / double(kSpokes - 1)));
        QPen pen(c, thickness, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Subtracting a quarter turn points spoke 0 straight up, since y grows downward.
        const double angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        // The outer end is pulled in by half the thickness so that the round cap stays inside the
        // widget.
        p.drawLine(
            QPointF(std::cos(angle) * inner, std::sin(angle) * inner),
            QPointF(std::cos(angle) * (outer - thickness / 2), std::sin(angle) * (outer - thickness / 2)));
    }
}
