/*
 * Holds a picture for a View either as a resource name or as a given pixmap, keeps both for
 * reading back, and draws it in its own paint event.
 */
#pragma once
#include "View.h"

#include <QPixmap>

// A picture by file name, scaled to fill its frame.
class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const Rect& frame, const QString& imageName = QString(), QWidget* parent = nullptr);

    void setImage(const QString& imageName);
    void setPixmap(const QPixmap& pixmap);
    QString imageName() const { return name_; }
    QPixmap pixmap() const { return pixmap_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QPixmap pixmap_;
};
