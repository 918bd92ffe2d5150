/*
 * Declares a Control that draws a title, an image and a background image for each control state,
 * with the state formed from the enabled, selected and highlighted flags.
 */
#pragma once
#include "Control.h"

#include <QFont>
#include <QMap>
#include <QPixmap>

// Control states as bit flags, like the phone's: a value not set for a state falls back
// to the normal state's.
enum ControlState { ControlStateNormal = 0, ControlStateHighlighted = 1, ControlStateDisabled = 2, ControlStateSelected = 4 };

class Button : public Control {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);
    // Sets the frame after the plain constructor has set the font and the pointing cursor.
    explicit Button(const Rect& frame, QWidget* parent = nullptr);

    void setTitle(const QString& title, int state = ControlStateNormal);
    QString titleForState(int state) const;
    QString currentTitle() const { return titleForState(currentState()); }
    void setTitleColor(const QColor& color, int state = ControlStateNormal);
    QColor titleColorForState(int state) const;
    void setImage(const QString& imageName, int state = ControlStateNormal);
    QString imageNameForState(int state) const;
    void setBackgroundImage(const QString& imageName, int state = ControlStateNormal);
    QString backgroundImageNameForState(int state) const;
    QString currentBackgroundImageName() const { return backgroundImageNameForState(currentState()); }
    QString currentImageName() const { return imageNameForState(currentState()); }

    QFont titleFont() const { return font_; }
    void setTitleFont(const QFont& font);
    // Bottom alignment of the content, as the tab buttons use.
    void setContentVerticalAlignment(Qt::Alignment alignment);

    // Returns the bitmask of the flags now set: a disabled, selected button is 6.
    int currentState() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Tries the exact state first, then selected if that bit is set, then normal.
    template <class T> static T lookup(const QMap<int, T>& map, int state);
    // Each map is keyed by a state bitmask; setting a value for a state replaces any earlier one
    // and repaints.
    QMap<int, QString> titles_;
    QMap<int, QColor> titleColors_;
    QMap<int, QString> images_;
    QMap<int, QString> backgroundImages_;
    QFont font_;
    // Content is centred vertically until setContentVerticalAlignment changes it.
    Qt::Alignment vertical_ = Qt::AlignVCenter;
};
