#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"

// The password change: the old password, the new one typed twice; both sent digested. The
// sign-in record stays as it is.
class ModificationPWViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void keyboardHide();
    void pressConfirmPassWordBtn(Control* sender);
    void modificationPwMethod();

    // The scene's views.
    TextField* confirmPasswordTextFd = nullptr;
    TextField* newPasswordTextFd = nullptr;
    TextField* oldPasswordTextFd = nullptr;
    Button* confirmBtn = nullptr;

    static constexpr int kMinimumLength = 6;
    static constexpr int kMaximumLength = 16;
};
