#pragma once
#include <QString>
#include <QtPlugin>
#include <functional>

// What the keychain module (libtorvask_keychain.so, QtKeychain over the Secret Service)
// offers the secure store. Only this header is shared between the two.
class KeychainModule {
public:
    enum class Op { Read, Write, Delete };
    struct Answer {
        bool ok = false;
        bool notFound = false; // no such entry: an answer for a read or a removal
        QString error;         // the keychain's own words, never a secret
        QString text;          // what a read found
    };
    virtual ~KeychainModule() = default;
    // Starts one job from the calling thread; its event loop gets the keychain's answer and
    // `answered` runs there.
    virtual void start(Op op, const QString& service, const QString& key, const QString& value,
                       std::function<void(const Answer&)> answered) = 0;
};

#define TorvaskKeychainModule_iid "com.torvask.KeychainModule/1"
Q_DECLARE_INTERFACE(KeychainModule, TorvaskKeychainModule_iid)
