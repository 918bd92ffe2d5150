#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"

#include <QJsonValue>

// The root of the login stack: phone number and password, "Login.ashx", then the tab the
// member last asked for. The stack is presented wherever a member is needed and is only
// ever dismissed from here, by a login or by the close button.
class LoginViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void keyboardHide();
    void pressLoginBtn(Control* sender);
    void loginMethod();
    void pressDisMissAction(Control* sender);

    // The scene's views. The phone change empties both fields through the delegate's loginVC.
    TextField* passwordTextFd = nullptr;
    TextField* phoneNumberTextFd = nullptr;
    Button* loginBtn = nullptr;
    Button* registerBtn = nullptr;
    Button* forgetPasswordBtn = nullptr;
    Button* dismissBtn = nullptr;

private:
    void buildForm();
    void loginSucceeded(const QJsonValue& answer);
};
