/*
 * Builds the registration form, runs the code countdown on the phone row, keeps the lower form
 * above the keyboard on the 480-point screen, and posts the registration. The phone row from
 * AccountForm::codeRow is handed to countDown in viewDidLoad. Keyboard observers are added on each
 * appearance and removed after disappearance. lifted_ is shared by the two keyboard handlers, so
 * belowView moves by kKeyboardLift at most once each way. An accepted registration saves the
 * member record when the answer carries one, then pops back.
 */
#include "RegisterViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "AppDelegate.h"
#include "Envelope.h"
#include "Keyboard.h"
#include "MD5.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(RegisterViewController)

RegisterViewController::RegisterViewController()
    : countDown({QStringLiteral("1"), QStringLiteral("发送激活码"), true}) {}

void RegisterViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("注册"));
    buildForm();
    // attach takes the views buildForm has just made, so it must come after buildForm; before it,
    // those pointers are still null.
    countDown.attach(this, phoneNumberTextFd, activeCodeLabel, getTwoCodeBtn);
    // A tap on the page calls keyboardHide, dropping the keyboard from whichever field holds it.
    addTapGestureRecognizer(view(), [this](TapGestureRecognizer*) { keyboardHide(); });
}

void RegisterViewController::buildForm() {
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());

    const AccountForm::CodeRow row =
        AccountForm::codeRow(root, 85, "phoneNumberTextFd", "getTwoCodeBtn",
                             [this](Control* sender) { pressSendActiveBtn(sender); });
    phoneNumberTextFd = row.phone;
    activeCodeLabel = row.label;
    getTwoCodeBtn = row.button;

    // The rest of the form rises over the keyboard on the small screen; there it starts
    // lower by as much, so that risen it still leaves the phone row above it in full view.
    AppDelegate* app = sharedAppDelegate();
    // Only a height of exactly 480 counts as small, and a missing app delegate counts as not
    // small.
    const bool small = app && app->mainFrame.height == 480.0;
    // On the small screen belowView starts at 139 + 20 = 159 and rises to 139 while the keyboard
    // is up; elsewhere it stays at 139.
    belowView = new View(Rect{0, 139 + (small ? kKeyboardLift : 0), 320, 240});
    belowView->setObjectName("belowView");
    root->addSubview(belowView);
    activeCodeTextFd = AccountForm::field(belowView, "activeCodeTextFd", Rect{20, 0, 280, 44},
                                          QStringLiteral("请输入验证码"));
    activeCodeTextFd->setKeyboardType(KeyboardType::NumberPad);
    passwordTextFd = AccountForm::field(belowView, "passwordTextFd", Rect{20, 54, 280, 44},
                                        QStringLiteral("请输入密码"), true);
    confirmPasswordTextFd = AccountForm::field(belowView, "confirmPasswordTextFd", Rect{20, 108, 280, 44},
                                               QStringLiteral("请再次输入密码"), true);
    registerBtn =
        AccountForm::actionButton(belowView, "registerBtn", Rect{20, 178, 280, 44}, QStringLiteral("注册"),
                                  [this](Control* sender) { pressConfirmRegisterBtn(sender); });
}

void RegisterViewController::viewWillAppear(bool animated) {
    BaseNavBarViewController::viewWillAppear(animated);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Once per appearance: the pair goes again when the screen disappears.
    center.removeObserver(this, Keyboard::WillShowNotification);
    center.removeObserver(this, Keyboard::WillHideNotification);
    // Both handlers capture this, so the observers must go before the controller does;
    // viewDidDisappear removes them.
    center.addObserver(this, Keyboard::WillShowNotification,
                       [this](const std::any& info) { keyboardWillShow(info); });
    center.addObserver(this, Keyboard::WillHideNotification,
                       [this](const std::any& info) { keyboardWillHide(info); });
}

void RegisterViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    // The keyboard leaves with the screen, before its fields are taken off the window.
    keyboardHide();
}

void RegisterViewController::viewDidDisappear(bool animated) {
    BaseNavBarViewController::viewDidDisappear(animated);
    keyboardHide();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Removed here so that a keyboard shown by another screen cannot move this form while it is
    // off screen.
    center.removeObserver(this, Keyboard::WillShowNotification);
    center.removeObserver(this, Keyboard::WillHideNotification);
}

