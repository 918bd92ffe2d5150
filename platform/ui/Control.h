/*
 * Declares a View that holds an ordered list of event-action pairs, plus the enabled, selected and
 * highlighted flags that its mouse handling and subclasses read.
 */
#pragma once
#include "View.h"

#include <functional>
#include <vector>

enum class ControlEvent { TouchDown, TouchUpInside, ValueChanged, EditingChanged };

// A view that sends actions to its targets for control events.
class Control : public View {
    Q_OBJECT
public:
    using Action = std::function<void(Control* sender)>;
    explicit Control(QWidget* parent = nullptr);

    void addTarget(ControlEvent event, Action action);
    void removeAllTargets();
    int targetCount(ControlEvent event) const;
    // Sends every action registered for `event`, as a touch would.
    void sendActionsForControlEvents(ControlEvent event);

    bool isEnabled() const { return enabled_; }
    // Each setter stores its flag and repaints; subclasses may override them.
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Targets are kept in the order added, with duplicates allowed, and the actions for an event
    // run in that order.
    std::vector<std::pair<ControlEvent, Action>> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    // True between an accepted left press and its release.
    bool tracking_ = false;
};
