#pragma once
#include <QString>

class QProcess;

// A session bus of this test process's own, with or without a Secret Service on it. The
// Secret Service is a real gnome-keyring-daemon with an unlocked keyring in a folder of the
// test's home; the test can stop it (SIGSTOP), so that calls to it wait on the bus with no
// answer, as a keyring asking the user for its password makes them wait, and resume it,
// so they are answered late. The bus has no service files: nothing is started behind the
// test's back.
//
// Start it before anything in the process talks to the session bus (the keychain's first
// job): the process then uses this bus for its whole life. Both daemons end with the test
// process (the kernel ends them when it exits), never before: the keychain library ends its
// process when its session bus goes away.
class PrivateKeyring {
public:
    enum class Service { None, Keyring };
    explicit PrivateKeyring(Service service);
    ~PrivateKeyring();
    PrivateKeyring(const PrivateKeyring&) = delete;
    PrivateKeyring& operator=(const PrivateKeyring&) = delete;

    // Whether the bus (and the Secret Service when asked for) came up.
    bool started() const { return started_; }
    QString busAddress() const { return address_; }
    // The Secret Service stops answering; calls to it wait until resume().
    void stop();
    void resume();

private:
    bool started_ = false;
    QString address_;
    QProcess* bus_ = nullptr;
    QProcess* keyring_ = nullptr;
};
