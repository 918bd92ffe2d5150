#pragma once
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ViewController;

// One way for the account screens to post an operation and read its answer: the status is
// shown while the request is out; a refusal shows the answer's "Msg" (the screen's failure
// text when the service gives none) and a failed request the failure text. Login,
// registration and recovery never read "Code"; the member's own operations (logout, the
// account changes, notice settings) end an expired sign-in as their style says.
class AccountRequest {
public:
    // Where a refusal with "Code" 101 or 102 ends the sign-in (the record removed, the login
    // stack presented from the requesting screen), around the showing of its "Msg".
    enum class Expiry {
        Ignored,   // "Code" is not read
        BeforeMsg, // the sign-in ends, then "Msg" shows
        AfterMsg,  // "Msg" shows, then the sign-in ends
    };
    struct Style {
        QString operation;   // "Login.ashx"
        QString status;      // shown while the request is out: "登录中..."
        QString failureText; // "登录失败"
        // Login and registration log the answer's "Msg" first and the error of a failed request.
        bool logs = false;
        // Recovery takes the status down and shows a short notice in its place, rather than
        // ending the status with an error.
        bool failsAsNotice = false;
        Expiry expiry = Expiry::Ignored;
    };
    using Accepted = std::function<void(const QJsonValue& answer)>;
    // A screen's own reading of a refusal, in place of the standard one.
    using Refused = std::function<void(const QJsonValue& answer)>;
    // After a refusal or a failure has been shown.
    using Rejected = std::function<void()>;

    // Shows the status and posts `params`. `accepted` runs for an answer whose "IsSuccess" is
    // true; what it captures (the screen) lives until the answer arrives.
    static void post(const QMap<QString, QString>& params, const Style& style, Accepted accepted);
    // The same for a signed-in member's operation: `screen` presents the login stack when the
    // style's expiry rule ends the sign-in, and is kept alive until the answer. `refused`,
    // when given, reads a refusal instead of the standard showing (and the expiry rule);
    // `rejected` runs after any refusal or failure.
    static void post(const QMap<QString, QString>& params, const Style& style,
                     std::shared_ptr<ViewController> screen, Accepted accepted, Refused refused = {},
                     Rejected rejected = {});

    // The text a refusal shows: its "Msg", or `failureText` when the service gives none.
    static QString refusalText(const QJsonValue& answer, const QString& failureText);

    // The sign-in record an accepted login or registration carries, or none when its "Data"
    // names no member: such a record would sign nobody in while replacing the one there was.
    static std::optional<QMap<QString, QString>> memberRecord(const QJsonValue& answer);
};
