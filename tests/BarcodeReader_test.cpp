/*
 * Drives BarcodeReaderController with Code 128 images drawn by the zint command-line tool, fed as
 * images, image files or video frames through its QVideoSink. A RecordingDelegate counts every
 * result, cancel and failure the reader reports. The fixture points the camera setting at a test
 * feed, clears ProgressHUD state and presents each reader over a fresh root view controller, and
 * TearDown resets window, HUD and settings. Other tests call the static decode and
 * frameAreaForScreenRect directly to check crops, symbology configs, the screen-to-frame mapping
 * and the two-pass scan area search. Fixture tests are skipped when zint is not on the PATH.
 */
#include "BarcodeReaderController.h"
#include "Button.h"
#include "Dispatch.h"
#include "ImageView.h"
#include "ProgressHUD.h"
#include "Settings.h"
#include "TestEnv.h"
#include "Window.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVideoFrame>
#include <QVideoSink>
#include <gtest/gtest.h>

namespace {

// zbar's numbers for the settings the home screen uses.
constexpr int kCode128 = 128;
constexpr int kCfgEnable = 0;
constexpr int kCfgAscii = 3;

// Records every delegate call. ends() sums results, cancels and failures so a test can check that
// a reading ended exactly once, and onResult lets a test act from inside the result callback.
struct RecordingDelegate : BarcodeReaderDelegate {
    QList<BarcodeReaderInfo> results;
    int cancels = 0;
    // One entry per failure, holding the retry flag the reader passed.
    QList<bool> failures;
    std::function<void(BarcodeReaderController*)> onResult;

    void didFinishPickingMediaWithInfo(BarcodeReaderController* reader,
                                       const BarcodeReaderInfo& info) override {
        results << info;
        if (onResult) onResult(reader);
    }
    void imagePickerControllerDidCancel(BarcodeReaderController*) override { ++cancels; }
    void readerControllerDidFailToRead(BarcodeReaderController*, bool retry) override { failures << retry; }
    int ends() const { return int(results.size()) + cancels + int(failures.size()); }
};

// Lets queued camera frames reach the reader, their decoding on the background queue
// finish, and its answer come back to the main thread.
void settleFrames() {
    // In each round, events deliver the frame, waitForDone lets the pool finish decoding, and the
    // second processEvents runs the answer posted back to the main thread. Repeating the round
    // lets work queued by a delivered answer run as well.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

class BarcodeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp skips the test body, since every fixture test needs zint to draw its
        // codes.
        if (QStandardPaths::findExecutable("zint").isEmpty()) GTEST_SKIP() << "zint is not installed";
        ASSERT_TRUE(dir_.isValid());
        // Frames come only from the test, whatever camera this machine has.
        Settings::set("camera", "feed");
        // Each test starts with no HUD shown and an empty history, so history checks see only this
        // test's notices.
        ProgressHUD::reset();
        ProgressHUD::clearHistory();
        // A fresh root controller per test; present() shows readers over it.
        root_ = std::make_shared<ViewController>();
        Window::shared()->setRootViewController(root_);
        Window::shared()->show();
    }
    void TearDown() override {
        Window::reset();
        ProgressHUD::reset();
        Settings::reset();
    }

    // A Code 128 image drawn by zint; `data` may hold zint's escapes (--esc).
    QString code128(const QString& data, bool escapes = false) {
        // files_ numbers each image, so several codes drawn in one test get distinct files in the
        // temporary directory.
        const QString path = dir_.filePath(QStringLiteral("code%1.png").arg(++files_));
        QStringList args{"-b", "20", "-o", path};
        if (escapes) args << "--esc";
        args << "-d" << data;
        QProcess zint;
        zint.start("zint", args);
        // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function. A failed zint
        // run still returns the path, and the later decode checks then fail.
        EXPECT_TRUE(zint.waitForFinished(10000));
        EXPECT_EQ(zint.exitCode(), 0) << zint.readAllStandardError().toStdString();
        return path;
    }

    // A 640x480 camera-sized grey frame with the code drawn at `at` (or none).
    static QImage cameraFrame(const QString& codePath = {}, QPoint at = {230, 180}) {
        QImage frame(640, 480, QImage::Format_Grayscale8);
        // The grey 200 background is the colour the overlay test expects to see at a screen
        // corner.
        frame.fill(200);
        if (!codePath.isEmpty()) {
            QPainter p(&frame);
            p.drawImage(at, QImage(codePath));
        }
        return frame;
    }

