#pragma once
#include "Button.h"
#include "View.h"

#include <QList>
#include <QPointer>

class DravTableViewCell;

// The strip of buttons that lies under a swipeable cell's content at its right edge. The
// buttons share the strip's width equally (90 each while they fit in 260 points) and call
// the parent cell's handler as soon as a finger touches them down.
class DravUtilityButtonView : public View {
    Q_OBJECT
public:
    DravUtilityButtonView(const QList<Button*>& utilityButtons, DravTableViewCell* parentCell,
                          Control::Action utilityButtonSelector, QWidget* parent = nullptr);

    QList<Button*> utilityButtons;
    double utilityButtonWidth = 0;
    QPointer<DravTableViewCell> parentCell;
    Control::Action utilityButtonSelector;

    double calculateUtilityButtonWidth() const;
    double utilityButtonsWidth() const { return double(utilityButtons.size()) * utilityButtonWidth; }
    // Puts the buttons side by side, tags them with their position and wires them.
    void populateUtilityButtons();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
};
