#pragma once
#include "Control.h"

// An on/off switch of the phone's size (51 x 31): a rounded track, green when on, with a
// white knob. A tap flips it and sends value-changed; setting it in code does not.
class Switch : public Control {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
public:
    explicit Switch(QWidget* parent = nullptr);
    explicit Switch(const Rect& frame, QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool on_ = false;
    QColor onTint_ = QColor(76, 217, 100);
};
