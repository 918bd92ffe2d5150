#pragma once
#include "BaseNavBarViewController.h"
#include "TextField.h"

// The last step of a password recovery: a new password for the number the recovery screen
// proved, sent with "ResetPwd.ashx"; then back to the login screen.
class ReSetPWViewController : public BaseNavBarViewController {
    Q_OBJECT
public:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void pressConfirmNewPasswordBtn(Control* sender);
    void setNewPassWordMethod();

    QString phoneName() const { return phoneName_; }
    void setPhoneName(const QString& phoneName) { phoneName_ = phoneName; }

    // The scene's views.
    TextField* newPasswordTextFd = nullptr;
    Button* confirmBtn = nullptr;

    static constexpr int kMinimumLength = 6;
    static constexpr int kMaximumLength = 16;

private:
    QString phoneName_;
};
