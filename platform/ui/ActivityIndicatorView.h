#pragma once
#include "View.h"

#include <memory>

class Timer;

// The phone's grey spinner: twelve spokes, the brightest turning round once a second while
// it animates. Hidden while stopped unless told otherwise. Its steps run on the platform
// clock, so a test's manual time turns it.
class ActivityIndicatorView : public View {
    Q_OBJECT
public:
    explicit ActivityIndicatorView(QWidget* parent = nullptr);
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // The spoke drawn brightest now, 0 to 11.
    int phase() const { return phase_; }

    static constexpr int kSpokes = 12;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Timer> timer_;
    QColor color_ = QColor(128, 128, 128);
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    int phase_ = 0;
};
