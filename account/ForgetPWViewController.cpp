#include "ForgetPWViewController.h"

#include "AccountForm.h"
#include "AppDelegate.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "ProgressHUD.h"
#include "ReSetPWViewController.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(ForgetPWViewController)

ForgetPWViewController::ForgetPWViewController()
    : countDown({QStringLiteral("2"), QStringLiteral("发送验证码"), false}) {}

void ForgetPWViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("找回密码"));
    buildForm();
    countDown.attach(this, phoneNameTextFd, activeCodeLabel, getTwoCodeBtn);
    addTapGestureRecognizer(view(), [this](TapGestureRecognizer*) { keyboardHide(); });
}

void ForgetPWViewController::buildForm() {
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());

    phoneNameTextFd = AccountForm::field(root, Rect{20, 85, 180, 44}, QStringLiteral("请输入手机号"));
    phoneNameTextFd->setObjectName("phoneNameTextFd");
    phoneNameTextFd->setKeyboardType(KeyboardType::PhonePad);
    activeCodeLabel = AccountForm::codeLabel(root, Rect{210, 85, 90, 44});
    activeCodeLabel->setObjectName("activeCodeLabel");
    getTwoCodeBtn = AccountForm::codeButton(root, Rect{210, 85, 90, 44});
    getTwoCodeBtn->setObjectName("getTwoCodeBtn");
    getTwoCodeBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { getActiveCodeBtn(sender); });

    activeCodeTextFd = AccountForm::field(root, Rect{20, 139, 280, 44}, QStringLiteral("请输入验证码"));
    activeCodeTextFd->setObjectName("activeCodeTextFd");
    activeCodeTextFd->setKeyboardType(KeyboardType::NumberPad);

    confirmBtn = AccountForm::actionButton(root, Rect{20, 209, 280, 44}, QStringLiteral("下一步"));
    confirmBtn->setObjectName("confirmBtn");
    confirmBtn->addTarget(ControlEvent::TouchUpInside, [this](Control* sender) { pressConfirmFindPasswordBtn(sender); });
}

void ForgetPWViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    keyboardHide();
}

void ForgetPWViewController::keyboardHide() {
    phoneNameTextFd->resignFirstResponder();
    activeCodeTextFd->resignFirstResponder();
}

void ForgetPWViewController::getActiveCodeBtn(Control*) { getActiveCodeFromServer(); }

void ForgetPWViewController::pressConfirmFindPasswordBtn(Control*) { findPassWordMethod(); }

void ForgetPWViewController::findPassWordMethod() {
    AppDelegate* app = sharedAppDelegate();
    const QString mobile = phoneNameTextFd->text();
    const QString code = activeCodeTextFd->text();
    if (!app || !app->validateMobile(mobile)) {
        ProgressHUD::showShortError(QStringLiteral("非法的用户名"));
        return;
    }
    if (code.size() != 6) {
        ProgressHUD::showShortError(QStringLiteral("请输入正确的验证码"));
        return;
    }

    ProgressHUD::showWithStatus(QStringLiteral("找回密码中..."));
    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), mobile);
    params.insert(QStringLiteral("code"), code);
    auto self = std::static_pointer_cast<ForgetPWViewController>(sharedFromThis());
    DBMessage::shareInstance()->callInterfaceByType(
        params, QStringLiteral("FindPwd.ashx"),
        [self](const QJsonValue& answer) {
            if (Envelope::isSuccess(answer)) {
                ProgressHUD::dismiss();
                self->performSegueWithIdentifier(QStringLiteral("findPassword"), std::any(self.get()));
                return;
            }
            const QString msg = Envelope::msg(answer);
            ProgressHUD::dismiss();
            ProgressHUD::showShortError(msg.isEmpty() ? QStringLiteral("找回密码失败") : msg);
        },
        [self](const HttpError&) {
            ProgressHUD::dismiss();
            ProgressHUD::showShortError(QStringLiteral("找回密码失败"));
        });
}

void ForgetPWViewController::prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    BaseNavBarViewController::prepareForSegue(segue, sender);
    if (segue.identifier != QStringLiteral("findPassword")) return;
    if (auto reset = std::dynamic_pointer_cast<ReSetPWViewController>(segue.destination))
        reset->setPhoneName(phoneNameTextFd->text());
}
