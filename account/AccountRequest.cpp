#include "AccountRequest.h"

#include "DBMessage.h"
#include "Envelope.h"
#include "Log.h"
#include "LogFormat.h"
#include "ProgressHUD.h"
#include "SignInRecord.h"

namespace {

void showFailure(const AccountRequest::Style& style, const QString& text) {
    if (style.failsAsNotice) {
        ProgressHUD::dismiss();
        ProgressHUD::showShortError(text);
    } else {
        ProgressHUD::showErrorWithStatus(text);
    }
}

} // namespace

void AccountRequest::post(const QMap<QString, QString>& params, const Style& style, Accepted accepted) {
    ProgressHUD::showWithStatus(style.status);
    DBMessage::shareInstance()->callInterfaceByType(
        params, style.operation,
        [style, accepted = std::move(accepted)](const QJsonValue& answer) {
            if (style.logs) Log::info(Envelope::msg(answer));
            if (Envelope::isSuccess(answer)) {
                accepted(answer);
                return;
            }
            const QString msg = Envelope::msg(answer);
            showFailure(style, msg.isEmpty() ? style.failureText : msg);
        },
        [style](const HttpError& error) {
            if (style.logs) Log::info(LogFormat::describe(error));
            showFailure(style, style.failureText);
        });
}

std::optional<QMap<QString, QString>> AccountRequest::memberRecord(const QJsonValue& answer) {
    const QJsonValue data = Envelope::data(answer);
    QMap<QString, QString> record = SignInRecord::fromData(data);
    if (!data.isObject() || record.value(QStringLiteral("Id")).isEmpty()) {
        Log::info(QStringLiteral("answer without a member: %1").arg(LogFormat::describe(answer)));
        return std::nullopt;
    }
    return record;
}
