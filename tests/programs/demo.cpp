// `./run --demo`: the app against a stand-in of the firm's services with sample data, so every
// screen can be walked without the firm. This program starts the stand-in on a loopback
// address of its own, then the app as its child, pointed at the stand-in only through the
// app's settings (TORVASK_<KEY> variables) and given a fresh home folder kept for this run.
// It ends with the app: closing the app stops the stand-in, and a Ctrl-C or SIGTERM to this
// program ends the app first. Arguments go to the app (`./run --demo --self-test`).
#include "DemoServices.h"
#include "SampleData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int signo) {
    const char byte = char(signo);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Tests take 127.x.y.z addresses with x from 1 to 64 (TestEnv); the demo keeps to 127.77.0.n,
// the next n while another demo holds the tracking service's fixed port.
std::unique_ptr<DemoServices> startStandIn(QString* why) {
    const QDate today = QDate::currentDate();
    for (int n = 1; n <= 16; ++n) {
        auto services = std::make_unique<DemoServices>(QStringLiteral("127.77.0.%1").arg(n), today);
        if (services->started()) return services;
        *why = services->failure();
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QStringList appArguments;
    for (int i = 1; i < argc; ++i)
        appArguments << QString::fromLocal8Bit(argv[i]);

    // A fresh home for the app, so a demo never touches the user's own data. The stand-in
    // runs with it too: nothing of this process reaches the user's folders either.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/torvask-demo-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "torvask demo: cannot make a home folder in %s\n", qPrintable(QDir::tempPath()));
        return 1;
    }
    qputenv("TORVASK_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);

    QString why;
    const std::unique_ptr<DemoServices> services = startStandIn(&why);
    if (!services) {
        std::fprintf(stderr,
                     "torvask demo: the stand-in could not start (%s); is port 7989 taken on 127.77.0.1 to "
                     "127.77.0.16, by other demos?\n",
                     qPrintable(why));
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QMap<QString, QString> settings = services->appSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        env.insert(QStringLiteral("TORVASK_") + it.key().toUpper(), it.value());
    env.insert(QStringLiteral("TORVASK_HOME"), home.path());
    // Tiles of the stand-in's street map never join a tile cache of the user's.
    env.insert(QStringLiteral("TORVASK_CACHE_DIR"), home.path() + QStringLiteral("/Library/Caches"));
    // The sign-in secrets live as long as the home: never in the user's keychain.
    env.insert(QStringLiteral("TORVASK_SECURE_STORE"), QStringLiteral("memory"));

    if (::pipe2(signalPipe, O_CLOEXEC) != 0) return 1;
    for (const int signo : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signo, onSignal);
    int endedBy = 0;

    QProcess child;
    child.setProgram(QStringLiteral(TORVASK_BINARY));
    child.setArguments(appArguments);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Should this program die without a word (SIGKILL), the app goes with it.
    child.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });

    QSocketNotifier stopAsked(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopAsked, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        if (::read(signalPipe[0], &byte, 1) == 1 && endedBy == 0) endedBy = byte;
        if (child.state() == QProcess::NotRunning) {
            app.exit(128 + endedBy);
            return;
        }
        child.terminate();
        // An app that does not end when asked is ended.
        QTimer::singleShot(5000, &child, [&child] { child.kill(); });
    });
    QObject::connect(&child, &QProcess::finished, &app, [&](int code, QProcess::ExitStatus status) {
        if (endedBy != 0) {
            app.exit(128 + endedBy);
        } else if (status == QProcess::CrashExit) {
            std::fprintf(stderr, "torvask demo: the app ended abnormally\n");
            app.exit(1);
        } else {
            app.exit(code);
        }
    });

    std::fprintf(
        stderr,
        "torvask demo: the firm's services stand in on %s with sample data; the app's home is %s,\n"
        "torvask demo: kept for this run. Sign in with %s / %s (any well-formed number and password\n"
        "torvask demo: will do). Waybills to track: %s.\n",
        qPrintable(services->address()), qPrintable(home.path()), qPrintable(SampleData::kPhone),
        qPrintable(SampleData::kPassword), qPrintable(SampleData::featuredWaybills().join(QLatin1Char(' '))));
    child.start();
    if (!child.waitForStarted()) {
        std::fprintf(stderr, "torvask demo: the app did not start (%s): %s\n", TORVASK_BINARY,
                     qPrintable(child.errorString()));
        return 1;
    }
    return app.exec();
}
