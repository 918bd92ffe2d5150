#pragma once
#include "Geometry.h"
#include "ScanModule.h"
#include "ViewController.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <atomic>
#include <memory>

class BarcodeReaderController;
class QVideoSink;

// What the reader hands its delegate: the symbols of the frame that decoded, and which
// scan of that frame found them.
struct BarcodeReaderInfo {
    QList<BarcodeSymbol> results;
    BarcodeDecodePass foundBy = BarcodeDecodePass::None;
};

// The screen that presented the reader learns here how the reading ended; exactly one of
// these is called per reader, on the main thread.
class BarcodeReaderDelegate {
public:
    virtual ~BarcodeReaderDelegate() = default;
    virtual void didFinishPickingMediaWithInfo(BarcodeReaderController* reader,
                                               const BarcodeReaderInfo& info) = 0;
    virtual void imagePickerControllerDidCancel(BarcodeReaderController* reader) = 0;
    virtual void readerControllerDidFailToRead(BarcodeReaderController* reader, bool retry) = 0;
};

// A full-screen camera reader that decodes bar codes with zbar. The camera picture fills
// the screen, the presenter's overlay lies over it, and the first frame in which zbar finds
// a symbol ends the reading. The "camera" setting chooses where frames come from:
// empty for the system's camera, "none" for no camera at all, "feed" for frames given only
// through feedImage(), "file:<path>" for one image file shown and scanned as the camera's
// frame (desktop use without a camera). The camera and zbar live in the scan module
// (libtorvask_scan.so), loaded when the first reader is made.
class BarcodeReaderController : public ViewController {
    Q_OBJECT
public:
    BarcodeReaderController();
    ~BarcodeReaderController() override;

    void setReaderDelegate(BarcodeReaderDelegate* delegate);
    BarcodeReaderDelegate* readerDelegate() const;
    void setShowsHelpOnFail(bool shows) { showsHelpOnFail_ = shows; }
    bool showsHelpOnFail() const { return showsHelpOnFail_; }
    void setScanCrop(Rect crop) { settings_.crop = crop; }
    Rect scanCrop() const { return settings_.crop; }
    void setSourceTypeCamera() { cameraSource_ = true; }
    bool isSourceTypeCamera() const { return cameraSource_; }
    void setSymbologyConfig(int symbology, int config, int value);
    // The frame the overlay shows, in this screen's points: each camera frame is scanned
    // first where it shows there, widened by `margin` of its own size on every side,
    // and whole only when nothing is found there. An empty rect scans whole frames only.
    void setScanFrameRect(Rect rect, double margin);
    Rect scanFrameRect() const { return scanFrameRect_; }
    double scanFrameMargin() const { return scanFrameMargin_; }
    const BarcodeScanSettings& scanSettings() const { return settings_; }
    // Lies over the camera picture; the reader takes ownership of the view.
    void setCameraOverlayView(View* overlay);
    View* cameraOverlayView() const { return overlay_; }
    void setShowsZBarControls(bool shows);
    bool showsZBarControls() const { return showsControls_; }
    // Editing applies to picked photos, never to camera frames; kept for callers that set it.
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
    bool allowsEditing() const { return allowsEditing_; }

    // Decodes one image as if the camera had delivered it, with this reader's settings, on
    // the calling (main) thread. Ends the reading when it holds a symbol; true then.
    bool feedImage(const QImage& image);
    bool feedImageFile(const QString& path);

    // Where the camera's frames arrive; frames set here by other sources are read the
    // same way (shown, then decoded on the background queue). Null when the scan module
    // cannot be loaded.
    QVideoSink* videoSink();
    // Whether the scan module is loaded in this process.
    static bool moduleLoaded();

    // Whether the reading has ended (result, cancel or failure).
    bool hasFinished() const { return finished_; }

    // Decodes an image with zbar under these settings; usable from any thread. `foundBy`,
    // when given, learns which scan found the symbols.
    static QList<BarcodeSymbol> decode(const QImage& image, const BarcodeScanSettings& settings = {},
                                       BarcodeDecodePass* foundBy = nullptr);
    // Where `rect` of a screen of `screen` points shows in a camera frame of `frame` pixels
    // that fills that screen (scaled to cover it, centred, cut at the long side), widened by
    // `margin` of the rect's size on every side; normalised to the frame and kept inside it.
    static Rect frameAreaForScreenRect(const Rect& rect, const Size& screen, const QSize& frame,
                                       double margin);

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    enum class Source { Camera, None, Feed, File };
    Source chosenSource() const;
    void startCamera();
    void stopCamera();
    void cameraUnavailable();
    void frameArrived(const QImage& image);
    void showFrame(const QImage& image);
    void deliver(const QList<BarcodeSymbol>& symbols, BarcodeDecodePass foundBy);
    BarcodeScanSettings settingsForFrame(const QSize& frame) const;
    void cancelPressed();
    void layoutControls();

    BarcodeReaderDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_; // set when the delegate is a QObject, to notice it going
    bool delegateIsObject_ = false;
    BarcodeScanSettings settings_;
    Rect scanFrameRect_{0, 0, 0, 0};
    double scanFrameMargin_ = 0;
    bool showsHelpOnFail_ = false;
    bool cameraSource_ = true;
    bool showsControls_ = true;
    bool allowsEditing_ = false;
    bool finished_ = false;
    bool started_ = false;
    QPointer<View> overlay_;
    QPointer<View> preview_;
    QPointer<View> controls_;
    QPointer<QObject> camera_; // the running camera, made by the scan module
    QVideoSink* sink_ = nullptr;
    // A frame is being decoded on the background queue; frames meanwhile are only shown.
    std::shared_ptr<std::atomic<bool>> decoding_ = std::make_shared<std::atomic<bool>>(false);
};
