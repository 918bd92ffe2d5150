/*
 * Runs a full-screen bar code reader whose frames come from the source that the "camera" setting
 * picks when the view first appears: the camera, a single image file, frames pushed in, or none.
 * Frames reach the reader through the scan module's video sink, are painted into a preview that
 * fills the screen, and are decoded on the background queue, one at a time. Results return to the
 * main thread. The overlay and a bottom bar with a cancel button lie above the preview. finished_
 * is shared by deliver, cancelPressed and cameraUnavailable, so only the first of them ends the
 * reading and calls the delegate; the decoding_ flag keeps at most one background decode running.
 */
#include "BarcodeReaderController.h"

#include "Button.h"
#include "Dispatch.h"
#include "Image.h"
#include "Log.h"
#include "ProgressHUD.h"
#include "Settings.h"

#include "ModuleLoader.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Height of the cancel bar along the bottom edge of the root view.
constexpr double kControlsHeight = 54;

// The camera picture, scaled to fill the screen and cropped at the long side as the
// phone's preview does.
class CameraPreview : public View {
public:
    explicit CameraPreview(const Rect& frame, QWidget* parent) : View(frame, parent) {
        setObjectName("cameraPreview");
        setBackgroundColor(Qt::black);
    }
    void setImage(const QImage& image) {
        image_ = image;
        update();
    }
    QImage image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        View::paintEvent(event);
        if (image_.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is scaled to cover the view and cut at the long side. For example, a 640x480
        // image in a 320x568 view becomes about 757x568, placed at x ≈ -219, so both sides are
        // cropped.
        const QSizeF target = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRectF r((width() - target.width()) / 2, (height() - target.height()) / 2, target.width(),
                       target.height());
        p.drawImage(r, image_);
    }

private:
    QImage image_;
};

const QString kModuleFile = QStringLiteral("libtorvask_scan.so");

// Called each time the module is needed, not only once. Callers treat null as "the module could
// not be loaded".
ScanModule* scanModule() { return loadModule<ScanModule>(kModuleFile, QStringLiteral("scan_module")); }

// A plain function, so it can be handed to the module's decode as its log callback.
void logInfo(const QString& text) { Log::info(text); }

} // namespace

// The module is loaded with the first reader, on the main thread, before any frame is decoded.
BarcodeReaderController::BarcodeReaderController() { scanModule(); }

bool BarcodeReaderController::moduleLoaded() { return ModuleLoader::isLoaded(kModuleFile); }

BarcodeReaderController::~BarcodeReaderController() {
    stopCamera();
}

