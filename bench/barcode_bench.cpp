// Times zbar on what the camera reader hands it: one 640x480 grey frame with a Code 128
// waybill code and one without, scanned with the reader's settings (Code 128 "ascii" off,
// the whole frame). A 30 fps camera leaves 33.3 ms per frame; a decode should take a small
// fraction of that. Prints the median of many runs.
//
// Then a set of 50 camera-like frames, each holding a different waybill number where the
// home screen's scan frame shows it (scaled, tilted, blurred, noisy, unevenly lit), decoded
// whole and scan-frame first as the reader does: the median and 90th-percentile time a
// frame and the share decoded to the right number, for each.
#include "BarcodeReaderController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTransform>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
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

// The home screen's drawn scan frame on the tall screen, and the margin the reader adds.
const Rect kScanFrame{34, 90, 252, 280};
const Size kScreen{320, 568};
constexpr double kScanMargin = 0.2;
const QSize kFrameSize(640, 480);

struct Sample {
    QByteArray number;
    QImage frame;
};

double gaussian(QRandomGenerator& rng) {
    // Box-Muller.
    const double u1 = std::max(rng.generateDouble(), 1e-12), u2 = rng.generateDouble();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * M_PI * u2);
}

// A separable Gaussian blur of a grey image: the camera's focus and motion softness.
QImage blurred(const QImage& grey, double sigma) {
    const int radius = std::max(1, int(std::ceil(sigma * 3)));
    std::vector<double> kernel(size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[size_t(i + radius)] = std::exp(-double(i * i) / (2 * sigma * sigma));
    for (double& k : kernel)
        k /= sum;
    const int w = grey.width(), h = grey.height();
    std::vector<double> tmp(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[size_t(i + radius)] * row[std::clamp(x + i, 0, w - 1)];
            tmp[size_t(y) * size_t(w) + size_t(x)] = v;
        }
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[size_t(i + radius)] * tmp[size_t(std::clamp(y + i, 0, h - 1)) * size_t(w) + size_t(x)];
            row[x] = uchar(std::clamp(int(std::lround(v)), 0, 255));
        }
    }
    return out;
}

// One hand-held frame: a desk and the printed form around the label (box lines, blocks of
// print), the waybill's white label with its code, scaled to 1.6 to 2.4 pixels a module and
// tilted up to 6 degrees, lying wholly inside the scan frame and its margin; then light falling off
// in some direction, blur and sensor noise.
QImage handHeldFrame(const QImage& code, QRandomGenerator& rng) {
    QImage frame(kFrameSize, QImage::Format_Grayscale8);
    frame.fill(QColor::fromRgb(150, 150, 150));
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    // The form: a sheet with box lines and dark blocks standing for print.
    p.fillRect(QRect(20 + rng.bounded(40), 10 + rng.bounded(30), 560, 440), QColor(215, 215, 215));
    for (int i = 0; i < 14; ++i) {
        const int y = rng.bounded(480), x = rng.bounded(640);
        p.fillRect(QRect(0, y, 640, 2), QColor(60, 60, 60));
        p.fillRect(QRect(x, 0, 2, 480), QColor(60, 60, 60));
    }
    for (int i = 0; i < 40; ++i)
        p.fillRect(QRect(rng.bounded(620), rng.bounded(470), 6 + rng.bounded(40), 4 + rng.bounded(8)),
                   QColor::fromRgb(40 + rng.bounded(60), 40 + rng.bounded(60), 40 + rng.bounded(60)));

    // The label: the code with the quiet zone of ten modules at its ends. zint draws two
    // pixels a module.
    QImage label(code.width() + 40, code.height() + 10, QImage::Format_Grayscale8);
    label.fill(QColor(240, 240, 240));
    {
        QPainter lp(&label);
        lp.drawImage(20, 5, code);
    }
    const double scale = (1.6 + 0.8 * rng.generateDouble()) / 2;
    const double angle = -6 + 12 * rng.generateDouble();
    QTransform shape;
    shape.rotate(angle);
    shape.scale(scale, scale);
    // The code and its quiet zone lie wholly inside the part decoded first (the drawn frame
    // and its margin).
    const QRectF bound = shape.mapRect(
        QRectF(-code.width() / 2.0 - 20, -code.height() / 2.0 - 5, label.width(), label.height()));
    const Rect area = BarcodeReaderController::frameAreaForScreenRect(kScanFrame, kScreen, kFrameSize, kScanMargin);
    const QRectF inside(area.x * kFrameSize.width(), area.y * kFrameSize.height(), area.width * kFrameSize.width(),
                        area.height * kFrameSize.height());
    const double cx = inside.left() - bound.left() +
                      rng.generateDouble() * std::max(0.0, inside.width() - bound.width());
    const double cy = inside.top() - bound.top() +
                      rng.generateDouble() * std::max(0.0, inside.height() - bound.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(cx, cy);
    p.rotate(angle);
    p.scale(scale, scale);
    p.drawImage(QPointF(-code.width() / 2.0 - 20, -code.height() / 2.0 - 5), label);
    p.end();

    // Uneven light: brightest at a random point, falling to about half across the frame.
    const double lx = rng.bounded(640), ly = rng.bounded(480);
    const double fall = 0.35 + 0.25 * rng.generateDouble();
    for (int y = 0; y < frame.height(); ++y) {
        uchar* row = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x) {
            const double d = std::hypot(x - lx, y - ly) / 800.0;
            row[x] = uchar(std::clamp(row[x] * (1.05 - fall * d), 0.0, 255.0));
        }
    }
    frame = blurred(frame, 0.5 + 0.6 * rng.generateDouble());
    const double sigma = 2 + 4 * rng.generateDouble();
    for (int y = 0; y < frame.height(); ++y) {
        uchar* row = frame.scanLine(y);
        for (int x = 0; x < frame.width(); ++x)
            row[x] = uchar(std::clamp(int(std::lround(row[x] + sigma * gaussian(rng))), 0, 255));
    }
    return frame;
}

