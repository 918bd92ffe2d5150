/*
 * Posts an account operation through the shared message service with a progress status up, then
 * routes the answer. An accepted answer goes to `accepted`. A refusal goes to the screen's
 * `refused` reader, or, when none is given, to the standard failure display together with the
 * style's expiry rule. A failed request shows the style's failure text. `rejected` runs after
 * every refusal or failure, once whatever was due has been shown. The helpers read the envelope's
 * message and the member record for callers.
 */
#include "AccountRequest.h"

#include "DBMessage.h"
#include "Envelope.h"
#include "Log.h"
#include "LogFormat.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"
#include "ViewController.h"

namespace {

void showFailure(const AccountRequest::Style& style, const QString& text) {
    // The notice style takes the status down first and then shows a short error; the other style
    // turns the status itself into the error.
    if (style.failsAsNotice) {
        ProgressHUD::dismiss();
        ProgressHUD::showShortError(text);
    } else {
        ProgressHUD::showErrorWithStatus(text);
    }
}

} // namespace

void AccountRequest::post(const QMap<QString, QString>& params, const Style& style, Accepted accepted) {
    // No screen, no `refused` reader and no `rejected` callback: a refusal always takes the
    // standard showing.
    post(params, style, nullptr, std::move(accepted));
}

void AccountRequest::post(const QMap<QString, QString>& params, const Style& style,
                          std::shared_ptr<ViewController> screen, Accepted accepted, Refused refused,
                          Rejected rejected) {
    ProgressHUD::showWithStatus(style.status);
    DBMessage::shareInstance()->callInterfaceByType(
        params, style.operation,
        [style, screen, accepted = std::move(accepted), refused = std::move(refused),
         rejected](const QJsonValue& answer) {
            if (style.logs) Log::info(Envelope::msg(answer));
            if (Envelope::isSuccess(answer)) {
                accepted(answer);
                return;
            }
            // A given `refused` reader replaces both the standard message and the expiry handling.
            if (refused) {
                refused(answer);
            } else {
                const QString text = refusalText(answer, style.failureText);
                // The sign-in ends before the message only under BeforeMsg; under AfterMsg the
                // same call waits until the failure has been shown.
                if (style.expiry == Expiry::BeforeMsg) SignInRecord::reLoginMethod(screen.get(), answer);
                showFailure(style, text);
                if (style.expiry == Expiry::AfterMsg) SignInRecord::reLoginMethod(screen.get(), answer);
            }
            if (rejected) rejected();
        },
        [style, screen, rejected](const HttpError& error) {
            if (style.logs) Log::info(LogFormat::describe(error));
            showFailure(style, style.failureText);
            if (rejected) rejected();
        });
}

QString AccountRequest::refusalText(const QJsonValue& answer, const QString& failureText) {
    const QString msg = Envelope::msg(answer);
    // For example, an answer with an empty "Msg" shows the style's failure text, such as "登录失败".
    return msg.isEmpty() ? failureText : msg;
}

std::optional<QMap<QString, QString>> AccountRequest::memberRecord(const QJsonValue& answer) {
    const QJsonValue data = Envelope::data(answer);
    QMap<QString, QString> record = SignInRecord::fromData(data);
    // Both checks must pass: "Data" must be an object, and the record built from it must carry a
    // non-empty "Id". Otherwise the answer is logged and no record is returned.
    if (!data.isObject() || record.value(QStringLiteral("Id")).isEmpty()) {
        Log::info(QStringLiteral("answer without a member: %1").arg(LogFormat::describe(answer)));
        return std::nullopt;
    }
    return record;
}
