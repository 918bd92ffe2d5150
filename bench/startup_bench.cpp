// Start-up against the least a Qt program does to show a window with text: runs
// `torvask --self-test` (a returning user's home), `startup_minimal --label` (a window of the
// app's size with one line of text in the app's font: the yardstick) and `startup_minimal`
// (the same window bare) in turn, each many times, offscreen and then under an X server, and
// prints the median time from the process's start to main, to its application object, to
// launch done (the window shown) and to the first frame, with the libraries mapped and the
// resident size at the first frame (the home screen, for the app), and the ratios to the
// one-label window. Goals: first frame and resident size within 1.3 times the one-label
// window's, on both platforms.
//
//   build-rel/bench/startup_bench [runs]
//
// The X server is a virtual one (Xvfb) that the bench starts for itself; without Xvfb the X
// figures are left out and said so. Figures are from the process's own milestones against
// the time the bench started it, on the system's monotonic clock: process creation and
// loading count, exit does not.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

qint64 monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Run {
    double main = 0, application = 0, launched = 0, frame = 0, rssMb = 0;
    int libraries = 0;
};

// The home folder of a returning user: the first-start guide seen, and the files a first
// start writes (the history store, the device token) already there after the warm-up run.
QString returningHome(const QTemporaryDir& dir) {
    QDir().mkpath(dir.path() + "/Library/Preferences");
    QFile defaults(dir.path() + "/Library/Preferences/defaults.json");
    if (defaults.open(QIODevice::WriteOnly)) defaults.write(R"({"firstLogin":true})");
    return dir.path();
}

// Where the programs show their window: offscreen, or on the X display `display`.
struct Platform {
    QString name, display;
};

// One run of `program`; false when it printed no milestones.
bool runOnce(const QString& program, const QStringList& args, const QString& home, const Platform& platform,
             Run& out) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", platform.display.isEmpty() ? "offscreen" : "xcb");
    if (!platform.display.isEmpty()) env.insert("DISPLAY", platform.display);
    env.insert("TORVASK_HOME", home);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const qint64 started = monotonicNs();
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    static const QRegularExpression line(
        "start-up main=(\\d+) application=(\\d+) launched=(\\d+) frame=(\\d+) libraries=(\\d+) rss=(\\d+)");
    const QString output = QString::fromUtf8(p.readAll());
    const QRegularExpressionMatch m = line.match(output);
    if (!finished || !m.hasMatch()) {
        std::fprintf(stderr, "%s (%s) printed no milestones (%s, exit code %d):\n%s\n", qPrintable(program),
                     qPrintable(platform.name), finished ? "finished" : "still running after 60 s", p.exitCode(),
                     qPrintable(output));
        return false;
    }
    auto ms = [&](int i) { return double(m.captured(i).toLongLong() - started) / 1e6; };
    out = Run{ms(1), ms(2), ms(3), ms(4), m.captured(6).toDouble() / 1024.0, m.captured(5).toInt()};
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Series {
    std::vector<double> main, application, launched, frame, rss;
    int libraries = 0;
    void add(const Run& r) {
        main.push_back(r.main);
        application.push_back(r.application);
        launched.push_back(r.launched);
        frame.push_back(r.frame);
        rss.push_back(r.rssMb);
        libraries = r.libraries;
    }
};

// A virtual X server of the bench's own, on the first free display number from :90.
class VirtualDisplay {
public:
    bool start() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return false;
        for (int n = 90; n < 140; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            server_.start(xvfb, {QStringLiteral(":%1").arg(n), "-screen", "0", "640x1200x24", "-nolisten", "tcp"});
            if (!server_.waitForStarted(5000)) return false;
            // Ready once its socket is there; a server that lost the number to another ends.
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            for (int i = 0; i < 500 && server_.state() == QProcess::Running && !QFile::exists(socket); ++i)
                QThread::msleep(10);
            if (server_.state() == QProcess::Running && QFile::exists(socket)) {
                display_ = QStringLiteral(":%1").arg(n);
                return true;
            }
            server_.kill();
            server_.waitForFinished();
        }
        return false;
    }
    ~VirtualDisplay() {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) server_.kill();
            server_.waitForFinished();
        }
    }
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Runs the three programs in turn `runs` times on `platform` and prints its table; false
// when a run printed no milestones.
bool measure(const Platform& platform, int runs, const QString& home) {
    const QString torvask = QStringLiteral(TORVASK_BINARY);
    const QString minimal = QCoreApplication::applicationDirPath() + "/startup_minimal";
    Series appRuns, labelRuns, bareRuns;
    std::vector<double> frameRatios, rssRatios;
    Run warm;
    runOnce(torvask, {"--self-test"}, home, platform, warm); // disk caches warm for all three
    runOnce(minimal, {"--label"}, home, platform, warm);
    runOnce(minimal, {}, home, platform, warm);
    for (int i = 0; i < runs; ++i) {
        Run a, b, c;
        if (!runOnce(torvask, {"--self-test"}, home, platform, a) ||
            !runOnce(minimal, {"--label"}, home, platform, b) || !runOnce(minimal, {}, home, platform, c))
            return false;
        appRuns.add(a);
        labelRuns.add(b);
        bareRuns.add(c);
        frameRatios.push_back(a.frame / b.frame);
        rssRatios.push_back(a.rssMb / b.rssMb);
    }
    std::printf("start-up, %s, median of %d runs each (ms from the process's start; resident MiB at the first "
                "frame):\n",
                qPrintable(platform.name), runs);
    std::printf("%-20s %8s %12s %12s %12s %10s %10s\n", "program", "main", "application", "launch done",
                "first frame", "libraries", "resident");
    auto row = [](const char* name, const Series& s) {
        std::printf("%-20s %8.1f %12.1f %12.1f %12.1f %10d %10.1f\n", name, median(s.main), median(s.application),
                    median(s.launched), median(s.frame), s.libraries, median(s.rss));
    };
    row("torvask", appRuns);
    row("one-label window", labelRuns);
    row("bare window", bareRuns);
    std::printf("first frame, torvask / one-label window: %.2f (median of the pairwise ratios %.2f); goal <= 1.3\n",
                median(appRuns.frame) / median(labelRuns.frame), median(frameRatios));
    std::printf("resident size, torvask / one-label window: %.2f (median of the pairwise ratios %.2f); goal <= 1.3\n",
                median(appRuns.rss) / median(labelRuns.rss), median(rssRatios));
    std::printf("first frame, one-label / bare window: %.2f\n\n", median(labelRuns.frame) / median(bareRuns.frame));
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    QTemporaryDir dir;
    const QString home = returningHome(dir);
    if (!measure({"offscreen", {}}, runs, home)) return 1;
    VirtualDisplay x;
    if (!x.start()) {
        std::printf("under X: no virtual X server (Xvfb) could be started here; X figures left out\n");
        return 0;
    }
    return measure({"under X (Xvfb " + x.display() + ")", x.display()}, runs, home) ? 0 : 1;
}
