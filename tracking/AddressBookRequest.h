#pragma once
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ViewController;

// One way for the address book and the address editor to post an operation for the
// signed-in member and read its answer: the status shows while the request is out; an
// answer whose "IsSuccess" is false ends the sign-in on "Code" 101 or 102 (the login stack
// comes up over the screen) and then shows its "Msg" (the failure text when it has none);
// a failed request shows the failure text. Answers' "Msg" and failures' errors are logged.
// It is the account screens' request path with the member's parameters added.
//
// Every request carries the member's "token" and "mid". With no member signed in (the
// sign-in ended on this screen and the login stack was closed) nothing is sent: the
// failure text shows as a notice and the login stack comes up again.
class AddressBookRequest {
public:
    struct Style {
        QString operation;   // "MA/List.ashx"
        QString status;      // "加载中..."
        QString failureText; // "加载失败"
    };
    using Accepted = std::function<void(const QJsonValue& answer)>;
    using Settled = std::function<void()>;

    // "token" and "mid" of the signed-in member, or none when nobody is signed in.
    static std::optional<QMap<QString, QString>> memberParams();

    // Adds the member's parameters to `params` and posts. `accepted` runs for a successful
    // answer, `notAccepted` after a refusal or a failure has been shown. The blocks keep
    // `screen` alive until the answer arrives. False when nothing was sent.
    static bool post(const std::shared_ptr<ViewController>& screen, QMap<QString, QString> params,
                     const Style& style, Accepted accepted, Settled notAccepted = {});

    // Sent without a status and only logged, whatever comes back ("MA/Set.ashx").
    static bool postQuietly(QMap<QString, QString> params, const QString& operation);

    // What a screen does when it has nothing to send for the member: the failure text as a
    // notice, and the login stack over `screen` when nobody is signed in.
    static void refuseToSend(ViewController* screen, const QString& failureText);
};