// The keyboard announces itself again each time another field takes it over, with no
// will-hide in between; the form is lifted once and lowered once, so it never drifts.
void RegisterViewController::keyboardWillShow(const std::any&) {
    AppDelegate* app = sharedAppDelegate();
    // Example: on a 480-point screen the first will-show moves belowView from 159 to 139 and sets
    // lifted_, while a second will-show from another field returns here unchanged.
    if (!app || app->mainFrame.height != 480.0 || lifted_) return;
    lifted_ = true;
    Rect frame = belowView->frame();
    frame.y -= kKeyboardLift;
    belowView->setFrame(frame);
}

void RegisterViewController::keyboardWillHide(const std::any&) {
    AppDelegate* app = sharedAppDelegate();
    // Only a lifted form is lowered, so a will-hide with no lift before it leaves belowView where
    // it is.
    if (!app || app->mainFrame.height != 480.0 || !lifted_) return;
    lifted_ = false;
    Rect frame = belowView->frame();
    frame.y += kKeyboardLift;
    belowView->setFrame(frame);
}

void RegisterViewController::keyboardHide() {
    // All four fields are resigned, because any of them may hold the keyboard.
    phoneNumberTextFd->resignFirstResponder();
    passwordTextFd->resignFirstResponder();
    confirmPasswordTextFd->resignFirstResponder();
    activeCodeTextFd->resignFirstResponder();
}

void RegisterViewController::pressSendActiveBtn(Control*) { getActiveCodeFromServer(); }

void RegisterViewController::pressConfirmRegisterBtn(Control*) { registerMethod(); }

void RegisterViewController::registerMethod() {
    AppDelegate* app = sharedAppDelegate();
    const QString mobile = phoneNumberTextFd->text();
    const QString password = passwordTextFd->text();
    const QString confirmation = confirmPasswordTextFd->text();
    const QString code = activeCodeTextFd->text();
    // The checks follow the form's order and stop at the first failure, so one error shows at a
    // time; without an app delegate the number counts as invalid.
    if (!app || !app->validateMobile(mobile)) {
        ProgressHUD::showShortError(QStringLiteral("非法的手机号"));
        return;
    }
    if (password.isEmpty()) {
        ProgressHUD::showShortError(QStringLiteral("请输入密码"));
        return;
    }
    if (confirmation.isEmpty()) {
        ProgressHUD::showShortError(QStringLiteral("请再次输入密码"));
        return;
    }
    if (password != confirmation) {
        ProgressHUD::showShortError(QStringLiteral("密码不一致"));
        return;
    }
    // Only the length is checked: "123456" passes, while "12345" or "1234567" stops here.
    if (code.size() != 6) {
        ProgressHUD::showShortError(QStringLiteral("请输入正确的验证码"));
        return;
    }

    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), mobile);
    // The password goes as the MD5 hex digest of its UTF-8 bytes, and the confirmation copy is not
    // sent.
    params.insert(QStringLiteral("pwd"), MD5(password.toUtf8()).MD5HexDigest());
    params.insert(QStringLiteral("code"), code);
    auto self = std::static_pointer_cast<RegisterViewController>(sharedFromThis());
    AccountRequest::post(
        params,
        {QStringLiteral("Register.ashx"), QStringLiteral("注册中..."), QStringLiteral("注册失败"), true},
        [self](const QJsonValue& answer) { self->registerSucceeded(answer); });
}

void RegisterViewController::registerSucceeded(const QJsonValue& answer) {
    // The account exists either way; only a member the answer names is signed in.
    if (const std::optional<QMap<QString, QString>> record = AccountRequest::memberRecord(answer))
        SignInRecord::save(*record);
    // Whatever message the service returns is shown as the success text.
    ProgressHUD::showSuccessWithStatus(Envelope::msg(answer));
    // Pops one level, back to the screen that pushed this one; the pop is skipped when the screen
    // is on no navigation stack.
    if (NavigationController* nav = navigationController()) nav->popViewControllerAnimated(true);
}
