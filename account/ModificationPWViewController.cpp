/*
 * Builds the password-change form in code and sends ModifyPwd.ashx. The old and new passwords must
 * each be 6 to 16 characters long, and the confirmation must equal the new one; the first failed
 * check shows its error and stops. Both passwords are sent as MD5 hex digests together with the
 * stored token and id. On success the page shows the server's message and pops back.
 */
#include "ModificationPWViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "Envelope.h"
#include "MD5.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(ModificationPWViewController)

namespace {
// Both bounds are inclusive and apply to QString::size, which counts UTF-16 units: 6 and 16 pass,
// 5 and 17 fail.
bool passwordLengthFits(const QString& password) {
    return password.size() >= ModificationPWViewController::kMinimumLength &&
           password.size() <= ModificationPWViewController::kMaximumLength;
}
} // namespace

void ModificationPWViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("修改密码"));
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());
    oldPasswordTextFd = AccountForm::field(root, "oldPasswordTextFd", Rect{20, 85, 280, 44},
                                           QStringLiteral("请输入旧密码"), true);
    newPasswordTextFd = AccountForm::field(root, "newPasswordTextFd", Rect{20, 139, 280, 44},
                                           QStringLiteral("请输入新密码(6-16位)"), true);
    confirmPasswordTextFd = AccountForm::field(root, "confirmPasswordTextFd", Rect{20, 193, 280, 44},
                                               QStringLiteral("请再次输入新密码"), true);
    confirmBtn =
        AccountForm::actionButton(root, "confirmBtn", Rect{20, 263, 280, 44}, QStringLiteral("确认修改"),
                                  [this](Control* sender) { pressConfirmPassWordBtn(sender); });
    addTapGestureRecognizer(root, [this](TapGestureRecognizer*) { keyboardHide(); });
}

void ModificationPWViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    // The keyboard leaves with the screen, before its fields are taken off the window.
    keyboardHide();
}

void ModificationPWViewController::keyboardHide() {
    oldPasswordTextFd->resignFirstResponder();
    newPasswordTextFd->resignFirstResponder();
    confirmPasswordTextFd->resignFirstResponder();
}

void ModificationPWViewController::pressConfirmPassWordBtn(Control*) {
    modificationPwMethod();
}

void ModificationPWViewController::modificationPwMethod() {
    const QString oldPassword = oldPasswordTextFd->text();
    const QString newPassword = newPasswordTextFd->text();
    // The old password is held to the same length rule, so one outside 6 to 16 is rejected here
    // without sending a request.
    if (!passwordLengthFits(oldPassword)) {
        ProgressHUD::showShortError(QStringLiteral("旧密码格式不正确"));
        return;
    }
    if (!passwordLengthFits(newPassword)) {
        ProgressHUD::showShortError(QStringLiteral("新密码格式不正确"));
        return;
    }
    // The comparison is exact, as typed. The confirmation needs no length check of its own,
    // because it must equal a new password that has already passed one.
    if (confirmPasswordTextFd->text() != newPassword) {
        ProgressHUD::showShortError(QStringLiteral("密码不一致"));
        return;
    }

    QMap<QString, QString> params;
    // A missing token or id is sent as an empty string.
    params.insert(QStringLiteral("token"), SignInRecord::value(QStringLiteral("Token")).value_or(QString()));
    params.insert(QStringLiteral("id"), SignInRecord::value(QStringLiteral("Id")).value_or(QString()));
    params.insert(QStringLiteral("oldPwd"), MD5(oldPassword.toUtf8()).MD5HexDigest());
    params.insert(QStringLiteral("newPwd"), MD5(newPassword.toUtf8()).MD5HexDigest());
    AccountRequest::Style style{QStringLiteral("ModifyPwd.ashx"), QStringLiteral("修改中..."),
                                QStringLiteral("修改失败"), true};
    // This request uses BeforeMsg expiry, as the nickname and logout requests do; the notice
    // settings use AfterMsg.
    style.expiry = AccountRequest::Expiry::BeforeMsg;
    auto self = sharedFromThis();
    // The callback keeps self alive until the answer arrives. It pops only if the page is still
    // inside a navigation controller.
    AccountRequest::post(params, style, self, [self](const QJsonValue& answer) {
        ProgressHUD::showSuccessWithStatus(Envelope::msg(answer));
        if (NavigationController* nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
}