    // The frame as a camera delivers it: RGBA, or the YUV layout most cameras use.
    static QVideoFrame videoFrame(const QImage& image, QVideoFrameFormat::PixelFormat format) {
        QVideoFrame frame(QVideoFrameFormat(image.size(), format));
        EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
        // For NV12, plane 0 holds one luma byte per pixel and is copied row by row, because
        // bytesPerLine may exceed the width. Plane 1 holds the interleaved chroma, and filling it
        // with 128 keeps the picture neutral grey, so only the luma carries the code.
        if (format == QVideoFrameFormat::Format_NV12) {
            const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
            for (int y = 0; y < grey.height(); ++y)
                memcpy(frame.bits(0) + y * frame.bytesPerLine(0), grey.constScanLine(y),
                       size_t(grey.width()));
            memset(frame.bits(1), 128, size_t(frame.mappedBytes(1)));
        } else {
            // RGBA takes four bytes per pixel, again copied per row to respect the frame's stride.
            const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
            for (int y = 0; y < rgba.height(); ++y)
                memcpy(frame.bits(0) + y * frame.bytesPerLine(0), rgba.constScanLine(y),
                       size_t(rgba.width()) * 4);
        }
        // Unmapping hands the written bytes to the frame before it is returned.
        frame.unmap();
        return frame;
    }

    // A reader set up as the home screen sets it up.
    std::shared_ptr<BarcodeReaderController> homeStyleReader(RecordingDelegate& delegate) {
        // Every setting here matches the home screen; individual tests change single settings
        // after this call.
        auto reader = std::make_shared<BarcodeReaderController>();
        reader->setReaderDelegate(&delegate);
        reader->setShowsHelpOnFail(false);
        // Crops are normalised x, y, width, height, so {0, 0, 1, 1} scans the whole frame and
        // {0.5, 0, 0.5, 1} its right half.
        reader->setScanCrop(Rect{0, 0, 1, 1});
        reader->setSourceTypeCamera();
        reader->setSymbologyConfig(kCode128, kCfgAscii, 0);
        reader->setShowsZBarControls(false);
        reader->setAllowsEditing(false);
        return reader;
    }

    void present(const std::shared_ptr<BarcodeReaderController>& reader) {
        root_->presentViewController(reader, true);
        // An ASSERT in a helper only returns from the helper, so the calling test keeps running
        // after a failed presentation.
        ASSERT_EQ(root_->presentedViewController(), reader);
    }

    QTemporaryDir dir_;
    int files_ = 0;
    std::shared_ptr<ViewController> root_;
};

TEST_F(BarcodeReaderTest, Code128FramesDecodeToTheirText) {
    struct Case {
        QString input;
        bool escapes;
        QByteArray expected;
    };
    const QList<Case> cases{
        {"1234567890", false, "1234567890"},
        {"1234", false, "1234"},             // short numbers have no minimum length
        {"TV2024-88a", false, "TV2024-88a"}, // letters switch code sets mid-code
        {"AB\\x01\\x7FC", true,
         QByteArray("AB\x01\x7F"
                    "C")}, // control characters survive "ascii" off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QString path = code128(c.input, c.escapes);
        RecordingDelegate delegate;
        auto reader = homeStyleReader(delegate);
        present(reader);
        // feedImage returns true only when the frame ended the reading with a result; the tests
        // with unreadable frames see false.
        EXPECT_TRUE(reader->feedImage(cameraFrame(path)));
        ASSERT_EQ(delegate.results.size(), 1);
        ASSERT_EQ(delegate.results[0].results.size(), 1);
        EXPECT_EQ(delegate.results[0].results[0].typeName, "CODE-128");
        EXPECT_EQ(delegate.results[0].results[0].data, c.expected);
        // zbar's default and the "ascii" 0 setting read these codes alike.
        const auto byDefault = BarcodeReaderController::decode(cameraFrame(path));
        ASSERT_EQ(byDefault.size(), 1);
        EXPECT_EQ(byDefault[0].data, c.expected);
        // Dismissing frees the root, so the next case can present a new reader on it.
        root_->dismissViewControllerAnimated(false);
    }
}

