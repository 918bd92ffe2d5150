/*
 * Sends address-book operations as the signed-in member. memberParams reads the member's "token"
 * and "mid" from the sign-in record, and post and postQuietly add them to the caller's parameters.
 * post goes through AccountRequest with the caller's status and failure text. postQuietly goes
 * straight to DBMessage and only logs what comes back. With nobody signed in neither one sends
 * anything, and post hands over to refuseToSend.
 */
#include "AddressBookRequest.h"

#include "AccountRequest.h"
#include "AppDelegate.h"
#include "DBMessage.h"
#include "Envelope.h"
#include "Log.h"
#include "LogFormat.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "ViewController.h"

std::optional<QMap<QString, QString>> AddressBookRequest::memberParams() {
    // A signed-in record that has no "Token" or "Id" still sends, with that value left empty.
    if (!SignInRecord::isLogin()) return std::nullopt;
    return QMap<QString, QString>{
        {QStringLiteral("token"), SignInRecord::value(QStringLiteral("Token")).value_or(QString())},
        {QStringLiteral("mid"), SignInRecord::value(QStringLiteral("Id")).value_or(QString())}};
}

void AddressBookRequest::refuseToSend(ViewController* screen, const QString& failureText) {
    ProgressHUD::showShortError(failureText);
    if (SignInRecord::isLogin()) return;
    Log::info(QStringLiteral("no member signed in: nothing sent"));
    AppDelegate* app = sharedAppDelegate();
    // The login stack is presented only over a given screen, and only when it is not already
    // presented somewhere.
    if (!screen || !app || !app->loginNv || app->loginNv->presentingViewController()) return;
    screen->presentViewController(app->loginNv, true);
}

bool AddressBookRequest::post(const std::shared_ptr<ViewController>& screen, QMap<QString, QString> params,
                              const Style& style, Accepted accepted, Settled notAccepted) {
    const std::optional<QMap<QString, QString>> member = memberParams();
    if (!member) {
        refuseToSend(screen.get(), style.failureText);
        return false;
    }
    // QMap::insert of a whole map overwrites, so a caller's own "token" or "mid" is replaced by
    // the member's.
    params.insert(*member);
    // The answer's "Msg" and a failure's error go to the console log.
    AccountRequest::post(
        params,
        {style.operation, style.status, style.failureText, true, false, AccountRequest::Expiry::BeforeMsg},
        screen, std::move(accepted), {}, std::move(notAccepted));
    return true;
}

bool AddressBookRequest::postQuietly(QMap<QString, QString> params, const QString& operation) {
    const std::optional<QMap<QString, QString>> member = memberParams();
    if (!member) {
        Log::info(QStringLiteral("%1 not sent: no member signed in").arg(operation));
        return false;
    }
    params.insert(*member);
    DBMessage::shareInstance()->callInterfaceByType(
        params, operation, [](const QJsonValue& answer) { Log::info(Envelope::msg(answer)); },
        [](const HttpError& error) { Log::info(LogFormat::describe(error)); });
    return true;
}
