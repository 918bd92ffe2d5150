#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
QTemporaryDir* tempHome = nullptr;
QMutex logMutex;
QStringList logLinesSeen;
QStringList errors;
bool expecting = false;
QtMessageHandler previous = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
    {
        QMutexLocker lock(&logMutex);
        logLinesSeen << msg;
        if (type >= QtCriticalMsg && context.category && QByteArray(context.category) == "torvask.platform" &&
            !expecting)
            errors << msg;
    }
    if (qEnvironmentVariableIsSet("TORVASK_TEST_VERBOSE") && previous) previous(type, context, msg);
}

class PlatformErrorListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        QMutexLocker lock(&logMutex);
        errors.clear();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        QStringList seen;
        {
            QMutexLocker lock(&logMutex);
            seen = errors;
            errors.clear();
        }
        for (const QString& e : seen) ADD_FAILURE() << "platform error: " << e.toStdString();
    }
};
} // namespace

namespace TestEnv {
void prepareProcess() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Asia/Shanghai");
    qputenv("LC_ALL", "C.UTF-8");
    tempHome = new QTemporaryDir(QDir::tempPath() + "/torvask-test-XXXXXX");
    qputenv("TORVASK_HOME", tempHome->path().toUtf8());
    qputenv("QT_LOGGING_RULES", "torvask.info=true");
    // Tests never reach the firm's real hosts: unless a test starts its own service, every
    // host is a closed port on loopback.
    for (const char* key : {"TORVASK_MAIN_HOST", "TORVASK_LOOKUP_HOST", "TORVASK_PUSH_HOST"})
        qputenv(key, "127.0.0.1:9");
    qputenv("TORVASK_TRACKING_HOST", "127.0.0.1"); // its port is fixed; no test process listens there
    // Nor do they go through a proxy of the machine's: the tests that want one set their own.
    for (const char* key : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(key);
    previous = qInstallMessageHandler(handler);
}

void installListeners() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformErrorListener);
}

QString homeDirectory() { return tempHome ? tempHome->path() : QString(); }

void removeHome() {
    delete tempHome; // removes the folder with everything the app left in it
    tempHome = nullptr;
}

QString loopbackAddress() {
    const unsigned pid = unsigned(getpid());
    // The pid's own bytes: distinct for every live process (pids stay below 2^22).
    const unsigned a = 1 + ((pid >> 16) & 0x3f), b = (pid >> 8) & 0xff, c = pid & 0xff;
    return QStringLiteral("127.%1.%2.%3").arg(a).arg(b).arg(c);
}

QStringList platformErrors() {
    QMutexLocker lock(&logMutex);
    return errors;
}

void expectPlatformErrors(bool expected) { expecting = expected; }

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::yieldCurrentThread();
    }
    return true;
}

QStringList logLines() {
    QMutexLocker lock(&logMutex);
    return logLinesSeen;
}

void clearLog() {
    QMutexLocker lock(&logMutex);
    logLinesSeen.clear();
}

bool libraryMapped(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

QByteArray appDynamicSection() {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(TORVASK_BINARY)});
    if (!readelf.waitForFinished(30000)) return QByteArray();
    return readelf.readAllStandardOutput();
}

} // namespace TestEnv
