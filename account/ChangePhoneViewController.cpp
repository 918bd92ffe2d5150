/*
 * Moves the account to a new phone number. The screen builds the old-number field, the new-number
 * code row, the code field and the confirm button, then hands the new-number field, label and
 * button to the countdown, which sends and times the code. Confirming checks all three inputs
 * locally and posts "ModifyMobile.ashx" with the token of the record as it stood when the change
 * was sent. An accepted answer saves that record with "Id" emptied and brings up the login stack
 * over the home tab. A refusal takes this screen's own reading of "Code" in place of the standard
 * expiry rule.
 */
#include "ChangePhoneViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "AppDelegate.h"
#include "Envelope.h"
#include "LoginViewController.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "RootTabBarViewController.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(ChangePhoneViewController)

namespace {
const QString kFailure = QStringLiteral("修改失败");
} // namespace

// The countdown is built with "3", the idle text "获取验证码" and true, as VerifyCodeCountdown reads
// them.
ChangePhoneViewController::ChangePhoneViewController()
    : countDown({QStringLiteral("3"), QStringLiteral("获取验证码"), true}) {}

void ChangePhoneViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("换绑手机"));
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());

    // The rows sit 54 points apart (44 high plus a 10-point gap) at y 85, 139 and 193; the confirm
    // button sits 70 below the last, at 263.
    oldPhoneNumberTextFd = AccountForm::field(root, "oldPhoneNumberTextFd", Rect{20, 85, 280, 44},
                                              QStringLiteral("请输入原手机号"));
    oldPhoneNumberTextFd->setKeyboardType(KeyboardType::PhonePad);
    // The code goes to the new number, so the code button sits beside it.
    const AccountForm::CodeRow row =
        AccountForm::codeRow(root, 139, "newPhoneNumberTextFd", "getCodeBtn",
                             [this](Control* sender) { getActiveCodeBtn(sender); });
    newPhoneNumberTextFd = row.phone;
    // Replaces the code row's generic phone placeholder with the new-number prompt.
    newPhoneNumberTextFd->setPlaceholder(QStringLiteral("请输入新手机号"));
    activeCodeLabel = row.label;
    getCodeBtn = row.button;
    activeCodeTextFd =
        AccountForm::field(root, "activeCodeTextFd", Rect{20, 193, 280, 44}, QStringLiteral("请输入验证码"));
    activeCodeTextFd->setKeyboardType(KeyboardType::NumberPad);
    confirmBtn =
        AccountForm::actionButton(root, "confirmBtn", Rect{20, 263, 280, 44}, QStringLiteral("确认换绑"),
                                  [this](Control* sender) { pressConfirmChangePhoneBtn(sender); });

    // Must come after the views exist: the countdown reads the number from the new-number field
    // and drives the label and the button.
    countDown.attach(this, newPhoneNumberTextFd, activeCodeLabel, getCodeBtn);
    // A tap anywhere on the background dismisses the keyboard.
    addTapGestureRecognizer(root, [this](TapGestureRecognizer*) { keyboardHide(); });
}

void ChangePhoneViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    // The keyboard leaves with the screen, before its fields are taken off the window.
    keyboardHide();
}

void ChangePhoneViewController::keyboardHide() {
    oldPhoneNumberTextFd->resignFirstResponder();
    newPhoneNumberTextFd->resignFirstResponder();
    activeCodeTextFd->resignFirstResponder();
}

void ChangePhoneViewController::getActiveCodeBtn(Control*) {
    getActiveCodeFromServer();
}

void ChangePhoneViewController::pressConfirmChangePhoneBtn(Control*) {
    changePhoneMethod();
}

void ChangePhoneViewController::changePhoneMethod() {
    AppDelegate* app = sharedAppDelegate();
    const QString oldMobile = oldPhoneNumberTextFd->text();
    const QString newMobile = newPhoneNumberTextFd->text();
    const QString code = activeCodeTextFd->text();
    // The old number is only checked for its form: the service compares it with the account.
    if (!app || !app->validateMobile(oldMobile)) {
        ProgressHUD::showShortError(QStringLiteral("旧手机号不正确"));
        return;
    }
    if (!app->validateMobile(newMobile)) {
        ProgressHUD::showShortError(QStringLiteral("新手机号不正确"));
        return;
    }
    // Only the length is checked: "12345" is rejected, while six characters of any kind pass to
    // the service.
    if (code.size() != 6) {
        ProgressHUD::showShortError(QStringLiteral("请输入正确的验证码"));
        return;
    }

    // The reply signs out the record as it was when the change was sent.
    const QMap<QString, QString> record = SignInRecord::record().value_or(QMap<QString, QString>());
    QMap<QString, QString> params;
    params.insert(QStringLiteral("token"), record.value(QStringLiteral("Token")));
    params.insert(QStringLiteral("oldMobile"), oldMobile);
    params.insert(QStringLiteral("newMobile"), newMobile);
    params.insert(QStringLiteral("code"), code);
    // The shared pointer keeps the screen alive until the answer arrives; it also serves as the
    // request's screen.
    auto self = std::static_pointer_cast<ChangePhoneViewController>(sharedFromThis());
    AccountRequest::post(
        params, {QStringLiteral("ModifyMobile.ashx"), QStringLiteral("修改中..."), kFailure, true}, self,
        [self, record](const QJsonValue& answer) { self->changeAccepted(record, answer); },
        [self](const QJsonValue& answer) { self->changeRefused(answer); });
}

void ChangePhoneViewController::changeAccepted(const QMap<QString, QString>& record,
                                               const QJsonValue& answer) {
    // Signed out, with the rest of the record kept.
    QMap<QString, QString> signedOut = record;
    // An empty "Id" leaves a record that signs nobody in, while "Token" and the other values stay.
    signedOut.insert(QStringLiteral("Id"), QString());
    SignInRecord::save(signedOut);
    // The success notice shows the service's "Msg", whatever it says.
    ProgressHUD::showSuccessWithStatus(Envelope::msg(answer));

    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    // The login screen comes up empty, for the new number.
    if (app->loginVC && app->loginVC->isViewLoaded()) {
        app->loginVC->passwordTextFd->setText(QString());
        app->loginVC->phoneNumberTextFd->setText(QString());
    }
    // The login stack is presented first; the pop to root and the switch to the first tab then
    // happen beneath it.
    if (app->loginNv) presentViewController(app->loginNv, true);
    if (NavigationController* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
    if (app->tabBarVC) {
        // The tab bar's own item marker and the selected index are both set to the first tab.
        app->tabBarVC->setSelectedTabarItem(0);
        app->tabBarVC->setSelectedIndex(0);
    }
}

// This operation reads "Code" its own way: 101 brings up the login stack but keeps the
// record; 102 means the old number is not the account's.
void ChangePhoneViewController::changeRefused(const QJsonValue& answer) {
    const qint64 code = Envelope::code(answer);
    // 102 shows only the wrong-old-number message and returns before the general refusal text.
    if (code == 102) {
        ProgressHUD::showErrorWithStatus(QStringLiteral("旧手机号不正确"));
        return;
    }
    // 101 presents the login stack but leaves the record untouched, then falls through to show the
    // refusal text.
    if (code == 101) {
        if (AppDelegate* app = sharedAppDelegate(); app && app->loginNv)
            presentViewController(app->loginNv, true);
    }
    // Every other code, and 101, shows "Msg", or "修改失败" when the service gives none.
    ProgressHUD::showErrorWithStatus(AccountRequest::refusalText(answer, kFailure));
}
