// The camera (Qt Multimedia) and bar-code decoding (zbar), as a module that the bar-code
// reader loads when it is first used.
#include "ScanModule.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>
#include <zbar.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The crop in frame pixels; empty when nothing of the frame is left to scan.
QRect cropInPixels(const Rect& crop, int width, int height) {
    // Each edge is clamped to 0..1 before scaling, so a crop reaching past the frame is cut at its
    // border: x 0.8 with width 0.5 on a 640-pixel frame gives left 512 and right 640.
    const double x0 = std::clamp(crop.x, 0.0, 1.0), y0 = std::clamp(crop.y, 0.0, 1.0);
    const double x1 = std::clamp(crop.x + crop.width, 0.0, 1.0),
                 y1 = std::clamp(crop.y + crop.height, 0.0, 1.0);
    const int left = int(std::lround(x0 * width)), top = int(std::lround(y0 * height));
    const int right = int(std::lround(x1 * width)), bottom = int(std::lround(y1 * height));
    // A crop wholly outside the frame, inverted, or rounded down to no pixels comes out empty, and
    // decode then scans nothing.
    if (right <= left || bottom <= top) return {};
    return QRect(left, top, right - left, bottom - top);
}

// Scans the crop of a grey image; zbar wants the rows packed, a QImage pads each to 4 bytes.
QList<BarcodeSymbol> scanGrey(zbar::ImageScanner& scanner, const QImage& grey, const QRect& crop) {
    const int width = grey.width(), height = grey.height();
    std::string packed;
    const void* data = grey.constBits();
    // A 641-pixel grey row takes 644 bytes per line, so its rows are copied into packed, while a
    // width of 640 is passed as it is; packed lives until the scan ends, and data points into it.
    if (grey.bytesPerLine() != width) {
        packed.resize(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            std::copy_n(grey.constScanLine(y), width, packed.data() + size_t(y) * size_t(width));
        data = packed.data();
    }
    zbar::Image frame(unsigned(width), unsigned(height), "Y800", data,
                      static_cast<unsigned long>(size_t(width) * size_t(height)));
    // The crop is in this image's pixels; zbar looks only inside it.
    frame.set_crop(unsigned(crop.x()), unsigned(crop.y()), unsigned(crop.width()), unsigned(crop.height()));
    QList<BarcodeSymbol> symbols;
    // scan gives the number of symbols found, negative on error, so only a positive count reads
    // them.
    if (scanner.scan(frame) > 0) {
        for (zbar::Image::SymbolIterator it = frame.symbol_begin(); it != frame.symbol_end(); ++it) {
            const std::string bytes = it->get_data();
            symbols.append({QString::fromStdString(it->get_type_name()),
                            QByteArray(bytes.data(), qsizetype(bytes.size()))});
        }
    }
    return symbols;
}

QImage toGrey(const QImage& image) {
    return image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
}

// The running camera and its capture session; deleting it stops the camera.
class CameraSession : public QObject {
public:
    CameraSession(const QCameraDevice& device, QVideoSink* sink, QObject* parent) : QObject(parent) {
        camera_ = new QCamera(device, this);
        session_ = new QMediaCaptureSession(this);
        session_->setCamera(camera_);
        session_->setVideoSink(sink);
    }
    // Handlers on this are cut before the stop, so stopping reports no error through startCamera's
    // callback; the explicit deletes run before QObject frees its children, which fixes the order:
    // session first, then camera.
    ~CameraSession() override {
        camera_->disconnect(this);
        camera_->stop();
        delete session_;
        delete camera_;
    }
    QCamera* camera() const { return camera_; }

private:
    QCamera* camera_;
    QMediaCaptureSession* session_;
};

} // namespace

class ScanPlugin : public QObject, public ScanModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TorvaskScanModule_iid)
    Q_INTERFACES(ScanModule)
public:
    QList<BarcodeSymbol> decode(const QImage& image, const BarcodeScanSettings& settings, BarcodeDecodePass* foundBy,
                                std::function<void(const QString&)> log) override {
        if (foundBy) *foundBy = BarcodeDecodePass::None;
        if (image.isNull()) return {};
        const QRect crop = cropInPixels(settings.crop, image.width(), image.height());
        if (crop.isEmpty()) return {};

        // A scanner per call: no call's settings carry into another, and calls on different
        // threads share no scanner.
        zbar::ImageScanner scanner;
        for (const BarcodeScanSettings::Config& c : settings.configs) {
            // A refused setting is only logged; the others still apply and the scan goes on.
            if (scanner.set_config(zbar::zbar_symbol_type_t(c.symbology), zbar::zbar_config_t(c.config), c.value) !=
                    0 &&
                log)
                log(QStringLiteral("Barcode reader: zbar refused setting %1 of symbology %2")
                        .arg(c.config)
                        .arg(c.symbology));
        }

        // The scan-frame area first: only its pixels are made grey and scanned. When it covers
        // the whole crop there is nothing to gain, and the crop is scanned once.
        const QRect area = cropInPixels(settings.scanArea, image.width(), image.height()).intersected(crop);
        // For a scan area 0.25,0.25,0.5,0.5 on a 640x480 frame with the full crop, area is 320x240
        // at 160,120, and only that copy is scanned first.
        if (!area.isEmpty() && area != crop) {
            const QImage part = toGrey(image.copy(area));
            QList<BarcodeSymbol> symbols = scanGrey(scanner, part, part.rect());
            if (!symbols.isEmpty()) {
                if (foundBy) *foundBy = BarcodeDecodePass::ScanArea;
                return symbols;
            }
        }
        // The same scanner, settings unchanged, scans the whole grey image restricted to the crop;
        // foundBy stays None when this finds nothing too.
        QList<BarcodeSymbol> symbols = scanGrey(scanner, toGrey(image), crop);
        if (foundBy && !symbols.isEmpty()) *foundBy = BarcodeDecodePass::WholeCrop;
        return symbols;
    }

    QVideoSink* createVideoSink(QObject* context, std::function<void(const QImage&)> frame) override {
        auto* sink = new QVideoSink(context);
        // Frames may come from the capture thread; they are handled on the context's thread.
        QObject::connect(
            sink, &QVideoSink::videoFrameChanged, context,
            [frame = std::move(frame)](const QVideoFrame& f) {
                // Frames that give no image are dropped.
                const QImage image = f.toImage();
                if (!image.isNull() && frame) frame(image);
            },
            Qt::QueuedConnection);
        return sink;
    }

    bool hasCamera() override { return !QMediaDevices::videoInputs().isEmpty(); }

    QObject* startCamera(QVideoSink* sink, QObject* context, std::function<void(const QString&)> failed) override {
        // With no default device the first listed camera is used; with none at all no session is
        // made and nullptr is returned.
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull()) {
            const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
            if (cameras.isEmpty()) return nullptr;
            device = cameras.first();
        }
        auto* running = new CameraSession(device, sink, context);
        // The session is the receiver, so deleting it ends error reports; connecting before start
        // lets an error raised while starting reach failed.
        QObject::connect(running->camera(), &QCamera::errorOccurred, running,
                         [failed = std::move(failed)](QCamera::Error, const QString& message) {
                             if (failed) failed(message);
                         });
        running->camera()->start();
        return running;
    }
};

#include "ScanPlugin.moc"
