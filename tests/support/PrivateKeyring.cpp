/*
 * Starts a private dbus-daemon from a generated config and, when asked, a gnome-keyring-daemon on
 * it, then points this process's DBUS_SESSION_BUS_ADDRESS at that bus. The constructor runs its
 * steps in order and returns at the first failure, leaving started_ false; only a run that reaches
 * the end sets it. stop and resume send SIGSTOP and SIGCONT to the keyring process, and the
 * destructor resumes it.
 */
#include "PrivateKeyring.h"

#include "TestEnv.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>

namespace {

// The daemons go with the test process, however it ends.
void endWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

// The bus listens on a socket it creates in `socketDir` and authenticates peers by EXTERNAL. Its
// policy allows any sending, eavesdropping and owning of names.
QString busConfig(const QString& socketDir) {
    return QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
        .arg(socketDir);
}

} // namespace

PrivateKeyring::PrivateKeyring(Service service) {
    const QString root = TestEnv::homeDirectory() + QStringLiteral("/private-keyring");
    QDir().mkpath(root + "/bus");
    QDir().mkpath(root + "/data/keyrings");
    QDir().mkpath(root + "/runtime");
    // Owner-only access, as XDG_RUNTIME_DIR requires, since the keyring daemon is given this
    // folder as its runtime directory.
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile config(root + "/bus.conf");
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    config.write(busConfig(root + "/bus").toUtf8());
    config.close();

    // Kept for the life of the process: destroying a QProcess would end its daemon early.
    bus_ = new QProcess();
    // The modifier runs in the child before dbus-daemon is executed, so the death signal is set on
    // the daemon itself.
    bus_->setChildProcessModifier(endWithParent);
    bus_->start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    if (!bus_->waitForStarted(TestEnv::generousWaitMs)) return;
    // --print-address=1 writes the bus address as a line on standard output; this loop waits until
    // a whole line is there or a read times out.
    while (!bus_->canReadLine() && bus_->waitForReadyRead(TestEnv::generousWaitMs)) {
    }
    address_ = QString::fromUtf8(bus_->readLine()).trimmed();
    if (address_.isEmpty()) return;
    // Set in this process's environment, so its later session-bus connections go to this bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());

    if (service == Service::Keyring) {
        keyring_ = new QProcess();
        keyring_->setChildProcessModifier(endWithParent);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root);
        env.insert(QStringLiteral("XDG_DATA_HOME"), root + "/data");
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + "/runtime");
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        keyring_->setProcessEnvironment(env);
        // Only standard error is forwarded; standard input stays a pipe for the password written
        // below.
        keyring_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring_->start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!keyring_->waitForStarted(TestEnv::generousWaitMs)) return;
        // With --unlock the daemon reads the keyring's password from standard input; closing the
        // write channel ends that input.
        keyring_->write("torvask-test");
        keyring_->closeWriteChannel();
        // Ready once it owns the Secret Service's name on our bus.
        QDBusConnection probe = QDBusConnection::connectToBus(address_, QStringLiteral("torvask-keyring-probe"));
        const bool owned = TestEnv::waitUntil([&] {
            return probe.isConnected() &&
                   probe.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
        });
        QDBusConnection::disconnectFromBus(QStringLiteral("torvask-keyring-probe"));
        if (!owned) return;
    }
    started_ = true;
}

PrivateKeyring::~PrivateKeyring() {
    // A stopped keyring is let go on: the process's last jobs may still wait for it.
    resume();
}

void PrivateKeyring::stop() {
    if (keyring_ && keyring_->processId() > 0) ::kill(pid_t(keyring_->processId()), SIGSTOP);
}

void PrivateKeyring::resume() {
    if (keyring_ && keyring_->processId() > 0) ::kill(pid_t(keyring_->processId()), SIGCONT);
}
