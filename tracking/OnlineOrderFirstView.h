#pragma once
#include "Button.h"
#include "Label.h"
#include "View.h"

// The order form's sender and receiver panel: two blocks, each a button over the person's
// name, phone and address. Laid out by its interface file; the form fills and wires it.
class OnlineOrderFirstView : public View {
    Q_OBJECT
public:
    explicit OnlineOrderFirstView(QWidget* parent = nullptr);

    Button* firstBtn = nullptr;  // the sender: opens the address book for it
    Button* secondBtn = nullptr; // the receiver
    Label* nameLabel = nullptr;
    Label* phoneLabel = nullptr;
    Label* addressLabel = nullptr;
    Label* receiveNameLabel = nullptr;
    Label* receivePhoneLabel = nullptr;
    Label* receiveAddressLabel = nullptr;
};
