#pragma once
#include "Geometry.h"

#include <QColor>
#include <QList>
#include <QWidget>

// A rectangle on screen in the phone's terms: an absolute frame in points, a tag, an
// alpha, a background colour, touches on or off, and subviews in order (later ones on top).
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);
    explicit View(const Rect& frame, QWidget* parent = nullptr);

    Rect frame() const { return Rect::fromQRect(geometry()); }
    void setFrame(const Rect& frame);
    Rect bounds() const { return {0, 0, double(width()), double(height())}; }
    Point center() const;
    void setCenter(const Point& center);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha);

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);

    bool isUserInteractionEnabled() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void setUserInteractionEnabled(bool enabled);

    bool isHidden() const { return QWidget::isHidden(); }
    void setHidden(bool hidden) { QWidget::setVisible(!hidden); }

    void addSubview(QWidget* view);
    void insertSubviewAtIndex(QWidget* view, int index);
    void removeFromSuperview();
    void bringSubviewToFront(QWidget* view);
    void sendSubviewToBack(QWidget* view);
    QList<QWidget*> subviews() const;
    // The first view with this tag, this view included, searching depth first.
    QWidget* viewWithTag(int tag);
    // The view that receives `addSubview` (a scroll view's content, a cell's content).
    virtual QWidget* contentContainer() { return this; }

    // Moves a keyboard focus away from any text field inside this view.
    void endEditing();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int tag_ = 0;
    double alpha_ = 1.0;
    QColor background_ = Qt::transparent;
};

// Frame helpers for any widget, views or plain Qt widgets loaded from interface files.
namespace ViewGeometry {
void setFrame(QWidget* widget, const Rect& frame);
Rect frame(const QWidget* widget);
int tag(const QWidget* widget);
} // namespace ViewGeometry

// Colours as the Parts write them.
inline QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
inline QColor rgba(double r, double g, double b, double a) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
