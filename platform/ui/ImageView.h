#pragma once
#include "View.h"

#include <QPixmap>

// A picture by file name, scaled to fill its frame. A named picture is decoded when it is
// first drawn or asked for, not when it is set: pages of a guide or rows out of view cost
// nothing until they come into view.
class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const Rect& frame, const QString& imageName = QString(), QWidget* parent = nullptr);

    void setImage(const QString& imageName);
    void setPixmap(const QPixmap& pixmap);
    QString imageName() const { return name_; }
    QPixmap pixmap() const;
    // Whether the picture has been decoded (a picture set as a pixmap always has).
    bool isDecoded() const { return decoded_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decode() const;
    QString name_;
    mutable QPixmap pixmap_;
    mutable bool decoded_ = true;
};
