#pragma once
#include "ViewController.h"

#include <QWidget>
#include <vector>

// The one application window, 320 points wide and as high as the screen. It shows the root
// screen, modal presentations above it and, above everything, the overlays (HUD, short
// notices, alerts: its children with the property "overlay"). Overlays stay on top whatever
// comes later: a screen presented, or any other child added or raised, lifts them again.
class Window : public QWidget {
    Q_OBJECT
public:
    static Window* shared();
    // Tests: throw the window and everything on it away.
    static void reset();

    void setRootViewController(std::shared_ptr<ViewController> root);
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // The screen the user sees: the top of the topmost presentation, down to the leaf.
    ViewController* visibleViewController() const;
    // The topmost full-screen controller (the root or the last presentation).
    ViewController* topLayer() const;
    QWidget* overlayLayer() const { return overlay_; }

    void present(ViewController* presenter, std::shared_ptr<ViewController> controller, bool animated);
    void dismiss(ViewController* presenter, bool animated);
    int presentationCount() const { return int(layers_.size()); }

protected:
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Window();
    bool isOverlay(const QObject* child) const;
    void raiseOverlays();
    std::shared_ptr<ViewController> root_;
    std::vector<std::shared_ptr<ViewController>> layers_;
    QWidget* overlay_ = nullptr;
    bool raisingOverlays_ = false;
};