TEST_F(BarcodeReaderTest, SettingsAndCropReachTheScanner) {
    const QString path = code128("1234567890");
    // The code sits wholly in the right half of the frame.
    const QImage frame = cameraFrame(path, {420, 180});
    const auto decoded = [&](QList<BarcodeScanSettings::Config> configs, Rect crop) {
        BarcodeScanSettings s;
        s.configs = configs;
        s.crop = crop;
        QByteArrayList out;
        for (const BarcodeSymbol& sym : BarcodeReaderController::decode(frame, s))
            out << sym.data;
        return out;
    };
    // With no configs, zbar's defaults apply, and they read Code 128.
    EXPECT_EQ(decoded({}, {0, 0, 1, 1}), QByteArrayList{"1234567890"});
    EXPECT_EQ(decoded({{kCode128, kCfgEnable, 0}}, {0, 0, 1, 1}), QByteArrayList{})
        << "Code 128 switched off";
    EXPECT_EQ(decoded({}, {0, 0, 0.5, 1}), QByteArrayList{}) << "left half only";
    EXPECT_EQ(decoded({}, {0.5, 0, 0.5, 1}), QByteArrayList{"1234567890"});
    EXPECT_EQ(decoded({}, {0.5, 0, 0, 1}), QByteArrayList{}) << "an empty crop scans nothing";
    EXPECT_EQ(decoded({}, {-1, -1, 3, 3}), QByteArrayList{"1234567890"})
        << "a crop past the edges is clamped";

    // The reader scans with its own crop, as a camera frame would be scanned.
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    reader->setScanCrop(Rect{0, 0, 0.5, 1});
    // With the left-half crop the code is never found, so no delegate call is made and feedImage
    // returns false.
    EXPECT_FALSE(reader->feedImage(frame));
    EXPECT_EQ(delegate.ends(), 0);
}

// frameAreaForScreenRect maps a rect in screen points to a normalised rect of the camera frame as
// an aspect-fill preview shows it. The frame is scaled to cover the screen and its overflow is cut
// off evenly. The margin then widens each side by its share of the rect, and the result is clipped
// to the frame. Missing sizes or an empty rect give an empty rect.
TEST(BarcodeScanArea, ScreenRectMapsToTheFrameAsThePreviewShowsIt) {
    struct Case {
        const char* what;
        Rect rect;
        Size screen;
        QSize frame;
        double margin;
        Rect expected;
    };
    const Size tall{320, 568};
    // In the first case the shapes match, so the mapping is plain division: 32/320 = 0.1 and
    // 142/568 = 0.25. In the second, a 0.25 margin on a rect 0.5 wide adds 0.125 at each side,
    // giving x 0.125 and width 0.75.
    const QList<Case> cases{
        {"a frame of the screen's shape", {32, 142, 160, 284}, tall, {640, 1136}, 0, {0.1, 0.25, 0.5, 0.5}},
        {"the margin widens each side by its share", {80, 142, 160, 284}, tall, {320, 568}, 0.25,
         {0.125, 0.125, 0.75, 0.75}},
        {"and stops at the frame's edges", {0, 0, 160, 284}, tall, {320, 568}, 0.5, {0, 0, 0.75, 0.75}},
        // 640x480 covers 320x568 at 568/480: 757 points wide, 218.7 cut off at each side.
        {"a landscape frame is cut at its sides", {34, 90, 252, 280}, tall, {640, 480}, 0,
         {(34 + 218.6667) / 757.3333, 90.0 / 568, 252 / 757.3333, 280.0 / 568}},
        {"a rect off the picture is nowhere in the frame", {-300, 0, 50, 100}, tall, {640, 480}, 0, {}},
        {"no frame size", {34, 90, 252, 280}, tall, {}, 0.2, {}},
        {"an empty rect", {34, 90, 0, 280}, tall, {640, 480}, 0.2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = BarcodeReaderController::frameAreaForScreenRect(c.rect, c.screen, c.frame, c.margin);
        // A tolerance of 1e-3 absorbs the rounded 757.3333 and 218.6667 of the landscape case.
        EXPECT_NEAR(r.x, c.expected.x, 1e-3);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3);
    }
}

