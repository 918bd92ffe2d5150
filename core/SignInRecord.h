#pragma once
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

class ViewController;

// The signed-in member: a dictionary of texts under the user-defaults key "userkey".
// Login and registration write it whole from the answer's "Data"; the nickname, notice
// and phone screens save back a changed copy; logout and the expiry rule remove it.
//
// Its secrets ("Token" and "Pwd") are kept in the secure store, never in the user-defaults
// file; callers still read and save the record as one dictionary.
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
    static void remove();

    // Signed in: the record exists and its "Id" is not the empty text.
    static bool isLogin();

    // The expiry rule, for the success blocks of the operations that apply it: when the
    // answer's "IsSuccess" reads false and its "Code" is 101 or 102, removes the record and
    // presents the delegate's login stack from `screen`, animated. True when it did.
    static bool reLoginMethod(ViewController* screen, const QJsonValue& answer);
};
