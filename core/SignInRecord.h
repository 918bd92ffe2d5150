#pragma once
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ViewController;

// The signed-in member: a dictionary of texts under the user-defaults key "userkey".
// Login and registration write it whole from the answer's "Data"; the nickname, notice
// and phone screens save back a changed copy; logout and the expiry rule remove it.
//
// Its secrets ("Token" and "Pwd") are kept in the secure store, never in the user-defaults
// file; callers still read and save the record as one dictionary. A record is a sign-in only
// while this run knows its secrets: saved in this run, or read back from the keychain by the
// launch check. Until then no member request can carry a token, so none may go out.
class SignInRecord {
public:
    static inline const QString key = QStringLiteral("userkey");
    // The record's keys in the order login and registration fill them.
    static const QStringList& keys();
    static const QStringList& secretKeys();

    // The record built from an answer's "Data": each key the text form of the entry of the
    // same name (texts as they are, numbers in plain decimal, true "1", false "0"); an
    // entry that is missing or null gives the empty text.
    static QMap<QString, QString> fromData(const QJsonValue& data);
    // Writes the record whole from "Data", replacing any record there was.
    static void writeFromData(const QJsonValue& data);

    // The stored record, or nullopt when there is none.
    static std::optional<QMap<QString, QString>> record();
    // One entry of the stored record, or nullopt when there is no record or no such entry.
    // Only a secret's own entry is fetched from the secure store.
    static std::optional<QString> value(const QString& name);
    // Stores `record` whole under "userkey" (a changed copy of the record, or a new one).
    static void save(const QMap<QString, QString>& record);
    // The same; `stored` runs on the main thread once the keychain has taken the secrets, or
    // when it has not answered within the setting "keychain_wait" (seconds on the platform
    // clock, 2 by default). The record is in memory for the run either way, and a keychain
    // that answers later still gets the secrets (unless a later save or removal replaced them).
    static void save(const QMap<QString, QString>& record, std::function<void()> stored);
    static void remove();

    // At launch, once the first frame is drawn: the record's secrets are read back from the
    // keychain. A record whose secrets cannot be read (none there, a keychain error, no answer
    // within "keychain_wait") is no sign-in: it is removed, so the member signs in again.
    // A save or removal meanwhile wins over the check. `done` learns whether the member is
    // signed in afterwards.
    static void checkSecretsAtLaunch(std::function<void(bool signedIn)> done = {});
    // The bound on waiting for the keychain, in seconds.
    static double keychainWait();

    // Signed in: the record exists, its "Id" is not the empty text and this run knows its
    // secrets (before the launch check has read them, the member is not signed in yet).
    static bool isLogin();

    // The expiry rule, for the success blocks of the operations that apply it: when the
    // answer's "IsSuccess" reads false and its "Code" is 101 or 102, removes the record and
    // presents the delegate's login stack from `screen`, animated. True when it did.
    static bool reLoginMethod(ViewController* screen, const QJsonValue& answer);
};
