// Times zbar on what the camera reader hands it: one 640x480 grey frame with a Code 128
// waybill code and one without, scanned with the reader's settings (Code 128 "ascii" off,
// the whole frame). A 30 fps camera leaves 33.3 ms per frame; a decode should take a small
// fraction of that. Prints the median of many runs.
#include "BarcodeReaderController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>
#include <zbar.h>

namespace {
constexpr double kFrameBudgetMs = 1000.0 / 30.0;

struct Figures {
    double median; // wall clock
    double p90;
    double cpuMedian; // this thread's processor time: what the decode costs on a busy machine
};

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

Figures measure(int runs, const std::function<void()>& work) {
    for (int i = 0; i < 10; ++i)
        work(); // warm caches and allocators
    std::vector<double> wall, cpu;
    wall.reserve(size_t(runs));
    cpu.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        const double cpuStart = threadCpuMs();
        timer.start();
        work();
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], wall[wall.size() * 9 / 10], cpu[cpu.size() / 2]};
}

void print(const char* what, const Figures& f, const QString& decoded) {
    std::printf("  %-40s median %6.2f ms (%4.1f%% of %.1f ms)  p90 %6.2f ms  cpu median %6.2f ms  -> %s\n",
                what, f.median, 100.0 * f.median / kFrameBudgetMs, kFrameBudgetMs, f.p90, f.cpuMedian,
                decoded.toUtf8().constData());
}

// A camera-like grey frame: light falling off across the picture, sensor noise softened
// as a camera's processing does, and the code, if any, enlarged and placed off centre on a
// white label as a hand-held waybill would be.
QImage cameraFrame(const QImage& code) {
    QImage frame(640, 480, QImage::Format_Grayscale8);
    QRandomGenerator noise(20240611);
    for (int y = 0; y < frame.height(); ++y) {
        uchar* row = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x)
            row[x] = uchar(std::clamp(150 + x / 12 - y / 16 + int(noise.bounded(9)) - 4, 0, 255));
    }
    if (!code.isNull()) {
        QPainter p(&frame);
        const QImage big = code.scaled(code.size() * 2);
        // The label leaves the quiet zone of ten modules that Code 128 asks for.
        const QPoint at(118, 124);
        p.fillRect(QRect(at, big.size()).adjusted(-44, -16, 44, 16), QColor(235, 235, 235));
        p.drawImage(at, big);
    }
    const QImage soft = frame.scaled(320, 240, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return soft.convertToFormat(QImage::Format_Grayscale8);
}

QString describe(const QList<BarcodeSymbol>& symbols) {
    if (symbols.isEmpty()) return "nothing";
    return symbols.first().typeName + " " + QString::fromLatin1(symbols.first().data);
}

void run(const char* what, int runs, const QImage& frame, const BarcodeScanSettings& settings) {
    QList<BarcodeSymbol> decoded;
    const Figures f = measure(runs, [&] { decoded = BarcodeReaderController::decode(frame, settings); });
    print(what, f, describe(decoded));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules("torvask.info=false");

    if (QStandardPaths::findExecutable("zint").isEmpty()) {
        std::fprintf(stderr, "barcode_bench: zint is not installed (scripts/setup installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString codePath = dir.filePath("waybill.png");
    if (QProcess::execute("zint", {"-b", "20", "-d", "880123456789", "-o", codePath}) != 0) {
        std::fprintf(stderr, "barcode_bench: zint failed\n");
        return 1;
    }
    const QImage withCode = cameraFrame(QImage(codePath));
    const QImage withoutCode = cameraFrame(QImage());

    BarcodeScanSettings settings;
    settings.configs.append({zbar::ZBAR_CODE128, zbar::ZBAR_CFG_ASCII, 0});

    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    std::printf("zbar on one 640x480 camera frame, %d runs each:\n", runs);
    run("grey frame with a Code 128 code", runs, withCode, settings);
    run("grey frame without a code", runs, withoutCode, settings);

    // What the camera path adds: frames arrive as colour images and are made grey first.
    const QImage colour = withCode.convertToFormat(QImage::Format_RGB32);
    run("RGB32 frame with the code (+ to grey)", runs, colour, settings);

    // For comparison: zbar scanning every third line each way instead of every line.
    BarcodeScanSettings sparse = settings;
    sparse.configs.append({zbar::ZBAR_NONE, zbar::ZBAR_CFG_X_DENSITY, 3});
    sparse.configs.append({zbar::ZBAR_NONE, zbar::ZBAR_CFG_Y_DENSITY, 3});
    run("with a code, every third line", runs, withCode, sparse);
    run("without a code, every third line", runs, withoutCode, sparse);
    std::printf("The reader decodes on the background queue and skips frames while one is being decoded,\n"
                "so a decode longer than the budget lowers the scan rate, never the picture's.\n");
    return 0;
}
