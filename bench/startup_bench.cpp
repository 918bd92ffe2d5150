// Start-up against the least a Qt program does to show a window: runs `torvask --self-test`
// (a returning user's home, offscreen), startup_minimal and `startup_minimal --label` (the
// same window with one line of text) in turn, each many times, and prints the median time
// from the process's start to main, to its application object, to launch done (the window
// shown) and to the first frame, the libraries mapped at the first frame, and the ratios to
// the bare window. Goal: the app's first frame within 1.3 times the bare window's.
//
//   build-rel/bench/startup_bench [runs]
//
// Figures are from the process's own milestones against the time the bench started it, on
// the system's monotonic clock: process creation and loading count, exit does not.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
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
    double main = 0, application = 0, launched = 0, frame = 0;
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

// One run of `program`; false when it printed no milestones.
bool runOnce(const QString& program, const QStringList& args, const QString& home, Run& out) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TORVASK_HOME", home);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const qint64 started = monotonicNs();
    p.start(program, args);
    const bool finished = p.waitForFinished(60000);
    static const QRegularExpression line(
        "start-up main=(\\d+) application=(\\d+) launched=(\\d+) frame=(\\d+) libraries=(\\d+)");
    const QString output = QString::fromUtf8(p.readAll());
    const QRegularExpressionMatch m = line.match(output);
    if (!finished || !m.hasMatch()) {
        std::fprintf(stderr, "%s printed no milestones (%s, exit code %d):\n%s\n", qPrintable(program),
                     finished ? "finished" : "still running after 60 s", p.exitCode(), qPrintable(output));
        return false;
    }
    auto ms = [&](int i) { return double(m.captured(i).toLongLong() - started) / 1e6; };
    out = Run{ms(1), ms(2), ms(3), ms(4), m.captured(5).toInt()};
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Series {
    std::vector<double> main, application, launched, frame;
    int libraries = 0;
    void add(const Run& r) {
        main.push_back(r.main);
        application.push_back(r.application);
        launched.push_back(r.launched);
        frame.push_back(r.frame);
        libraries = r.libraries;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const QString torvask = QStringLiteral(TORVASK_BINARY);
    const QString minimal = QCoreApplication::applicationDirPath() + "/startup_minimal";

    Series appRuns, minimalRuns, labelRuns;
    std::vector<double> ratios, labelRatios;
    QTemporaryDir dir;
    const QString home = returningHome(dir);
    Run warm;
    runOnce(torvask, {"--self-test"}, home, warm); // disk caches warm for all three
    runOnce(minimal, {}, home, warm);
    runOnce(minimal, {"--label"}, home, warm);
    for (int i = 0; i < runs; ++i) {
        Run a, b, c;
        if (!runOnce(torvask, {"--self-test"}, home, a) || !runOnce(minimal, {}, home, b) ||
            !runOnce(minimal, {"--label"}, home, c)) {
            std::fprintf(stderr, "a run printed no milestones\n");
            return 1;
        }
        appRuns.add(a);
        minimalRuns.add(b);
        labelRuns.add(c);
        ratios.push_back(a.frame / b.frame);
        labelRatios.push_back(c.frame / b.frame);
    }
    std::printf("start-up, offscreen, median of %d runs each (ms from the process's start):\n", runs);
    std::printf("%-18s %8s %12s %12s %12s %10s\n", "program", "main", "application", "launch done", "first frame",
                "libraries");
    auto row = [](const char* name, const Series& s) {
        std::printf("%-18s %8.1f %12.1f %12.1f %12.1f %10d\n", name, median(s.main), median(s.application),
                    median(s.launched), median(s.frame), s.libraries);
    };
    row("torvask", appRuns);
    row("minimal Qt window", minimalRuns);
    row("minimal, one label", labelRuns);
    std::printf("first frame, torvask / minimal: %.2f (median of the pairwise ratios %.2f); goal <= 1.3\n",
                median(appRuns.frame) / median(minimalRuns.frame), median(ratios));
    std::printf("first frame, one label / minimal: %.2f (median of the pairwise ratios %.2f)\n",
                median(labelRuns.frame) / median(minimalRuns.frame), median(labelRatios));
    return 0;
}
