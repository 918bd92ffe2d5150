/*
 * Builds the login screen in code and runs one login. The phone number is checked by the app
 * delegate and the password must not be empty. The lower-case MD5 hex of the password then goes to
 * Login.ashx, together with the two push ids and a device type. If the answer holds a member
 * record, it is saved to the sign-in record; after that the delegate's saved tab is selected and
 * the presented stack is dismissed. The close button instead selects the first tab and dismisses
 * with animation. viewDidLoad also stores this controller as the delegate's loginVC.
 */
#include "LoginViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "AppDelegate.h"
#include "MD5.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "RootTabBarViewController.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(LoginViewController)

void LoginViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    if (AppDelegate* app = sharedAppDelegate())
        app->loginVC = std::static_pointer_cast<LoginViewController>(sharedFromThis());
    titleLabel->setText(QStringLiteral("登录"));
    // This screen is the root of its stack, so there is no back button; dismissBtn at the bar's
    // left edge closes the whole stack instead.
    hideBackButtonAsStackRoot();

    dismissBtn = new Button(Rect{0, 22, 88, 44});
    dismissBtn->setObjectName("dismissBtn");
    dismissBtn->setImage("backBtn.png", ControlStateNormal);
    dismissBtn->setTitleColor(Qt::white, ControlStateNormal);
    dismissBtn->setTitleColor(AccountForm::lightGray(), ControlStateHighlighted);
    dismissBtn->addTarget(ControlEvent::TouchUpInside,
                          [this](Control* sender) { pressDisMissAction(sender); });
    view()->addSubview(dismissBtn);

    // A tap on the view hides the keyboard through keyboardHide.
    addTapGestureRecognizer(view(), [this](TapGestureRecognizer*) { keyboardHide(); });

    buildForm();
}

void LoginViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    // The keyboard leaves with the screen, before its fields are taken off the window.
    keyboardHide();
}

void LoginViewController::buildForm() {
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());

    phoneNumberTextFd =
        AccountForm::field(root, "phoneNumberTextFd", Rect{20, 90, 280, 44}, QStringLiteral("请输入手机号"));
    // The phone field opens a phone-pad keyboard; the password field is built as a secure field by
    // the trailing true.
    phoneNumberTextFd->setKeyboardType(KeyboardType::PhonePad);
    passwordTextFd = AccountForm::field(root, "passwordTextFd", Rect{20, 144, 280, 44},
                                        QStringLiteral("请输入密码"), true);
    loginBtn = AccountForm::actionButton(root, "loginBtn", Rect{20, 214, 280, 44}, QStringLiteral("登录"),
                                         [this](Control* sender) { pressLoginBtn(sender); });

    // The two ways on are the scene's own links; nothing is handed to them.
    registerBtn =
        AccountForm::linkButton(root, "registerBtn", Rect{20, 270, 100, 30}, QStringLiteral("新用户注册"),
                                [this](Control*) { performSegueWithIdentifier(QStringLiteral("register")); });
    forgetPasswordBtn = AccountForm::linkButton(
        root, "forgetPasswordBtn", Rect{200, 270, 100, 30}, QStringLiteral("忘记密码?"),
        [this](Control*) { performSegueWithIdentifier(QStringLiteral("forgetPassword")); });
}

// Both fields resign because either one may hold the keyboard.
void LoginViewController::keyboardHide() {
    passwordTextFd->resignFirstResponder();
    phoneNumberTextFd->resignFirstResponder();
}

void LoginViewController::pressLoginBtn(Control*) { loginMethod(); }

// The checks run in order and stop at the first failure. The mobile number is checked first, and a
// missing delegate counts as an invalid number. The password only has to be non-empty; unlike the
// password change, no length rule applies here.
void LoginViewController::loginMethod() {
    AppDelegate* app = sharedAppDelegate();
    const QString mobile = phoneNumberTextFd->text();
    if (!app || !app->validateMobile(mobile)) {
        ProgressHUD::showShortError(QStringLiteral("非法的用户名"));
        return;
    }
    const QString password = passwordTextFd->text();
    if (password.isEmpty()) {
        ProgressHUD::showShortError(QStringLiteral("请输入密码"));
        return;
    }

    QMap<QString, QString> params;
    params.insert(QStringLiteral("mobile"), mobile);
    // Only the digest is sent: always 32 lower-case hex characters, whatever the password's
    // length.
    params.insert(QStringLiteral("pwd"), MD5(password.toUtf8()).MD5HexDigest());
    // A null push id becomes an empty string, so both keys carry a value even when the delegate
    // has none.
    params.insert(QStringLiteral("baiduuserid"), app->userId.isNull() ? QString("") : app->userId);
    params.insert(QStringLiteral("baiduchaid"), app->channelId.isNull() ? QString("") : app->channelId);
    params.insert(QStringLiteral("sbtype"), QStringLiteral("1"));

    // The request callback holds this shared pointer, so the controller outlives its dismissal
    // until the answer is handled.
    auto self = std::static_pointer_cast<LoginViewController>(sharedFromThis());
    AccountRequest::post(
        params, {QStringLiteral("Login.ashx"), QStringLiteral("登录中..."), QStringLiteral("登录失败"), true},
        [self](const QJsonValue& answer) { self->loginSucceeded(answer); });
}

// An answer without a member record counts as a failed login, even though the request itself
// succeeded.
void LoginViewController::loginSucceeded(const QJsonValue& answer) {
    const std::optional<QMap<QString, QString>> record = AccountRequest::memberRecord(answer);
    if (!record) {
        ProgressHUD::showErrorWithStatus(QStringLiteral("登录失败"));
        return;
    }
    // The status keeps turning while the keychain takes the secrets; one that does not
    // answer promptly does not hold the login (the secrets follow when it answers).
    auto self = std::static_pointer_cast<LoginViewController>(sharedFromThis());
    // The tab change, the success message and the dismissal all wait for this callback, so the
    // stack stays up while the record is being saved.
    SignInRecord::save(*record, [self] {
        AppDelegate* app = sharedAppDelegate();
        if (app && app->tabBarVC) {
            // Both the bar item and the controller index are set to selectedTabIndex, the tab the
            // member last asked for; the dismissal is not animated.
            app->tabBarVC->setSelectedTabarItem(app->selectedTabIndex);
            app->tabBarVC->setSelectedIndex(app->selectedTabIndex);
        }
        ProgressHUD::showSuccessWithStatus(QStringLiteral("登录成功"));
        self->dismissViewControllerAnimated(false);
    });
}

// Closing without logging in falls back to tab 0 (both the item and the index) before the animated
// dismissal.
void LoginViewController::pressDisMissAction(Control*) {
    if (AppDelegate* app = sharedAppDelegate(); app && app->tabBarVC) {
        app->tabBarVC->setSelectedTabarItem(0);
        app->tabBarVC->setSelectedIndex(0);
    }
    dismissViewControllerAnimated(true);
}
