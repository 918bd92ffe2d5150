/*
 * Provides a price picker panel loaded from its interface file: a dimmed full-screen backdrop with
 * a sheet (upView) that holds the cancel and confirm buttons above the picker. preparePanel builds
 * the panel once into the caller's slot and wires in the caller's actions, data source and
 * delegate. showOn then adds the panel to a screen's view, and close only hides it, so the same
 * panel can be shown again.
 */
#include "PickerPriceView.h"

#include "AppDelegate.h"
#include "Nib.h"
#include "PathTools.h"
#include "Settings.h"
#include "ui_PickerPriceView.h"

#include <QMouseEvent>

REGISTER_NIB(PickerPriceView)

PickerPriceView::PickerPriceView(QWidget* parent) : View(parent), ui_(std::make_unique<Ui::PickerPriceView>()) {
    ui_->setupUi(this);
    cancelBtn = ui_->cancelBtn;
    confirmBtn = ui_->confirmBtn;
    pricePicker = ui_->pricePicker;
    upView = ui_->upView;
    upView->setBackgroundColor(QColor(245, 245, 245));
    cancelBtn->setTitle(QStringLiteral("取消"));
    cancelBtn->setTitleColor(QColor(0x0B, 0x6E, 0x8A));
    confirmBtn->setTitle(QStringLiteral("确定"));
    confirmBtn->setTitleColor(QColor(0x0B, 0x6E, 0x8A));
    pricePicker->setBackgroundColor(Qt::white);
}

PickerPriceView::~PickerPriceView() = default;

PickerPriceView* PickerPriceView::preparePanel(PickerPriceView*& slot, PickerViewDataSource* dataSource,
                                               PickerViewDelegate* delegate, Control::Action closePicker,
                                               Control::Action donePicker, bool keepInterfaceSize) {
    // A slot that is already filled is returned as it is: the new actions, data source and
    // delegate passed on a second call are not applied.
    if (slot) return slot;
    auto* panel = qobject_cast<PickerPriceView*>(PathTools::initUCViewWithNibName("PickerPriceView"));
    // If the file's first object is not this panel, the slot stays empty and the call returns
    // null.
    if (!panel) return nullptr;
    slot = panel;
    const Rect own = panel->frame();
    // Unless asked to keep the file's size, the panel becomes 320 wide and a full screen tall at
    // its own origin.
    if (!keepInterfaceSize) panel->setFrame(Rect{own.x, own.y, 320, Device::screenHeight()});
    // Without a delegate, the device's screen size is used.
    const Rect mainFrame = sharedAppDelegate() ? sharedAppDelegate()->mainFrame
                                               : Rect{0, 0, Device::screenWidth(), Device::screenHeight()};
    const Rect sheet = panel->upView->frame();
    // Moves the sheet to the bottom of the main frame: with a 568-tall frame and a 260-tall sheet,
    // the sheet's top lands at 308.
    panel->upView->setFrame(Rect{sheet.x, mainFrame.height - sheet.height, sheet.width, sheet.height});
    panel->cancelBtn->addTarget(ControlEvent::TouchUpInside, std::move(closePicker));
    panel->confirmBtn->addTarget(ControlEvent::TouchUpInside, std::move(donePicker));
    panel->pricePicker->setDataSource(dataSource);
    panel->pricePicker->setDelegate(delegate);
    panel->setBackgroundColor(QColor(0, 0, 0, 77)); // black at 0.3
    return panel;
}

void PickerPriceView::showOn(View* screenView) {
    if (!screenView) return;
    // Once shown the screen's view owns the panel; closing only hides it.
    screenView->addSubview(this);
    raise();
    show();
}

void PickerPriceView::close() { hide(); }

// Presses and releases are accepted here, so taps on the backdrop do not reach the screen behind
// the panel.
void PickerPriceView::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PickerPriceView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
