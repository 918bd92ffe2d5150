#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Secrets (sign-in tokens, password digests) kept out of plain files: in the system
// keychain (the Secret Service, through QtKeychain), under a service name of this app and
// its home folder, so separate homes never see each other's secrets.
//
// Nothing here ever waits for the keychain: a keyring that asks the user for its password,
// or a Secret Service that hangs, must not freeze the window. What this run knows is kept
// in memory and is what reads return; writes and removals change memory at once and go to
// the keychain in the background, one job after the other in the order they were asked,
// so a removal asked after a write always wins, however late the keychain answers. What
// the keychain holds from earlier runs is read with load().
//
// A keychain job that fails is logged (the key and the keychain's error, never the secret);
// memory keeps the value for the run. The setting "secure_store" "memory" keeps secrets
// in memory only; that is logged once.
class SecureStore {
public:
    // What this run knows of `key`: its text, or nullopt when it has none or is not known yet.
    static std::optional<QString> value(const QString& key);
    // Whether this run knows `key`: written, removed or loaded (found or not found).
    static bool isKnown(const QString& key);
    static void setValue(const QString& key, const QString& value);
    static void removeValue(const QString& key);

    // What load() learnt: each key's text when the keychain has it; `readable` false when
    // the keychain could not be asked or answered with an error (nothing is known then).
    struct Loaded {
        bool readable = false;
        QMap<QString, QString> found;
    };
    // Reads `keys` from the keychain in the background, after every job asked before;
    // `done` runs on the main thread. What it finds becomes known only for keys this run
    // does not know by then (a write asked meanwhile is newer than what was read).
    static void load(const QStringList& keys, std::function<void(const Loaded&)> done);
    // `done` runs on the main thread once every job asked so far has been answered.
    static void whenSettled(std::function<void()> done);

    // Whether secrets go to the keychain: not when the setting asks for memory, nor after
    // the keychain's last answer was an error.
    static bool usesKeychain();
    // The keychain's service name for this app and home folder.
    static QString serviceName();
    // Keychain jobs asked and not answered yet.
    static int pendingJobs();

    // Tests: forget what this run knows, as after a restart. With no keychain, the secrets
    // are gone, as they would be.
    static void forgetRemembered();
};
