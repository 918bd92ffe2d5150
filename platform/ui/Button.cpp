/*
 * Paints a button from per-state titles, colours, images and background images. Each one is picked
 * from its map by the current state bitmask, with fallbacks, and the image and title are drawn
 * side by side within the control's frame.
 */
#include "Button.h"

#include "Image.h"

#include <QPainter>

Button::Button(QWidget* parent) : Control(parent), font_(Font::systemFontOfSize(15)) {
    setCursor(Qt::PointingHandCursor);
}

Button::Button(const Rect& frame, QWidget* parent) : Button(parent) { setFrame(frame); }

// With only normal and selected titles set, state 5 (highlighted and selected) gets the selected
// title and state 1 gets the normal one. A map with no normal entry gives an empty string or an
// invalid colour.
template <class T> T Button::lookup(const QMap<int, T>& map, int state) {
    if (map.contains(state)) return map.value(state);
    // Selected and highlighted together fall back to selected before normal.
    if ((state & ControlStateSelected) && map.contains(ControlStateSelected)) return map.value(ControlStateSelected);
    return map.value(ControlStateNormal);
}

void Button::setTitle(const QString& title, int state) {
    titles_.insert(state, title);
    update();
}
QString Button::titleForState(int state) const { return lookup(titles_, state); }
void Button::setTitleColor(const QColor& color, int state) {
    titleColors_.insert(state, color);
    update();
}
QColor Button::titleColorForState(int state) const {
    const QColor c = lookup(titleColors_, state);
    // When neither the state nor normal has a colour, the title is drawn in white.
    return c.isValid() ? c : QColor(Qt::white);
}
void Button::setImage(const QString& imageName, int state) {
    images_.insert(state, imageName);
    update();
}
QString Button::imageNameForState(int state) const { return lookup(images_, state); }
void Button::setBackgroundImage(const QString& imageName, int state) {
    backgroundImages_.insert(state, imageName);
    update();
}
QString Button::backgroundImageNameForState(int state) const { return lookup(backgroundImages_, state); }
void Button::setTitleFont(const QFont& font) {
    font_ = font;
    update();
}
void Button::setContentVerticalAlignment(Qt::Alignment alignment) {
    vertical_ = alignment;
    update();
}

int Button::currentState() const {
    int s = ControlStateNormal;
    if (!isEnabled()) s |= ControlStateDisabled;
    if (isSelected()) s |= ControlStateSelected;
    if (isHighlighted()) s |= ControlStateHighlighted;
    return s;
}

void Button::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int state = currentState();
    const QPixmap background = Image::named(backgroundImageNameForState(state));
    if (!background.isNull()) p.drawPixmap(rect(), background);
    const QPixmap image = Image::named(imageNameForState(state));
    QRect content = rect();
    if (!image.isNull()) {
        // The image's size is capped at the button's size in each dimension.
        QSize size = image.size().boundedTo(rect().size());
        int y = (height() - size.height()) / 2;
        if (vertical_ & Qt::AlignBottom) y = height() - size.height();
        // Top is checked last, so it wins when both top and bottom are set.
        if (vertical_ & Qt::AlignTop) y = 0;
        const QString title = titleForState(state);
        // Without a title the image is centred; with one it sits 4 pixels from the left, and the
        // text area starts 4 pixels after it.
        const int x = title.isEmpty() ? (width() - size.width()) / 2 : 4;
        p.drawPixmap(QRect(QPoint(x, y), size), image);
        content.setLeft(title.isEmpty() ? 0 : x + size.width() + 4);
    }
    const QString title = titleForState(state);
    if (!title.isEmpty()) {
        p.setFont(font_);
        p.setPen(titleColorForState(state));
        p.drawText(content, int(Qt::AlignHCenter | vertical_) | Qt::TextSingleLine, title);
    }
    // A translucent dark tint marks highlighting, but only when neither a background nor an image
    // was drawn.
    if (isHighlighted() && background.isNull() && image.isNull()) p.fillRect(rect(), QColor(0, 0, 0, 30));
}
