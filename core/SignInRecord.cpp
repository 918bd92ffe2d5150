/*
 * Keeps the signed-in member's record split between two stores: the plain entries as one
 * dictionary in user defaults, and each secret in the secure store under "userkey." plus its name.
 * record and value join the two stores again for readers. save and remove write both sides and
 * bump a change counter. The launch check compares that counter, so a late keychain answer never
 * undoes a newer save or removal. isLogin requires the secure store to know every secret in this
 * run.
 */
#include "SignInRecord.h"

#include "AppDelegate.h"
#include "Clock.h"
#include "Dispatch.h"
#include "Envelope.h"
#include "JsonRecord.h"
#include "Log.h"
#include "SecureStore.h"
#include "Settings.h"
#include "UserDefaults.h"
#include "ViewController.h"

#include <QJsonObject>
#include <QVariantMap>
#include <algorithm>

namespace {
// For "Token" this gives "userkey.Token".
QString secretSlot(const QString& name) { return SignInRecord::key + QLatin1Char('.') + name; }

// Counts saves and removals: an answer to the launch check that arrives after one of them
// speaks of a record that is no longer there.
quint64 changes = 0;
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
    // A key that is absent from the answer still gets an entry, the empty text, so a written
    // record always holds every key.
    for (const QString& name : keys()) record.insert(name, JsonRecordBase::textForm(object.value(name)).value_or(QString()));
    return record;
}

void SignInRecord::writeFromData(const QJsonValue& data) { save(fromData(data)); }

std::optional<QMap<QString, QString>> SignInRecord::record() {
    UserDefaults& defaults = UserDefaults::standard();
    // Without the plain dictionary there is no record, even if secrets are still left in the
    // secure store.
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
    // Secrets are answered from the secure store only, never from the plain dictionary.
    if (secretKeys().contains(name)) return SecureStore::value(secretSlot(name));
    const QVariantMap stored = defaults.dictionaryForKey(key);
    if (!stored.contains(name)) return std::nullopt;
    return stored.value(name).toString();
}

void SignInRecord::save(const QMap<QString, QString>& record) {
    // Counted before anything is written, so a launch check that is still waiting sees the change.
    ++changes;
    QVariantMap stored;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        if (!secretKeys().contains(it.key())) stored.insert(it.key(), it.value());
    // Secrets first: a record never names a member whose token is still the previous one's.
    for (const QString& name : secretKeys()) {
        // A secret that is absent from `record` is removed rather than kept, so saving a copy
        // without it clears it.
        if (record.contains(name))
            SecureStore::setValue(secretSlot(name), record.value(name));
        else
            SecureStore::removeValue(secretSlot(name));
    }
    UserDefaults::standard().setObject(stored, key);
}

void SignInRecord::save(const QMap<QString, QString>& record, std::function<void()> stored) {
    save(record);
    // Whichever comes first, the keychain's answer or the bound, finishes; the other is ignored.
    auto once = std::make_shared<std::function<void()>>(std::move(stored));
    auto bound = Timer::after(keychainWait(), [once] {
        if (!*once) return;
        Log::info(QStringLiteral("sign-in: the keychain has not answered; the record is kept in memory, "
                                 "its secrets are stored when the keychain answers"));
        auto done = std::move(*once);
        *once = nullptr;
        done();
    });
    SecureStore::whenSettled([once, bound] {
        // The bound is cancelled so its timer does not fire after the keychain has answered.
        bound->invalidate();
        if (!*once) return;
        auto done = std::move(*once);
        *once = nullptr;
        done();
    });
}

void SignInRecord::remove() {
    ++changes;
    UserDefaults::standard().removeObjectForKey(key);
    for (const QString& name : secretKeys()) SecureStore::removeValue(secretSlot(name));
}

double SignInRecord::keychainWait() { return Settings::number(QStringLiteral("keychain_wait"), 2.0); }

void SignInRecord::checkSecretsAtLaunch(std::function<void(bool signedIn)> done) {
    auto finish = std::make_shared<std::function<void(bool)>>(std::move(done));
    auto report = [finish](bool signedIn) {
        if (!*finish) return;
        auto f = std::move(*finish);
        *finish = nullptr;
        f(signedIn);
    };
    // Known only when every secret is known; one unknown secret sends the check to the keychain.
    const bool known = std::all_of(secretKeys().cbegin(), secretKeys().cend(),
                                   [](const QString& name) { return SecureStore::isKnown(secretSlot(name)); });
    // With no record, or with secrets already known, there is nothing to read. The answer is still
    // queued on the main thread, so `done` never runs before this call returns.
    if (!UserDefaults::standard().contains(key) || known) {
        Dispatch::mainAsync([report] { report(isLogin()); });
        return;
    }
    // A snapshot of the change counter. If a save or removal happens before the answer arrives,
    // `changes` differs and the record is left alone.
    const quint64 asked = changes;
    // Shared by the bound and the keychain callback; the first one to set it decides, and the
    // other returns.
    auto answered = std::make_shared<bool>(false);
    auto bound = Timer::after(keychainWait(), [asked, answered, report] {
        if (*answered) return;
        *answered = true;
        if (changes == asked) {
            Log::info(QStringLiteral("sign-in: the keychain has not answered; the record without its secrets is "
                                     "removed and the member signs in again"));
            remove();
        }
        report(isLogin());
    });
    QStringList stored;
    for (const QString& name : secretKeys()) stored << secretSlot(name);
    SecureStore::load(stored, [asked, answered, bound, report, stored](const SecureStore::Loaded& loaded) {
        bound->invalidate();
        if (*answered) return;
        *answered = true;
        // Whole only when the keychain could be read and returned every requested slot; with two
        // secrets, finding only the token is not whole.
        const bool whole = loaded.readable && loaded.found.size() == stored.size();
        if (changes == asked && !whole) {
            Log::info(QStringLiteral("sign-in: the record's secrets cannot be read; the record is removed and the "
                                     "member signs in again"));
            remove();
        }
        report(isLogin());
    });
}

bool SignInRecord::isLogin() {
    const std::optional<QString> id = value(QStringLiteral("Id"));
    if (!id || id->isEmpty()) return false;
    return std::all_of(secretKeys().cbegin(), secretKeys().cend(),
                       [](const QString& name) { return SecureStore::isKnown(secretSlot(name)); });
}

bool SignInRecord::reLoginMethod(ViewController* screen, const QJsonValue& answer) {
    if (Envelope::isSuccess(answer)) return false;
    const qint64 code = Envelope::code(answer);
    // Only codes 101 and 102 end the sign-in; any other failure is left to the caller.
    if (code != 101 && code != 102) return false;
    remove();
    AppDelegate* app = sharedAppDelegate();
    // The record has already been removed here, so even without a screen the member is signed out
    // and true is returned.
    if (!screen || !app || !app->loginNv) {
        Log::info(QStringLiteral("sign-in ended (code %1) with no screen or login stack to present").arg(code));
        return true;
    }
    screen->presentViewController(app->loginNv, true);
    return true;
}