// The scan area is searched first and wins over any other code. Only when it holds no code is the
// whole crop searched, and both searches stay inside the crop.
TEST_F(BarcodeReaderTest, ScanAreaIsDecodedFirstAndTheWholeFrameOnlyWithoutACodeThere) {
    const QString inside = code128("2222"), outside = code128("1111");
    // The home screen's frame on the tall screen, in a 640x480 frame: x 171..469, y 29..360.
    const Rect area = BarcodeReaderController::frameAreaForScreenRect({34, 90, 252, 280}, {320, 568},
                                                                      {640, 480}, 0.2);
    // The margin adds 0.2 × 252 = 50.4 points at each side, so x runs from 202.3 to 555.1 of the
    // 757.3-point-wide picture; divided by the 568/480 scale, that is 171 to 469 pixels.
    ASSERT_NEAR(area.x * 640, 171, 1);
    ASSERT_NEAR((area.y + area.height) * 480, 360, 1);
    // The second code at 10, 400 starts below y 360, outside the area, while the first lies inside
    // it.
    QImage both = cameraFrame(inside, {230, 180});
    {
        QPainter p(&both);
        p.drawImage(QPoint(10, 400), QImage(outside));
    }
    struct Case {
        const char* what;
        QImage frame;
        Rect crop;
        QByteArrayList expected;
        // Names the search that found the symbols: ScanArea, the WholeCrop fallback, or None.
        BarcodeDecodePass pass;
    };
    const QList<Case> cases{
        {"a code in the area", cameraFrame(inside, {230, 180}), {0, 0, 1, 1}, {"2222"}, BarcodeDecodePass::ScanArea},
        {"a code outside it, by the whole frame", cameraFrame(outside, {10, 400}), {0, 0, 1, 1}, {"1111"},
         BarcodeDecodePass::WholeCrop},
        {"the area's code wins over another one", both, {0, 0, 1, 1}, {"2222"}, BarcodeDecodePass::ScanArea},
        {"no code anywhere", cameraFrame(), {0, 0, 1, 1}, {}, BarcodeDecodePass::None},
        {"the crop still bounds the fallback", cameraFrame(outside, {10, 400}), {0.5, 0, 0.5, 1}, {},
         BarcodeDecodePass::None},
        {"and the area", cameraFrame(inside, {230, 180}), {0.5, 0, 0.5, 1}, {}, BarcodeDecodePass::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarcodeScanSettings settings;
        settings.configs.append({kCode128, kCfgAscii, 0});
        settings.crop = c.crop;
        settings.scanArea = area;
        // Preset to WholeCrop, so the None cases show that decode overwrites it.
        BarcodeDecodePass pass = BarcodeDecodePass::WholeCrop;
        QByteArrayList data;
        for (const BarcodeSymbol& sym : BarcodeReaderController::decode(c.frame, settings, &pass))
            data << sym.data;
        EXPECT_EQ(data, c.expected);
        EXPECT_EQ(pass, c.pass);
    }

    // The reader maps its scan frame through its own picture, for fed and camera frames alike.
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "camera frames" : "fed frames");
        for (const auto& [frame, pass] : {std::pair{cameraFrame(inside, {230, 180}), BarcodeDecodePass::ScanArea},
                                          std::pair{cameraFrame(outside, {10, 400}), BarcodeDecodePass::WholeCrop}}) {
            RecordingDelegate delegate;
            auto reader = homeStyleReader(delegate);
            // The reader gets the screen rect and margin and maps them through the picture it
            // shows itself.
            reader->setScanFrameRect({34, 90, 252, 280}, 0.2);
            present(reader);
            if (camera) {
                reader->videoSink()->setVideoFrame(videoFrame(frame, QVideoFrameFormat::Format_NV12));
                settleFrames();
            } else {
                EXPECT_TRUE(reader->feedImage(frame));
            }
            ASSERT_EQ(delegate.results.size(), 1);
            EXPECT_EQ(delegate.results[0].foundBy, pass);
            root_->dismissViewControllerAnimated(false);
        }
    }
}

// Blank frames, code-like noise, a null image and a missing file all return false and leave the
// reading open.
TEST_F(BarcodeReaderTest, FrameWithoutCodeKeepsReading) {
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    present(reader);
    QImage noise = cameraFrame();
    {
        QPainter p(&noise);
        // Black bars 3 pixels wide, one every 7 pixels, at scattered heights, making marks that
        // form no readable symbol.
        for (int x = 0; x < 640; x += 7)
            p.fillRect(x, (x * 37) % 400, 3, 60, Qt::black);
    }
    EXPECT_FALSE(reader->feedImage(cameraFrame()));
    EXPECT_FALSE(reader->feedImage(noise));
    EXPECT_FALSE(reader->feedImage(QImage()));
    EXPECT_FALSE(reader->feedImageFile(dir_.filePath("missing.png")));
    EXPECT_EQ(delegate.ends(), 0);
    EXPECT_FALSE(reader->hasFinished());
    // A later frame with a code still ends the reading.
    EXPECT_TRUE(reader->feedImageFile(code128("5566")));
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results[0].results.value(0).data, "5566");
}

