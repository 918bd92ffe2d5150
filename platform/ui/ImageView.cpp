/*
 * Holds either a picture name or a pixmap; a name is only stored and marked undecoded, and
 * decode() turns it into a pixmap through Image::named the first time pixmap() or paintEvent needs
 * it.
 */
#include "ImageView.h"

#include "Image.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent) : View(parent) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Rect& frame, const QString& imageName, QWidget* parent) : ImageView(parent) {
    setFrame(frame);
    setImage(imageName);
}

void ImageView::setImage(const QString& imageName) {
    name_ = imageName;
    pixmap_ = QPixmap();
    // An empty name counts as decoded, so decode() never looks up a blank name and nothing is
    // drawn.
    decoded_ = imageName.isEmpty();
    update();
}

void ImageView::setPixmap(const QPixmap& pixmap) {
    name_.clear();
    pixmap_ = pixmap;
    decoded_ = true;
    update();
}

QPixmap ImageView::pixmap() const {
    decode();
    return pixmap_;
}

void ImageView::decode() const {
    if (decoded_) return;
    decoded_ = true;
    pixmap_ = Image::named(name_);
}

void ImageView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    decode();
    if (pixmap_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), pixmap_);
}
