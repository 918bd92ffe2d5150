// Times the two stores as the app uses them: a picker level read from the region file,
// and opening both stores at launch. Prints the median of many runs.
#include "Bundle.h"
#include "Db.h"
#include "QueryDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
// Both figures are in microseconds, taken from the sorted timings of one series.
struct Figures {
    double median;
    double fastest;
};

// `prepare` runs before each timed run, outside the timing.
Figures measure(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {}) {
    std::vector<double> micros;
    micros.reserve(size_t(runs));
    // Only `work` sits between start and read, so `prepare` and the loop's own bookkeeping stay
    // out of the figures.
    for (int i = 0; i < runs; ++i) {
        if (prepare) prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    // `runs` must be at least one, since the median and fastest read from the sorted list; with
    // 5000 runs the median is element 2500, the upper middle for an even count.
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros.front()};
}

void print(const QString& what, const Figures& f, const QString& note = {}) {
    // The note gets its three leading spaces only when it is non-empty, so rows without a note end
    // at the fastest figure.
    std::printf("  %-44s median %9.1f us   fastest %9.1f us%s\n", what.toUtf8().constData(), f.median, f.fastest,
                note.isEmpty() ? "" : ("   " + note).toUtf8().constData());
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Turns off info messages of the torvask category, so only the printed figures reach the
    // output.
    QLoggingCategory::setFilterRules("torvask.info=false");

    const QString regionPath = Bundle::pathForResource("Address", "db");
    if (regionPath.isEmpty()) {
        std::fprintf(stderr, "stores_bench: Address.db not found among the resources; build torvask_resources\n");
        return 1;
    }
    std::printf("region file: %s (%lld bytes)\n", regionPath.toUtf8().constData(),
                static_cast<long long>(QFile(regionPath).size()));

    Db regions(regionPath);
    // One region of each level along one branch: a province with many cities, its first
    // city and that city's first county.
    const QString province = "44";
    // An empty result makes `value(0)` a default map and `code` an empty string, which the check
    // below catches for both levels.
    const QString city = regions.selectAddressFromTable(province).value(0).value("code");
    const QString county = regions.selectAddressFromTable(city).value(0).value("code");
    if (city.isEmpty() || county.isEmpty()) {
        std::fprintf(stderr, "stores_bench: the region file lacks the branch under %s\n", province.toUtf8().constData());
        return 1;
    }

    const int runs = 5000;
    std::printf("\nselectAddressFromTable, %d runs each:\n", runs);
    const std::vector<std::pair<QString, QString>> levels = {
        {"0", "provinces"}, {province, "cities of a province"}, {city, "counties of a city"}, {county, "streets of a county"}};
    for (const auto& [code, what] : levels) {
        qsizetype rows = 0;
        // `rows` keeps the count of the last run and goes into the row's note.
        const Figures f = measure(runs, [&] { rows = regions.selectAddressFromTable(code).size(); });
        print(QString("\"%1\" (%2)").arg(code, what), f, QString("%1 rows").arg(rows));
    }

    QTemporaryDir home;
    const QString historyPath = home.path() + "/Documents/historyQuery.db";
    const int launches = 500;
    std::printf("\nopening both stores as launch does (history store + its table + region store), %d runs each:\n",
                launches);
    // The stores are built and destroyed inside the lambda, so both opening and closing fall
    // within each timed run.
    auto launch = [&] {
        QueryDb history(historyPath);
        history.createCodeHistoryTable();
        Db db(regionPath);
    };
    // Before each run the whole home is removed and recreated empty, outside the timing, so every
    // run starts with no history file.
    print("first launch (no history file yet)", measure(launches, launch, [&] {
              QDir(home.path()).removeRecursively();
              QDir().mkpath(home.path());
          }));
    {
        QueryDb history(historyPath);
        history.createCodeHistoryTable();
        for (int i = 0; i < 200; ++i)
            history.insertIntoCodeHistoryTable(QString::number(880000000000LL + i), "2026-12-14 08:00");
    }
    // Without `prepare` the file stays between runs.
    print("later launch (history file with 200 rows)", measure(launches, launch));
    return 0;
}
