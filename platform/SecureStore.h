#pragma once
#include <QString>
#include <optional>

// Secrets (sign-in tokens, password digests) kept out of plain files: in the system
// keychain (the Secret Service, through QtKeychain), under a service name of this app and
// its home folder, so separate homes never see each other's secrets.
//
// The calls are synchronous, like the phone's keychain: each keychain job runs on a
// thread of its own and the caller waits for it, within a bound, without running the
// caller's event loop (so no other work of the app slips in while a secret is read).
// Values read or written in this run are remembered, so repeated reads cost nothing.
//
// When there is no usable keychain (no session bus, no Secret Service, a locked or
// refusing keyring, no answer within the bound), or the setting "secure_store" is
// "memory", secrets live in memory for this run only; that is logged once. Secrets are
// never written to the log.
class SecureStore {
public:
    static std::optional<QString> value(const QString& key);
    static void setValue(const QString& key, const QString& value);
    static void removeValue(const QString& key);

    // Whether secrets currently go to the keychain (false once the run fell back to memory).
    static bool usesKeychain();
    // The keychain's service name for this app and home folder.
    static QString serviceName();

    // Tests: forget what this run remembers, so the next read goes to the keychain again,
    // as after a restart. With no keychain, the secrets are gone, as they would be.
    static void forgetRemembered();
};
