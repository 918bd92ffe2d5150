#include "SignInRecord.h"

#include "AppDelegate.h"
#include "Envelope.h"
#include "JsonRecord.h"
#include "Log.h"
#include "SecureStore.h"
#include "UserDefaults.h"
#include "ViewController.h"

#include <QJsonObject>
#include <QVariantMap>

namespace {
QString secretSlot(const QString& name) { return SignInRecord::key + QLatin1Char('.') + name; }
} // namespace

const QStringList& SignInRecord::keys() {
    static const QStringList k{"CreateTime", "Id",      "Mobile", "Points", "Pwd",     "ReceiveMess",
                               "Sound",      "Status",  "Vibrate", "Token", "NickName"};
    return k;
}

const QStringList& SignInRecord::secretKeys() {
    static const QStringList k{"Token", "Pwd"};
    return k;
}

QMap<QString, QString> SignInRecord::fromData(const QJsonValue& data) {
    const QJsonObject object = data.toObject();
    QMap<QString, QString> record;
    for (const QString& name : keys()) record.insert(name, JsonRecordBase::textForm(object.value(name)).value_or(QString()));
    return record;
}

void SignInRecord::writeFromData(const QJsonValue& data) { save(fromData(data)); }

std::optional<QMap<QString, QString>> SignInRecord::record() {
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.contains(key)) return std::nullopt;
    QMap<QString, QString> record;
    const QVariantMap stored = defaults.dictionaryForKey(key);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) record.insert(it.key(), it.value().toString());
    for (const QString& name : secretKeys())
        if (const std::optional<QString> secret = SecureStore::value(secretSlot(name))) record.insert(name, *secret);
    return record;
}

std::optional<QString> SignInRecord::value(const QString& name) {
    UserDefaults& defaults = UserDefaults::standard();
    if (!defaults.contains(key)) return std::nullopt;
    if (secretKeys().contains(name)) return SecureStore::value(secretSlot(name));
    const QVariantMap stored = defaults.dictionaryForKey(key);
    if (!stored.contains(name)) return std::nullopt;
    return stored.value(name).toString();
}

void SignInRecord::save(const QMap<QString, QString>& record) {
    QVariantMap stored;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (!secretKeys().contains(it.key())) stored.insert(it.key(), it.value());
    // Secrets first: a record never names a member whose token is still the previous one's.
    for (const QString& name : secretKeys()) {
        if (record.contains(name))
            SecureStore::setValue(secretSlot(name), record.value(name));
        else
            SecureStore::removeValue(secretSlot(name));
    }
    UserDefaults::standard().setObject(stored, key);
}

void SignInRecord::remove() {
    UserDefaults::standard().removeObjectForKey(key);
    for (const QString& name : secretKeys()) SecureStore::removeValue(secretSlot(name));
}

bool SignInRecord::isLogin() {
    const std::optional<QString> id = value(QStringLiteral("Id"));
    return id && !id->isEmpty();
}

bool SignInRecord::reLoginMethod(ViewController* screen, const QJsonValue& answer) {
    if (Envelope::isSuccess(answer)) return false;
    const qint64 code = Envelope::code(answer);
    if (code != 101 && code != 102) return false;
    remove();
    AppDelegate* app = sharedAppDelegate();
    if (!screen || !app || !app->loginNv) {
        Log::info(QStringLiteral("sign-in ended (code %1) with no screen or login stack to present").arg(code));
        return true;
    }
    screen->presentViewController(app->loginNv, true);
    return true;
}
