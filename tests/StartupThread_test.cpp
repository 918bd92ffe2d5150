#include "TestEnv.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

Outcome launch(const QString& program, const QStringList& args, const QString& platform, const QString& home) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform);
    env.insert("TORVASK_HOME", home);
    // Nothing of the firm is reachable from a test.
    for (const char* key : {"TORVASK_MAIN_HOST", "TORVASK_LOOKUP_HOST", "TORVASK_PUSH_HOST"}) env.insert(key, "127.0.0.1:9");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Outcome out;
    out.finished = p.waitForFinished(90000);
    if (!out.finished) p.kill(), p.waitForFinished();
    out.exitCode = p.exitCode();
    out.output = QString::fromUtf8(p.readAll());
    return out;
}

} // namespace

// Qt takes as its main thread whichever thread touches it first; the warm-up threads touch it
// before the application object is made. The child lets them go first on purpose, then
// checks at its first frame that main's thread is Qt's and that a click reaches the window.
// Under an X server (where the window otherwise stopped answering the mouse) too, when one
// can be started here.
TEST(StartupThread, TheThreadThatRunsMainIsQtsMainThreadWhateverTouchesQtFirst) {
    const QString child = QStringLiteral(TORVASK_STARTUP_THREAD_CHILD);
    const Outcome offscreen = launch(child, {}, "offscreen", TestEnv::homeDirectory() + "/offscreen");
    ASSERT_TRUE(offscreen.finished) << offscreen.output.toStdString();
    EXPECT_EQ(offscreen.exitCode, 0) << offscreen.output.toStdString();

    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty()) GTEST_SKIP() << "no xvfb-run here: checked offscreen only";
    // From a display number of this process's own: servers started at once from the same
    // number can both take it to be free.
    const QString display = QString::number(300 + getpid() % 600);
    const Outcome x11 = launch(xvfbRun, {"-a", "-n", display, "-s", "-screen 0 640x1200x24", child}, "xcb",
                               TestEnv::homeDirectory() + "/x11");
    ASSERT_TRUE(x11.finished) << x11.output.toStdString();
    EXPECT_EQ(x11.exitCode, 0) << x11.output.toStdString();
}