struct SetFigures {
    double median, p90, cpuMedian, cpuP90;
    int decoded;
    int byScanArea;
};

// Each frame decoded `runs` times; its time is the median of those, and the figures are
// taken over the frames.
SetFigures decodeSet(const QList<Sample>& set, const BarcodeScanSettings& settings, int runs) {
    std::vector<double> wall, cpu;
    SetFigures f{};
    for (const Sample& s : set) {
        std::vector<double> w, c;
        QList<BarcodeSymbol> symbols;
        BarcodeDecodePass pass = BarcodeDecodePass::None;
        for (int i = 0; i < runs + 1; ++i) {
            QElapsedTimer timer;
            const double cpuStart = threadCpuMs();
            timer.start();
            symbols = BarcodeReaderController::decode(s.frame, settings, &pass);
            if (i == 0) continue; // warm-up
            w.push_back(double(timer.nsecsElapsed()) / 1e6);
            c.push_back(threadCpuMs() - cpuStart);
        }
        std::sort(w.begin(), w.end());
        std::sort(c.begin(), c.end());
        wall.push_back(w[w.size() / 2]);
        cpu.push_back(c[c.size() / 2]);
        if (!symbols.isEmpty() && symbols.first().data == s.number) {
            ++f.decoded;
            if (pass == BarcodeDecodePass::ScanArea) ++f.byScanArea;
        }
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    const auto at = [](const std::vector<double>& v, double q) {
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    };
    f.median = at(wall, 0.5);
    f.p90 = at(wall, 0.9);
    f.cpuMedian = at(cpu, 0.5);
    f.cpuP90 = at(cpu, 0.9);
    return f;
}

void printSet(const char* what, const SetFigures& f, int frames) {
    std::printf("  %-22s median %6.2f ms  p90 %6.2f ms  cpu median %6.2f ms  cpu p90 %6.2f ms  decoded %d/%d",
                what, f.median, f.p90, f.cpuMedian, f.cpuP90, f.decoded, frames);
    if (f.byScanArea > 0) std::printf(" (%d in the scan frame)", f.byScanArea);
    std::printf("\n");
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

    // Hand-held frames: 50 waybill numbers, each in its own frame.
    constexpr int kFrames = 50;
    QRandomGenerator rng(20261214);
    QList<Sample> set;
    for (int i = 0; i < kFrames; ++i) {
        QByteArray number = "88";
        for (int d = 0; d < 10; ++d)
            number += char('0' + rng.bounded(10));
        const QString path = dir.filePath(QStringLiteral("set%1.png").arg(i));
        if (QProcess::execute("zint", {"-b", "20", "-d", QString::fromLatin1(number), "-o", path}) != 0) {
            std::fprintf(stderr, "barcode_bench: zint failed\n");
            return 1;
        }
        const QImage code = QImage(path).convertToFormat(QImage::Format_Grayscale8);
        set.append({number, handHeldFrame(code, rng)});
    }
    if (const QString out = qEnvironmentVariable("TORVASK_BENCH_FRAMES"); !out.isEmpty())
        for (int i = 0; i < set.size(); ++i)
            set[i].frame.save(QStringLiteral("%1/frame%2.png").arg(out).arg(i, 2, 10, QLatin1Char('0')));

    BarcodeScanSettings frameFirst = settings;
    frameFirst.scanArea =
        BarcodeReaderController::frameAreaForScreenRect(kScanFrame, kScreen, kFrameSize, kScanMargin);
    const int setRuns = std::max(3, runs / 20);
    std::printf("\n%d hand-held 640x480 frames (Code 128 waybill numbers, 1.6-2.4 px a module, tilted up to 6 deg,\n"
                "blurred, noisy, unevenly lit, the code in the scan frame), each decoded %d times:\n",
                kFrames, setRuns);
    const SetFigures whole = decodeSet(set, settings, setRuns);
    const SetFigures first = decodeSet(set, frameFirst, setRuns);
    printSet("whole frame", whole, kFrames);
    printSet("scan frame first", first, kFrames);
    std::printf("  frame-first / whole: median %.2f, cpu median %.2f\n", first.median / whole.median,
                first.cpuMedian / whole.cpuMedian);
    run("without a code, scan frame first", runs, withoutCode, frameFirst);
    return 0;
}
