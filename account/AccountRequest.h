#pragma once
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

// One way for the account screens to post an operation and read its answer: the status is
// shown while the request is out; a refusal shows the answer's "Msg" (the screen's failure
// text when the service gives none) and a failed request the failure text. "Code" is never
// read: none of these operations ends a sign-in.
class AccountRequest {
public:
    struct Style {
        QString operation;   // "Login.ashx"
        QString status;      // shown while the request is out: "登录中..."
        QString failureText; // "登录失败"
        // Login and registration log the answer's "Msg" first and the error of a failed request.
        bool logs = false;
        // Recovery takes the status down and shows a short notice in its place, rather than
        // ending the status with an error.
        bool failsAsNotice = false;
    };
    using Accepted = std::function<void(const QJsonValue& answer)>;

    // Shows the status and posts `params`. `accepted` runs for an answer whose "IsSuccess" is
    // true; what it captures (the screen) lives until the answer arrives.
    static void post(const QMap<QString, QString>& params, const Style& style, Accepted accepted);

    // The sign-in record an accepted login or registration carries, or none when its "Data"
    // names no member: such a record would sign nobody in while replacing the one there was.
    static std::optional<QMap<QString, QString>> memberRecord(const QJsonValue& answer);
};