TEST_F(BarcodeReaderTest, OnlyTheFirstResultIsDelivered) {
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    // The home screen dismisses the reader and lets go of it from inside the call.
    std::shared_ptr<BarcodeReaderController> held = reader;
    delegate.onResult = [&](BarcodeReaderController* r) {
        r->dismissViewControllerAnimated(true);
        held.reset();
    };
    present(reader);
    reader.reset();
    // QPointer turns null when the QObject is destroyed, so it shows whether the reader is gone
    // without touching it.
    QPointer<BarcodeReaderController> alive(held.get());
    BarcodeReaderController* raw = held.get();
    const QString first = code128("1111"), second = code128("2222");
    EXPECT_TRUE(raw->feedImageFile(first));
    EXPECT_TRUE(alive.isNull()) << "the reader went with its last owner, after the call";
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results[0].results.value(0).data, "1111");

    // A reader that is kept takes no second result, from a feed or from its file source.
    RecordingDelegate kept;
    // With a file: source, the reader reads the second code's image by itself, so the reading ends
    // without any feed.
    Settings::set("camera", "file:" + second);
    auto again = homeStyleReader(kept);
    present(again);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return kept.ends() > 0; }));
    // After that result, a fed code is refused; processEvents lets any wrongly queued second
    // result appear before the count is checked.
    EXPECT_FALSE(again->feedImageFile(first));
    QCoreApplication::processEvents();
    ASSERT_EQ(kept.results.size(), 1);
    EXPECT_EQ(kept.results[0].results.value(0).data, "2222");
    EXPECT_EQ(kept.ends(), 1);
}

// Video frames are decoded on the thread pool, and their answers are delivered on the main thread.
// While one frame decodes, the next is not decoded. After the first end, including a cancel, no
// further end is reported.
TEST_F(BarcodeReaderTest, CameraFramesDecodeOffTheMainThreadAndEndOnce) {
    const QImage blank = cameraFrame();
    const QImage first = cameraFrame(code128("7001")), second = cameraFrame(code128("7002"));
    for (auto format : {QVideoFrameFormat::Format_RGBA8888, QVideoFrameFormat::Format_NV12}) {
        SCOPED_TRACE(int(format));
        RecordingDelegate delegate;
        auto reader = homeStyleReader(delegate);
        present(reader);
        QVideoSink* sink = reader->videoSink();
        sink->setVideoFrame(videoFrame(blank, format));
        settleFrames();
        EXPECT_EQ(delegate.ends(), 0) << "a frame without a code keeps the camera going";

        // The second frame arrives while the first is being decoded and is only shown.
        sink->setVideoFrame(videoFrame(first, format));
        sink->setVideoFrame(videoFrame(second, format));
        EXPECT_EQ(delegate.ends(), 0) << "results come back through the main queue";
        settleFrames();
        ASSERT_EQ(delegate.results.size(), 1);
        EXPECT_EQ(delegate.results[0].results.value(0).data, "7001");
        // A code frame arriving after the result must not produce a second end.
        sink->setVideoFrame(videoFrame(second, format));
        settleFrames();
        EXPECT_EQ(delegate.ends(), 1);
        root_->dismissViewControllerAnimated(false);
    }

    // Cancelled while a frame with a code is being decoded: the cancel is the only end.
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    reader->setShowsZBarControls(true);
    present(reader);
    reader->videoSink()->setVideoFrame(videoFrame(first, QVideoFrameFormat::Format_RGBA8888));
    // processEvents hands the frame to the decoder, so the cancel click comes before its answer is
    // delivered.
    QCoreApplication::processEvents();
    QTest::mouseClick(reader->view()->findChild<Button*>("readerCancelButton"), Qt::LeftButton);
    settleFrames();
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_EQ(delegate.ends(), 1);
}

