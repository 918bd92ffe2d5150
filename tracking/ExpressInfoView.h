#pragma once
#include "Button.h"
#include "Label.h"
#include "TextField.h"
#include "View.h"

// The order form's goods, payment and pick-up time panel, with the submit button. Laid out
// by its interface file; the form wires it and reads it.
class ExpressInfoView : public View {
    Q_OBJECT
public:
    explicit ExpressInfoView(QWidget* parent = nullptr);

    TextField* sendProductTextFd = nullptr;
    TextField* weightTextFd = nullptr;
    TextField* countTextFd = nullptr;
    Button* cutBtn = nullptr; // tag 0
    Button* addBtn = nullptr; // tag 1
    TextField* remarkTextFd = nullptr;
    TextField* priceTextFd = nullptr;
    TextField* finalPriceTextFd = nullptr;
    Button* payWayOneBtn = nullptr;   // tag 0: the sender pays
    Button* payWayTwoBtn = nullptr;   // tag 1: the receiver pays
    Button* payWayThreeBtn = nullptr; // tag 2: collection on delivery
    Button* chooseTimeBtn = nullptr;
    Label* selectTimeLabel = nullptr; // "请选择" until a time is chosen
    Button* submitBtn = nullptr;
};
