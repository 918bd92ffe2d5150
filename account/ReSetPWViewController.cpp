/*
 * Takes a new password for the number given through setPhoneName and checks its length. It then
 * posts the password's MD5 hex digest with that number through AccountRequest, and on acceptance
 * pops the navigation stack to its root. phoneName_ is sent as it stands, so the number must be
 * set before the button is pressed.
 */
#include "ReSetPWViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "MD5.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(ReSetPWViewController)

void ReSetPWViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("重置密码"));

    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());
    newPasswordTextFd = AccountForm::field(root, "newPasswordTextFd", Rect{20, 85, 280, 44},
                                           QStringLiteral("请输入6-16位新密码"), true);
    confirmBtn = AccountForm::actionButton(root, "confirmBtn", Rect{20, 155, 280, 44}, QStringLiteral("确定"),
                                           [this](Control* sender) { pressConfirmNewPasswordBtn(sender); });
}

void ReSetPWViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    // The keyboard leaves with the screen, before its field is taken off the window.
    newPasswordTextFd->resignFirstResponder();
}

void ReSetPWViewController::pressConfirmNewPasswordBtn(Control*) { setNewPassWordMethod(); }

void ReSetPWViewController::setNewPassWordMethod() {
    const QString password = newPasswordTextFd->text();
    // Counted in UTF-16 units, as the service counts them.
    if (password.size() < kMinimumLength || password.size() > kMaximumLength) {
        // With the bounds 6 and 16, a 5-unit or a 17-unit password stops here, and anything from 6
        // through 16 inclusive goes on.
        ProgressHUD::showShortError(QStringLiteral("密码格式不正确"));
        return;
    }

    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), phoneName_);
    // Only the digest of the UTF-8 bytes is sent, not the typed text; registration hashes the same
    // way, so both screens send matching values for one password.
    params.insert(QStringLiteral("pwd"), MD5(password.toUtf8()).MD5HexDigest());
    // The callback holds a shared pointer to the screen, so the controller stays alive until the
    // answer arrives even if it has left the stack.
    auto self = std::static_pointer_cast<ReSetPWViewController>(sharedFromThis());
    AccountRequest::post(
        params,
        {QStringLiteral("ResetPwd.ashx"), QStringLiteral("重置密码中..."), QStringLiteral("重置密码失败")},
        [self](const QJsonValue&) {
            // The progress shown for the request is dismissed here, and the pop to root is skipped
            // when the screen is on no navigation stack.
            ProgressHUD::dismiss();
            if (NavigationController* nav = self->navigationController())
                nav->popToRootViewControllerAnimated(true);
        });
}
