#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"
#include "VerifyCodeCountdown.h"

#include <QJsonValue>
#include <any>

// A new account from a phone number, a password typed twice and the code sent to the phone.
// Pushed on the login stack; a registration signs the member in and goes back to the login
// screen.
class RegisterViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    RegisterViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void keyboardWillShow(const std::any& info);
    void keyboardWillHide(const std::any& info);
    void keyboardHide();
    void pressSendActiveBtn(Control* sender);
    void pressConfirmRegisterBtn(Control* sender);
    void getActiveCodeFromServer() { countDown.getActiveCodeFromServer(); }
    void timeFireMethod() { countDown.timeFireMethod(); }
    void registerMethod();

    // The scene's views.
    TextField* phoneNumberTextFd = nullptr;
    Button* getTwoCodeBtn = nullptr;
    Label* activeCodeLabel = nullptr;
    TextField* activeCodeTextFd = nullptr;
    TextField* confirmPasswordTextFd = nullptr;
    TextField* passwordTextFd = nullptr;
    View* belowView = nullptr;
    Button* registerBtn = nullptr;

    VerifyCodeCountdown countDown;

    // How far belowView rises over the keyboard on the 3.5-inch screen.
    static constexpr double kKeyboardLift = 20;

private:
    void buildForm();
    void registerSucceeded(const QJsonValue& answer);
    bool lifted_ = false;
};