// With no camera, the failure is posted to the main queue after presentation, with retry false and
// a HUD notice. A later fed code or a repeated viewDidAppear ends nothing more.
TEST_F(BarcodeReaderTest, NoCameraShowsNoticeAndFailsOnceAfterPresentation) {
    Settings::set("camera", "none");
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    present(reader);
    EXPECT_TRUE(delegate.failures.isEmpty())
        << "the failure comes from the main queue, not inside the presentation";
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !delegate.failures.isEmpty(); }));
    EXPECT_EQ(delegate.failures, QList<bool>{false});
    EXPECT_TRUE(ProgressHUD::history().contains("notice:无法使用相机"))
        << ProgressHUD::history().join(", ").toStdString();
    // Nothing else ends this reading: no result from a late frame, no second failure.
    EXPECT_FALSE(reader->feedImageFile(code128("1234")));
    // A second appearance must not report the failure again.
    reader->viewDidAppear(false);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(delegate.ends(), 1);
}

// A file: source that cannot be read is handled as no camera: one failure, with retry false.
TEST_F(BarcodeReaderTest, UnreadableFrameFileCountsAsNoCamera) {
    Settings::set("camera", "file:" + dir_.filePath("missing.png"));
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    present(reader);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return delegate.ends() > 0; }));
    EXPECT_EQ(delegate.failures, QList<bool>{false});
}

TEST_F(BarcodeReaderTest, ControlsCancelOnceAndOverlayLiesOverThePicture) {
    RecordingDelegate delegate;
    auto reader = homeStyleReader(delegate);
    reader->setShowsZBarControls(true);
    // The overlay spans the screen width and device height; its child image is a translucent red
    // box at the scan frame rect.
    auto* overlay = new View(Rect{0, 0, 320, Device::screenHeight()});
    auto* frameImage = new ImageView(Rect{34, 90, 252, 280}, QString(), overlay);
    frameImage->setBackgroundColor(QColor(255, 0, 0, 120));
    reader->setCameraOverlayView(overlay);
    present(reader);
    EXPECT_FALSE(reader->feedImage(cameraFrame()));

    View* root = reader->view();
    auto* preview = root->findChild<View*>("cameraPreview");
    ASSERT_NE(preview, nullptr);
    const QList<QWidget*> layers = root->subviews();
    // A lower index in subviews lies beneath a higher one, so the preview must come before the
    // overlay.
    EXPECT_LT(layers.indexOf(preview), layers.indexOf(overlay)) << "the overlay lies over the picture";
    EXPECT_EQ(overlay->frame(), (Rect{0, 0, 320, Device::screenHeight()}));
    EXPECT_TRUE(overlay->isVisible());
    const QImage shot = root->grab().toImage();
    // Setting TORVASK_SCREENSHOT_DIR keeps the rendered screen for inspection.
    if (const QString dir = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        shot.save(dir + "/barcode-reader.png");
    }
    // The pixel at 5, 5 is outside the red box, so it shows the grey 200 of the fed frame.
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(200, 200, 200)) << "the fed frame fills the screen";

    auto* cancel = root->findChild<Button*>("readerCancelButton");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The second click comes after the cancel and must not count again.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(delegate.cancels, 1);
    EXPECT_FALSE(reader->feedImageFile(code128("1234")));
    EXPECT_EQ(delegate.ends(), 1);

    // Without the reader's controls there is nothing to cancel with.
    root_->dismissViewControllerAnimated(false);
    RecordingDelegate plain;
    auto bare = homeStyleReader(plain);
    present(bare);
    auto* hidden = bare->view()->findChild<Button*>("readerCancelButton");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->isVisible());
}

// A screen as delegate: the reader holds it weakly, as the phone does.
struct ScreenDelegate : QObject, RecordingDelegate {
    // Static, so the count can still be read after the delegate object is deleted.
    static inline int failuresSeen = 0;
    void readerControllerDidFailToRead(BarcodeReaderController*, bool) override { ++failuresSeen; }
};

TEST_F(BarcodeReaderTest, DelegateThatWentAwayIsNotCalled) {
    Settings::set("camera", "none");
    auto* screen = new ScreenDelegate;
    auto reader = homeStyleReader(*screen);
    present(reader);
    // The screen is deleted before the queued failure runs. The marker queued afterwards shows the
    // queue has moved past that point, and by then the reader's delegate reads null.
    delete screen;
    bool queueDrained = false;
    Dispatch::mainAsync([&] { queueDrained = true; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return queueDrained; }));
    EXPECT_EQ(ScreenDelegate::failuresSeen, 0);
    EXPECT_EQ(reader->readerDelegate(), nullptr);
}

} // namespace
