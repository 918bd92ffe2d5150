#include "ReSetPWViewController.h"

#include "AccountForm.h"
#include "DBMessage.h"
#include "Envelope.h"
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
    newPasswordTextFd = AccountForm::field(root, Rect{20, 85, 280, 44}, QStringLiteral("请输入6-16位新密码"), true);
    newPasswordTextFd->setObjectName("newPasswordTextFd");
    confirmBtn = AccountForm::actionButton(root, Rect{20, 155, 280, 44}, QStringLiteral("确定"));
    confirmBtn->setObjectName("confirmBtn");
    confirmBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { pressConfirmNewPasswordBtn(sender); });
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
        ProgressHUD::showShortError(QStringLiteral("密码格式不正确"));
        return;
    }

    ProgressHUD::showWithStatus(QStringLiteral("重置密码中..."));
    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), phoneName_);
    params.insert(QStringLiteral("pwd"), MD5(password.toUtf8()).MD5HexDigest());
    auto self = std::static_pointer_cast<ReSetPWViewController>(sharedFromThis());
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("ResetPwd.ashx"),
        [self](const QJsonValue& answer) {
            if (Envelope::isSuccess(answer)) {
                ProgressHUD::dismiss();
                if (NavigationController* nav = self->navigationController()) nav->popToRootViewControllerAnimated(true);
                return;
            }
            const QString msg = Envelope::msg(answer);
            ProgressHUD::showErrorWithStatus(msg.isEmpty() ? QStringLiteral("重置密码失败") : msg);
        },
        [](const HttpError&) { ProgressHUD::showErrorWithStatus(QStringLiteral("重置密码失败")); });
}
