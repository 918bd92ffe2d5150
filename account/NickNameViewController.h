#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"

// The nickname: the field shows the record's nickname; an accepted change is written into
// the sign-in record, which the member's page shows when it comes back into view.
class NickNameViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void keyboardHide();
    void pressConfirmBtn(Control* sender);
    void modifyNickNameMethod();

    // The scene's views.
    TextField* nickNameTextFd = nullptr;
    Button* confirmBtn = nullptr;
};
