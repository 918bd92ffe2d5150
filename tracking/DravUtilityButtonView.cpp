/*
 * Lays a swipeable cell's strip buttons side by side at one shared width, tags each with its place
 * and sends its touch-down to the action the cell passed in. The width is fixed once, from the
 * button count, at construction; the frames are redone on every resize, so the cell only has to
 * size the strip.
 */
#include "DravUtilityButtonView.h"

#include "DravTableViewCell.h"

namespace {
constexpr double buttonWidth = 90;
constexpr double maximumStripWidth = 260;
} // namespace

DravUtilityButtonView::DravUtilityButtonView(const QList<Button*>& buttons, DravTableViewCell* cell,
                                             Control::Action selector, QWidget* parent)
    : View(parent), utilityButtons(buttons), parentCell(cell), utilityButtonSelector(std::move(selector)) {
    // The strip starts empty-sized; the buttons take its height on each later resize.
    setFrame(Rect{0, 0, 0, 0});
    utilityButtonWidth = calculateUtilityButtonWidth();
}

double DravUtilityButtonView::calculateUtilityButtonWidth() const {
    const double n = double(utilityButtons.size());
    if (n == 0) return buttonWidth;
    if (n * buttonWidth <= maximumStripWidth) return buttonWidth;
    // Past the limit the buttons shrink so the strip is exactly 260 wide: 4 buttons need 360, so
    // each loses 100 / 4 = 25 and is 65 wide. With no buttons the count is never divided by.
    return buttonWidth - (n * buttonWidth - maximumStripWidth) / n;
}

void DravUtilityButtonView::populateUtilityButtons() {
    for (int i = 0; i < utilityButtons.size(); ++i) {
        Button* button = utilityButtons.at(i);
        // The tag is the button's place in the strip, so the handler can tell the buttons apart
        // from the sender alone.
        button->setTag(i);
        // The strip answers the touch as it lands, before a drag or a lift could decide otherwise.
        button->addTarget(ControlEvent::TouchDown, [this](Control* sender) {
            // An empty action is skipped.
            if (utilityButtonSelector) utilityButtonSelector(sender);
        });
        addSubview(button);
    }
    layoutButtons();
}

void DravUtilityButtonView::layoutButtons() {
    for (int i = 0; i < utilityButtons.size(); ++i)
        utilityButtons.at(i)->setFrame(Rect{i * utilityButtonWidth, 0, utilityButtonWidth, double(height())});
}

void DravUtilityButtonView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    layoutButtons();
}
