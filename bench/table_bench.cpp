// Times the table view with the tracking detail's own rows (its data source, header and step
// cells) at 10, 100, 1,000 and 10,000 steps: from a reload to the first painted frame of a
// screen just opened, and single scroll steps through the list. Prints each as a ratio to
// the 10-step table (processor time of the main thread, see below). Goals: 10,000 steps open within 2 times of 10, every scroll step under
// 16 ms (one frame at 60 Hz).
#include "ExpressDetailViewController.h"
#include "TableView.h"
#include "View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {
constexpr double kFrameMs = 1000.0 / 60.0;

// This thread's processor time: the machine these figures come from is shared and busy, and
// the table's work all runs on the main thread, so its time on the processor is the steady
// measure; wall-clock medians are printed beside it.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = threadCpuMs();
    Stopwatch() { wall.start(); }
    std::pair<double, double> read() const {
        return {threadCpuMs() - cpuStart, double(wall.nsecsElapsed()) / 1e6};
    }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The steps of one waybill as the screen keeps them, newest first.
QList<QVariantMap> steps(int count) {
    QList<QVariantMap> out;
    out.reserve(count);
    for (int i = count - 1; i >= 0; --i) {
        QVariantMap time{{"text", "2026-12-01 08:00:00"}};
        QVariantMap remark{{"text", QStringLiteral("快件已到达上海转运中心，正发往下一站 %1").arg(i)}};
        out.append(QVariantMap{{"AcceptTime", time}, {"Remark", remark}});
    }
    return out;
}

struct Figures {
    double open, openWall;     // reload to first painted frame: processor and wall-clock medians
    double step, stepWall;     // one scroll step (offset, tiling, paint)
    double worstStep;          // the slowest step, processor time
};

// A screen's worth: the window, the table where the tracking detail puts it, and the
// screen itself as the table's data source and delegate.
struct Screen {
    std::shared_ptr<ExpressDetailViewController> detail = std::make_shared<ExpressDetailViewController>();
    View window{Rect{0, 0, 320, 568}};
    TableView* table = new TableView(Rect{0, 66, 320, 568 - 66});
    explicit Screen(const QList<QVariantMap>& rows) {
        detail->setExpressOrder("7700123456");
        detail->dataSourceArray = rows;
        window.addSubview(table);
        window.show();
        QApplication::processEvents();
    }
};

Figures measure(int count, int opens, int scrollSteps) {
    const QList<QVariantMap> rows = steps(count);
    std::vector<double> open, openWall;
    for (int i = 0; i < opens; ++i) {
        Screen screen(rows);
        const Stopwatch watch;
        screen.table->setDataSource(screen.detail.get());
        screen.table->setDelegate(screen.detail.get());
        screen.table->reloadData();
        screen.window.repaint();
        const auto [cpu, wall] = watch.read();
        open.push_back(cpu);
        openWall.push_back(wall);
    }

    // Scrolling down in steps of a finger's move per frame, then back up, through at most
    // the whole list; each step paints the window as the next frame would.
    Screen screen(rows);
    screen.table->setDataSource(screen.detail.get());
    screen.table->setDelegate(screen.detail.get());
    screen.table->reloadData();
    screen.window.repaint();
    const double end = std::max(0.0, screen.table->contentSize().height - screen.table->height());
    std::vector<double> step, stepWall;
    double y = 0, move = 37;
    for (int i = 0; i < scrollSteps; ++i) {
        if (y + move > end || y + move < 0) move = -move;
        y = std::clamp(y + move, 0.0, end);
        const Stopwatch watch;
        screen.table->setContentOffset({0, y});
        screen.window.repaint();
        const auto [cpu, wall] = watch.read();
        step.push_back(cpu);
        stepWall.push_back(wall);
    }
    return {median(open),     median(openWall), median(step),
            median(stepWall), *std::max_element(step.begin(), step.end())};
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("torvask.info=false");
    const int opens = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    const int scrollSteps = argc > 2 ? std::max(1, atoi(argv[2])) : 300;

    std::printf("Tracking detail table, %d opens and %d scroll steps of 37 points per size:\n", opens,
                scrollSteps);
    measure(10, opens, scrollSteps); // the first screen loads fonts and pictures: not counted
    Figures base{};
    for (int count : {10, 100, 1000, 10000}) {
        const Figures f = measure(count, opens, scrollSteps);
        if (count == 10) base = f;
        std::printf("  %6d steps: open %6.2f ms (x%4.2f, wall %6.2f)   scroll step %5.2f ms (x%4.2f, wall %5.2f, "
                    "slowest %5.2f%s)\n",
                    count, f.open, f.open / base.open, f.openWall, f.step, f.step / base.step, f.stepWall,
                    f.worstStep, f.worstStep < kFrameMs ? "" : ", over one frame");
    }
    return 0;
}
