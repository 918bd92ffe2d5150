#pragma once
#include "Button.h"
#include "PickerView.h"
#include "View.h"

#include <functional>
#include <memory>

namespace Ui {
class PickerPriceView;
}

// The bottom picker panel: a dimmed backdrop over the whole screen with a sheet at the
// bottom holding a cancel button, a confirm button and the wheel. It has no behaviour of its
// own: the showing screen feeds the wheel and handles both buttons.
class PickerPriceView : public View {
    Q_OBJECT
public:
    explicit PickerPriceView(QWidget* parent = nullptr);
    ~PickerPriceView() override;

    Button* cancelBtn = nullptr;
    Button* confirmBtn = nullptr;
    PickerView* pricePicker = nullptr;
    View* upView = nullptr;

    // The one way screens show the panel. On the first show it makes the panel into `slot`
    // and wires it: sized to the screen (or kept at its interface size), the sheet at the
    // bottom of the shared main frame, the buttons to the screen's close and done actions,
    // the screen as the wheel's data source and delegate, the backdrop dimmed. Later shows
    // reuse it as it is.
    static PickerPriceView* preparePanel(PickerPriceView*& slot, PickerViewDataSource* dataSource,
                                         PickerViewDelegate* delegate, Control::Action closePicker,
                                         Control::Action donePicker, bool keepInterfaceSize = false);
    // Puts the panel on top of the screen's view (after the screen reloaded and selected rows).
    void showOn(View* screenView);
    // Detaches the panel; it keeps its wiring for the next show.
    void close();
    bool isShown() const { return isVisible(); }

protected:
    // The backdrop swallows touches: nothing under the panel reacts while it is shown.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::PickerPriceView> ui_;
};
