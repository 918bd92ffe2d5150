#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"
#include "VerifyCodeCountdown.h"

// The first step of a password recovery: the phone number and the code sent to it,
// checked by "FindPwd.ashx", then on to the reset screen with the number.
class ForgetPWViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    ForgetPWViewController();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(StoryboardSegue& segue, const std::any& sender) override;

    void getActiveCodeBtn(Control* sender);
    void getActiveCodeFromServer() { countDown.getActiveCodeFromServer(); }
    void timeFireMethod() { countDown.timeFireMethod(); }
    void pressConfirmFindPasswordBtn(Control* sender);
    void findPassWordMethod();
    void keyboardHide();

    // The scene's views.
    Label* activeCodeLabel = nullptr;
    Button* getTwoCodeBtn = nullptr;
    TextField* activeCodeTextFd = nullptr;
    TextField* phoneNameTextFd = nullptr;
    Button* confirmBtn = nullptr;

    VerifyCodeCountdown countDown;

private:
    void buildForm();
};