void BarcodeReaderController::setReaderDelegate(BarcodeReaderDelegate* delegate) {
    delegate_ = delegate;
    // The phone's delegate is a weak reference; a screen delegate going away must not be
    // called afterwards.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

BarcodeReaderDelegate* BarcodeReaderController::readerDelegate() const {
    // A delegate that is not a QObject is returned as it is; nothing tracks its lifetime.
    if (delegateIsObject_ && !delegateObject_) return nullptr;
    return delegate_;
}

void BarcodeReaderController::setSymbologyConfig(int symbology, int config, int value) {
    // Appended, not replaced, so repeated calls for the same symbology and config are all kept, in
    // call order.
    settings_.configs.append({symbology, config, value});
}

void BarcodeReaderController::setScanFrameRect(Rect rect, double margin) {
    scanFrameRect_ = rect;
    scanFrameMargin_ = margin;
}

BarcodeScanSettings BarcodeReaderController::settingsForFrame(const QSize& frame) const {
    BarcodeScanSettings settings = settings_;
    // The scan area is worked out per frame, because where the on-screen rect falls in the frame
    // depends on the frame's pixel size. The preview's size is used once the view is loaded, and
    // the device screen's size before that.
    if (scanFrameRect_.width > 0 && scanFrameRect_.height > 0) {
        const Size screen = preview_ ? preview_->bounds().size()
                                     : Size{Device::screenWidth(), Device::screenHeight()};
        settings.scanArea = frameAreaForScreenRect(scanFrameRect_, screen, frame, scanFrameMargin_);
    }
    return settings;
}

void BarcodeReaderController::setCameraOverlayView(View* overlay) {
    // Setting the same overlay again keeps it; a different overlay is deleted later, not at once.
    if (overlay_ && overlay_ != overlay) overlay_->deleteLater();
    overlay_ = overlay;
    if (overlay_ && isViewLoaded()) {
        view()->addSubview(overlay_);
        overlay_->show();
        // Keeps the cancel bar above an overlay that is added after the view loaded.
        if (controls_) controls_->raise();
    }
}

void BarcodeReaderController::setShowsZBarControls(bool shows) {
    showsControls_ = shows;
    if (controls_) controls_->setHidden(!shows);
}

void BarcodeReaderController::loadView() {
    auto* root = new View(Rect{0, 0, Device::screenWidth(), Device::screenHeight()});
    root->setBackgroundColor(Qt::black);
    setView(root);
    // The preview is created first, then the overlay, then the bar, so they stack preview,
    // overlay, bar from bottom to top.
    preview_ = new CameraPreview(root->bounds(), root);

    if (overlay_) {
        root->addSubview(overlay_);
        overlay_->show();
    }

    // The reader's own bar: a cancel button along the bottom edge, above the overlay.
    auto* bar = new View(
        Rect{0, root->bounds().height - kControlsHeight, root->bounds().width, kControlsHeight}, root);
    bar->setObjectName("readerControls");
    bar->setBackgroundColor(QColor(0, 0, 0, 160));
    auto* cancel = new Button(Rect{8, 7, 72, 40}, bar);
    cancel->setObjectName("readerCancelButton");
    cancel->setTitle(QStringLiteral("取消"));
    cancel->setTitleColor(Qt::white);
    cancel->setTitleColor(Qt::gray, ControlStateHighlighted);
    cancel->setTitleFont(Font::systemFontOfSize(17));
    cancel->addTarget(ControlEvent::TouchUpInside, [this](Control*) { cancelPressed(); });
    controls_ = bar;
    bar->setHidden(!showsControls_);
    bar->raise();
}

void BarcodeReaderController::viewDidAppear(bool) {
    // Reappearing after a dismissal does not start the source again, and an ended reading never
    // restarts.
    if (started_ || finished_) return;
    started_ = true;
    switch (chosenSource()) {
    case Source::None:
        cameraUnavailable();
        break;
    case Source::Feed:
        break;
    case Source::File: {
        // Drops the five characters of the "file:" prefix.
        const QString path = Settings::value("camera").mid(5);
        QImage image(path);
        if (image.isNull()) {
            Log::info(QStringLiteral("Barcode reader: cannot read the frame file %1").arg(path));
            cameraUnavailable();
            break;
        }
        showFrame(image);
        // Scanned after the presentation has finished, like a camera's first frame.
        QPointer<BarcodeReaderController> self(this);
        // The file's frame is scanned on a later pass of the main queue; the QPointer skips the
        // scan if the reader has been deleted by then.
        Dispatch::mainAsync([self, image] {
            if (self) self->feedImage(image);
        });
        break;
    }
    case Source::Camera:
        startCamera();
        break;
    }
}

void BarcodeReaderController::viewWillDisappear(bool) {
    stopCamera();
}

BarcodeReaderController::Source BarcodeReaderController::chosenSource() const {
    const QString choice = Settings::value("camera").trimmed();
    if (choice == QLatin1String("none")) return Source::None;
    if (choice == QLatin1String("feed")) return Source::Feed;
    if (choice.startsWith(QLatin1String("file:"))) return Source::File;
    if (!choice.isEmpty() && choice != QLatin1String("default"))
        Log::info(
            QStringLiteral("Barcode reader: unknown camera setting \"%1\", using the camera").arg(choice));
    // An empty value or "default" uses the camera silently. An unknown value is logged and also
    // uses the camera, unless the camera source type has been turned off, in which case there is
    // no source.
    return cameraSource_ ? Source::Camera : Source::None;
}

void BarcodeReaderController::startCamera() {
    ScanModule* module = scanModule();
    // videoSink() also creates the sink on first use, so the camera always has a sink to deliver
    // its frames into.
    if (!module || !module->hasCamera() || !videoSink()) {
        Log::info(QStringLiteral("Barcode reader: no camera available"));
        cameraUnavailable();
        return;
    }
    // A camera error at any time after starting ends the reading through cameraUnavailable.
    camera_ = module->startCamera(videoSink(), this, [this](const QString& message) {
        Log::info(QStringLiteral("Barcode reader: camera error: %1").arg(message));
        cameraUnavailable();
    });
    if (!camera_) {
        Log::info(QStringLiteral("Barcode reader: no camera available"));
        cameraUnavailable();
    }
}

QVideoSink* BarcodeReaderController::videoSink() {
    if (!sink_) {
        if (ScanModule* module = scanModule())
            sink_ = module->createVideoSink(this, [this](const QImage& image) { frameArrived(image); });
    }
    return sink_;
}

void BarcodeReaderController::stopCamera() {
    // Safe to repeat: once the camera object is gone, the QPointer yields null, and deleting null
    // does nothing.
    delete camera_.data();
    camera_ = nullptr;
}

void BarcodeReaderController::cameraUnavailable() {
    // finished_ is set at once, so frames and results arriving before the queued block runs are
    // ignored. The delegate is told that a retry is not offered.
    if (finished_) return;
    finished_ = true;
    // Stopping the camera from inside one of its own signals is left to the main queue.
    QPointer<BarcodeReaderController> self(this);
    ProgressHUD::showShortError(QStringLiteral("无法使用相机"));
    Dispatch::mainAsync([self] {
        if (!self) return;
        // When the reader is owned by a shared_ptr, this keeps it alive while the delegate, which
        // may drop it, is running.
        auto keep = self->weak_from_this().lock();
        self->stopCamera();
        if (BarcodeReaderDelegate* d = self->readerDelegate()) d->readerControllerDidFailToRead(self, false);
    });
}

void BarcodeReaderController::frameArrived(const QImage& image) {
    if (finished_ || image.isNull()) return;
    showFrame(image);
    // exchange returns the previous value: while a decode is running, new frames are only shown.
    if (decoding_->exchange(true)) return;
    QPointer<BarcodeReaderController> self(this);
    // The settings are computed here on the main thread, because settingsForFrame reads the
    // preview. The flag is captured by shared_ptr, so it can still be cleared after the reader is
    // gone.
    Dispatch::backgroundAsync([self, image, settings = settingsForFrame(image.size()), busy = decoding_] {
        BarcodeDecodePass foundBy = BarcodeDecodePass::None;
        QList<BarcodeSymbol> symbols = decode(image, settings, &foundBy);
        Dispatch::mainAsync([self, busy, foundBy, symbols = std::move(symbols)] {
            busy->store(false);
            if (self) self->deliver(symbols, foundBy);
        });
    });
}

void BarcodeReaderController::showFrame(const QImage& image) {
    if (auto* preview = static_cast<CameraPreview*>(preview_.data())) preview->setImage(image);
}

bool BarcodeReaderController::feedImage(const QImage& image) {
    if (finished_) return false;
    // Decoding here is synchronous and may call the delegate, so it is allowed only on the main
    // thread.
    if (!Dispatch::isMainThread()) {
        Log::platformError(QStringLiteral("BarcodeReaderController::feedImage called off the main thread"));
        return false;
    }
    if (isViewLoaded()) showFrame(image);
    BarcodeDecodePass foundBy = BarcodeDecodePass::None;
    const QList<BarcodeSymbol> symbols = decode(image, settingsForFrame(image.size()), &foundBy);
    if (symbols.isEmpty()) return false;
    deliver(symbols, foundBy);
    return true;
}

bool BarcodeReaderController::feedImageFile(const QString& path) {
    QImage image(path);
    if (image.isNull()) {
        Log::info(QStringLiteral("Barcode reader: cannot read the image %1").arg(path));
        return false;
    }
    return feedImage(image);
}

void BarcodeReaderController::deliver(const QList<BarcodeSymbol>& symbols, BarcodeDecodePass foundBy) {
    // An empty result never ends the reading. The finished_ check lets only the first result
    // through.
    if (finished_ || symbols.isEmpty()) return;
    finished_ = true;
    // The delegate usually dismisses and drops the reader from inside the call.
    auto keep = weak_from_this().lock();
    stopCamera();
    BarcodeReaderInfo info;
    info.results = symbols;
    info.foundBy = foundBy;
    if (BarcodeReaderDelegate* d = readerDelegate()) d->didFinishPickingMediaWithInfo(this, info);
}

void BarcodeReaderController::cancelPressed() {
    if (finished_) return;
    finished_ = true;
    auto keep = weak_from_this().lock();
    stopCamera();
    if (BarcodeReaderDelegate* d = readerDelegate()) d->imagePickerControllerDidCancel(this);
}

Rect BarcodeReaderController::frameAreaForScreenRect(const Rect& rect, const Size& screen,
                                                     const QSize& frame, double margin) {
    // Worked example: a 320x568 screen and a 640x480 frame give scale 1.1833 and offsets (-218.67,
    // 0). The rect {60,184,200,200} with margin 0.1 widens by 20 on each side and maps to about
    // {0.342, 0.289, 0.317, 0.423}.
    if (rect.width <= 0 || rect.height <= 0 || screen.width <= 0 || screen.height <= 0 || frame.isEmpty())
        return {};
    // The preview's own geometry: the frame scaled to cover the screen, centred.
    const double scale = std::max(screen.width / frame.width(), screen.height / frame.height());
    const double offsetX = (screen.width - frame.width() * scale) / 2;
    const double offsetY = (screen.height - frame.height() * scale) / 2;
    const double mx = rect.width * margin, my = rect.height * margin;
    const double x0 = std::clamp((rect.x - mx - offsetX) / scale / frame.width(), 0.0, 1.0);
    const double y0 = std::clamp((rect.y - my - offsetY) / scale / frame.height(), 0.0, 1.0);
    const double x1 = std::clamp((rect.maxX() + mx - offsetX) / scale / frame.width(), 0.0, 1.0);
    const double y1 = std::clamp((rect.y + rect.height + my - offsetY) / scale / frame.height(), 0.0, 1.0);
    // When clamping leaves no area, for example a rect wholly outside the frame, an empty rect is
    // returned.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

QList<BarcodeSymbol> BarcodeReaderController::decode(const QImage& image, const BarcodeScanSettings& settings,
                                                     BarcodeDecodePass* foundBy) {
    // Reset first, so the caller sees None even when the module cannot be loaded.
    if (foundBy) *foundBy = BarcodeDecodePass::None;
    ScanModule* module = scanModule();
    if (!module) return {};
    return module->decode(image, settings, foundBy, logInfo);
}
