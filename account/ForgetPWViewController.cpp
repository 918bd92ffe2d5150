/*
 * Runs the first step of a password recovery. `buildForm` lays out the code row for the phone
 * number, the code field and the next-step button, and the countdown is attached to those views
 * afterwards. Confirming checks the number and the six-character code, then posts "FindPwd.ashx"
 * in the notice style. An accepted answer performs the "findPassword" segue, and `prepareForSegue`
 * passes the phone number on to the reset screen.
 */
#include "ForgetPWViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "AppDelegate.h"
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
    // Must follow `buildForm`, because the countdown needs the phone field, label and button it
    // creates.
    countDown.attach(this, phoneNameTextFd, activeCodeLabel, getTwoCodeBtn);
    addTapGestureRecognizer(view(), [this](TapGestureRecognizer*) { keyboardHide(); });
}

void ForgetPWViewController::buildForm() {
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());

    // The code row opens the form at y 85; the code field follows 54 below at 139 and the button
    // 70 below that at 209.
    const AccountForm::CodeRow row = AccountForm::codeRow(
        root, 85, "phoneNameTextFd", "getTwoCodeBtn", [this](Control* sender) { getActiveCodeBtn(sender); });
    phoneNameTextFd = row.phone;
    activeCodeLabel = row.label;
    getTwoCodeBtn = row.button;

    activeCodeTextFd =
        AccountForm::field(root, "activeCodeTextFd", Rect{20, 139, 280, 44}, QStringLiteral("请输入验证码"));
    activeCodeTextFd->setKeyboardType(KeyboardType::NumberPad);
    confirmBtn =
        AccountForm::actionButton(root, "confirmBtn", Rect{20, 209, 280, 44}, QStringLiteral("下一步"),
                                  [this](Control* sender) { pressConfirmFindPasswordBtn(sender); });
}

void ForgetPWViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    keyboardHide();
}

void ForgetPWViewController::keyboardHide() {
    // Only two fields exist on this screen, so only two give up the keyboard.
    phoneNameTextFd->resignFirstResponder();
    activeCodeTextFd->resignFirstResponder();
}

void ForgetPWViewController::getActiveCodeBtn(Control*) { getActiveCodeFromServer(); }

void ForgetPWViewController::pressConfirmFindPasswordBtn(Control*) { findPassWordMethod(); }

void ForgetPWViewController::findPassWordMethod() {
    AppDelegate* app = sharedAppDelegate();
    const QString mobile = phoneNameTextFd->text();
    const QString code = activeCodeTextFd->text();
    // A missing app delegate or a malformed number shows the same error, and nothing is sent.
    if (!app || !app->validateMobile(mobile)) {
        ProgressHUD::showShortError(QStringLiteral("非法的用户名"));
        return;
    }
    // Only the length is checked, as on the other code screens.
    if (code.size() != 6) {
        ProgressHUD::showShortError(QStringLiteral("请输入正确的验证码"));
        return;
    }

    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), mobile);
    params.insert(QStringLiteral("code"), code);
    auto self = std::static_pointer_cast<ForgetPWViewController>(sharedFromThis());
    AccountRequest::Style style{QStringLiteral("FindPwd.ashx"), QStringLiteral("找回密码中..."),
                                QStringLiteral("找回密码失败")};
    // A refusal or failure takes the status down and shows a short notice. Answers are not logged
    // and "Code" is never read.
    style.failsAsNotice = true;
    AccountRequest::post(params, style, [self](const QJsonValue&) {
        // The accepted path does not end the status by itself, so it is dismissed here before the
        // segue.
        ProgressHUD::dismiss();
        // The sender travels as a raw pointer inside std::any; `self` keeps the screen alive for
        // the call.
        self->performSegueWithIdentifier(QStringLiteral("findPassword"), std::any(self.get()));
    });
}

void ForgetPWViewController::prepareForSegue(StoryboardSegue& segue, const std::any& sender) {
    BaseNavBarViewController::prepareForSegue(segue, sender);
    // Other segues get only the base preparation.
    if (segue.identifier != QStringLiteral("findPassword")) return;
    // The number is read from the field when the segue runs, and it is passed only when the
    // destination is a reset screen.
    if (auto reset = std::dynamic_pointer_cast<ReSetPWViewController>(segue.destination))
        reset->setPhoneName(phoneNameTextFd->text());
}
