/*
 * Builds the nickname form in code and sends ModifyNN.ashx with the stored id and token. The field
 * starts with the record's nickname, or with a prompt text when the record has none. An empty
 * field is rejected before any request. On success the new nickname is saved into the copy of the
 * record taken when the request was sent; then the server's message is shown and the page pops.
 */
#include "NickNameViewController.h"

#include "AccountForm.h"
#include "AccountRequest.h"
#include "Envelope.h"
#include "NavigationController.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TapGestureRecognizer.h"

REGISTER_VIEW_CONTROLLER(NickNameViewController)

void NickNameViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("昵称"));
    View* root = view();
    root->setBackgroundColor(AccountForm::pageColor());
    nickNameTextFd = AccountForm::field(root, "nickNameTextFd", Rect{20, 85, 280, 44}, QString());
    nickNameTextFd->setTextColor(AccountForm::lightGray());
    const std::optional<QString> nickName = SignInRecord::value(QStringLiteral("NickName"));
    // The fallback prompt is set as the field's text, not as a placeholder, so it counts as a
    // non-empty entry when confirmed.
    nickNameTextFd->setText(nickName ? *nickName : QStringLiteral("请输入新的昵称"));
    confirmBtn = AccountForm::actionButton(root, "confirmBtn", Rect{20, 155, 280, 44}, QStringLiteral("确定"),
                                           [this](Control* sender) { pressConfirmBtn(sender); });
    addTapGestureRecognizer(root, [this](TapGestureRecognizer*) { keyboardHide(); });
}

void NickNameViewController::viewWillDisappear(bool animated) {
    BaseNavBarViewController::viewWillDisappear(animated);
    keyboardHide();
}

void NickNameViewController::keyboardHide() {
    nickNameTextFd->resignFirstResponder();
}

void NickNameViewController::pressConfirmBtn(Control*) {
    // The keyboard is hidden before the check and the request.
    keyboardHide();
    modifyNickNameMethod();
}

void NickNameViewController::modifyNickNameMethod() {
    const QString nickName = nickNameTextFd->text();
    if (nickName.isEmpty()) {
        ProgressHUD::showShortError(QStringLiteral("请输入昵称"));
        return;
    }
    // The reply writes into the record as it was when the change was sent.
    const std::optional<QMap<QString, QString>> copy = SignInRecord::record();
    QMap<QString, QString> params;
    // The id and token come from that same copy, and are empty when there is no record.
    params.insert(QStringLiteral("id"), copy ? copy->value(QStringLiteral("Id")) : QString());
    params.insert(QStringLiteral("token"), copy ? copy->value(QStringLiteral("Token")) : QString());
    params.insert(QStringLiteral("nickname"), nickName);
    AccountRequest::Style style{QStringLiteral("ModifyNN.ashx"), QStringLiteral("修改中..."),
                                QStringLiteral("修改失败"), true};
    style.expiry = AccountRequest::Expiry::BeforeMsg;
    auto self = sharedFromThis();
    // copy and nickName are captured by value, so later edits to the field do not change what gets
    // saved.
    AccountRequest::post(params, style, self, [self, copy, nickName](const QJsonValue& answer) {
        // With no record when the change was sent there is no member to write it for.
        if (copy) {
            QMap<QString, QString> record = *copy;
            record.insert(QStringLiteral("NickName"), nickName);
            // Every key except NickName keeps the value it had when the change was sent.
            SignInRecord::save(record);
        }
        ProgressHUD::showSuccessWithStatus(Envelope::msg(answer));
        if (NavigationController* nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
}
