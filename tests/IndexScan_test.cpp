/*
 * Drives the home screen's barcode scan through AppHarness, with camera frames supplied by the
 * tests. Tapping the scan button opens a BarcodeReaderController whose delegate is the home
 * IndexViewController, and while the reader shows, a timer steps the scan line on the manual
 * Clock. A decoded result is checked, stored in the code history table and opens
 * ExpressDetailViewController, which queries the tracking service. Unreadable results and each way
 * out of the reader stop the timer and put the line back at its resting frame.
 */
#include "ExpressDetailViewController.h"
#include "FirmServices.h"
#include "HomeSupport.h"
#include "ImageView.h"
#include "Label.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace HomeSupport;

namespace {
// A one-step tracking answer, so an opened detail screen ends with exactly one row.
QByteArray oneStep() {
    return "<QueryResponse><Orders><Order><Steps><Step><AcceptTime>2026-12-14 09:00:00</AcceptTime>"
           "<Remark>已揽收</Remark></Step></Steps></Order></Orders></QueryResponse>";
}

class Scan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.started());
        // Every tracking query in these tests gets this same answer.
        services.tracking.reply("billQuery.do", 200, "text/xml", oneStep());
        // Frames come only from the images the tests feed.
        Settings::set("camera", "feed");
    }
    // Puts the camera back to fed frames, since one test switches it off.
    void TearDown() override { Settings::set("camera", "feed"); }

    // The line timer of the scan on screen; it must run exactly while the reader shows.
    bool lineRuns() {
        // The timer may be null before the first scan, hence the null check.
        auto t = home(h)->timer;
        return t && t->isValid();
    }
    // Taps the overlay's own back button, reached through the reader rather than the home screen.
    void back() { h.tap(home(h)->reader->cameraOverlayView()->findChild<Button*>("scanBackBtn")); }

    // Taps the scan button; the reader on screen.
    BarcodeReaderController* openReader() {
        h.tap(home(h)->scanBtn);
        return h.visible<BarcodeReaderController>();
    }
    double lineY() { return home(h)->line->frame().y; }
    // Reads the code history table; the scanning test expects the newest code in the first row.
    QList<QMap<QString, QString>> rows() { return h.app()->queryDb->selectCodeHistoryFromTable(); }

    FirmServices services;
    // Declared after services, so the harness is built once the loopback services are up and is
    // destroyed before them.
    AppHarness h;
};
} // namespace

TEST_F(Scan, ReaderComesUpWithOurOverlayAndCode128AsciiOff) {
    BarcodeReaderController* reader = openReader();
    ASSERT_NE(reader, nullptr);
    IndexViewController* s = home(h);
    EXPECT_EQ(s->reader.get(), reader);
    EXPECT_EQ(reader->readerDelegate(), s);
    // The reader carries a single symbology setting.
    ASSERT_EQ(reader->scanSettings().configs.size(), 1);
    const auto config = reader->scanSettings().configs.first();
    EXPECT_EQ(std::tuple(config.symbology, config.config, config.value), std::tuple(128, 3, 0));
    EXPECT_EQ(reader->scanCrop(), (Rect{0, 0, 1, 1}));
    // Frames are decoded behind the drawn frame first, with a margin, and whole after it.
    EXPECT_EQ(reader->scanFrameRect(), (Rect{34, 90, 252, 280}));
    EXPECT_DOUBLE_EQ(reader->scanFrameMargin(), 0.2);
    EXPECT_TRUE(reader->isSourceTypeCamera());
    EXPECT_FALSE(reader->showsHelpOnFail());
    EXPECT_FALSE(reader->showsZBarControls());
    EXPECT_FALSE(reader->allowsEditing());

    View* overlay = reader->cameraOverlayView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->frame(), (Rect{0, 0, 320, 568}));
    auto* top = overlay->findChild<View*>("scanTopBar");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->frame(), (Rect{0, 0, 320, 64}));
    EXPECT_NEAR(top->backgroundColor().alphaF(), 0.8, 0.01);
    auto* back = top->findChild<Button*>("scanBackBtn");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame(), (Rect{0, 20, 88, 44}));
    EXPECT_EQ(back->imageNameForState(ControlStateNormal), "backBtn.png");
    bool framed = false;
    for (auto* image : overlay->findChildren<ImageView*>())
        if (image->imageName() == "pick_bg.png") framed = image->frame() == Rect{34, 90, 252, 280};
    EXPECT_TRUE(framed);
    EXPECT_EQ(s->scanLabel->text(), "将运单号条形码放入框内,进行扫描");
    EXPECT_EQ(s->scanLabel->frame(), (Rect{20, 380, 280, 60}));
    EXPECT_EQ(s->scanLabel->numberOfLines(), 2);
    EXPECT_EQ(s->line->frame(), (Rect{10, 95, 300, 20}));
    EXPECT_EQ(s->line->imageName(), "line.png");
    EXPECT_EQ(s->num, 46);
    EXPECT_FALSE(s->upOrdown);
    EXPECT_TRUE(lineRuns());
    // The back button is not covered by other overlay views and can be tapped.
    EXPECT_TRUE(h.reachable(back));
    this->back();
    // Leaving the reader stops the line timer.
    EXPECT_FALSE(lineRuns());
}

TEST_F(Scan, TheHintStaysReadableOverABrightPicture) {
    BarcodeReaderController* reader = openReader();
    ASSERT_NE(reader, nullptr);
    QImage white(640, 480, QImage::Format_RGB32);
    white.fill(Qt::white);
    // A white frame holds no code, so feedImage reports no result and the reader stays up.
    EXPECT_FALSE(reader->feedImage(white));
    h.settle();
    IndexViewController* s = home(h);
    auto* backing = reader->cameraOverlayView()->findChild<View*>("scanHintBacking");
    ASSERT_NE(backing, nullptr);
    // Behind the whole text, under it in the overlay.
    const Rect text = Rect::fromQRect(
        QRect(s->scanLabel->mapTo(reader->cameraOverlayView(), QPoint(0, 0)), s->scanLabel->size()));
    const Size needed = Label::sizeForText(s->scanLabel->text(), s->scanLabel->font(), 280, 60);
    // These are the bounds of the text centred at its needed size in the 280 by 60 label; the
    // backing must enclose them on all four sides.
    EXPECT_LE(backing->frame().x, text.x + (text.width - needed.width) / 2);
    EXPECT_GE(backing->frame().maxX(), text.x + (text.width + needed.width) / 2);
    EXPECT_LE(backing->frame().y, text.y + (text.height - needed.height) / 2);
    EXPECT_GE(backing->frame().maxY(), text.y + (text.height + needed.height) / 2);
    // What the user sees around the letters is dark, not the white picture.
    const QImage shown = h.window()->grab().toImage();
    const QPoint edge = backing->mapTo(h.window(), QPoint(3, 3));
    // Three points inside the backing the pixel is dark, while eight points higher the bright feed
    // shows, so the darkness comes from the backing.
    EXPECT_LT(qGray(shown.pixel(edge)), 140);
    EXPECT_GT(qGray(shown.pixel(edge - QPoint(0, 8))), 200) << "the picture itself is bright";
    // Writes a screenshot only when a directory is given.
    if (const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR"); !shots.isEmpty())
        h.screenshot(shots + "/scan-hint-over-white.png");
    back();
}

TEST_F(Scan, LineSweepsBetweenItsTwoTurningPoints) {
    ASSERT_NE(openReader(), nullptr);
    // One 30 ms tick moves the line off its resting frame.
    Clock::advance(30);
    EXPECT_EQ(lineY(), 104) << "the first step leaves the resting place";
    QList<double> ys{lineY()};
    // Samples 0 to 241 cover a full down-and-up cycle and two steps into the next.
    for (int step = 1; step < 242; ++step) {
        Clock::advance(30);
        ys << lineY();
    }
    // 120 steps down to 342, 120 back up to 102, then down again.
    EXPECT_EQ(ys.at(119), 342);
    // Each step is 2 points: 104 + 2 × 119 = 342 at sample 119, then 340, down to 340 − 2 × 119 =
    // 102 at sample 239, and 104 again at 240.
    EXPECT_EQ(ys.at(120), 340);
    EXPECT_EQ(ys.at(239), 102);
    EXPECT_EQ(ys.at(240), 104);
    EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), 342);
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), 102);
    back();
}

TEST_F(Scan, ScannedCodesAreStoredAndOpenedWithoutALengthCheck) {
    // Codes of 10, 4 and 8 characters, one with letters and a hyphen, are all accepted.
    for (const QString& code : {QStringLiteral("7700123456"), QStringLiteral("1234"), QStringLiteral("AB12cd-9")}) {
        SCOPED_TRACE(code.toStdString());
        ProgressHUD::clearHistory();
        BarcodeReaderController* reader = openReader();
        ASSERT_NE(reader, nullptr);
        // Three steps in, so the line is away from its resting place when the result arrives.
        Clock::advance(90);
        // The timer is captured before the result, so a replacement timer could not hide the old
        // one still running.
        auto lineTimer = home(h)->timer;
        ASSERT_TRUE(reader->feedImageFile(code128Image(code)));
        h.settle();
        EXPECT_EQ(h.hudHistory().value(0), "status:加载中...");
        EXPECT_FALSE(h.hudHistory().join("|").contains("error:"));
        EXPECT_FALSE(lineTimer->isValid());
        EXPECT_EQ(home(h)->line->frame(), (Rect{10, 95, 300, 20}));
        EXPECT_EQ(home(h)->num, 0);
        // Minute precision, since the stored searchTime has no seconds.
        const QString now = Clock::now().toString("yyyy-MM-dd HH:mm");
        ASSERT_FALSE(rows().isEmpty());
        EXPECT_EQ(rows().first().value("code"), code);
        EXPECT_EQ(rows().first().value("searchTime"), now);
        auto* detail = h.visible<ExpressDetailViewController>();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->expressOrder(), std::optional<QString>(code));
        ASSERT_TRUE(h.waitFor([detail] { return detail->dataSourceArray.size() == 1; }));
        // The detail screen queries the tracking service with the scanned code unchanged.
        EXPECT_EQ(services.tracking.lastRequest().queryItems.value("billCode"), code);
        // Returns to the home screen and lets time pass before the next round.
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.advance(60);
    }
    // One row per scan, none merged or dropped.
    EXPECT_EQ(rows().size(), 3);
}

TEST_F(Scan, UnreadableResultsEndWithoutARow) {
    // A frame without a code is no result: the reader keeps looking.
    BarcodeReaderController* reader = openReader();
    ASSERT_NE(reader, nullptr);
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_FALSE(reader->feedImage(blank));
    EXPECT_EQ(h.visible<BarcodeReaderController>(), reader);
    EXPECT_TRUE(lineRuns());

    // Japanese text reads as Shift-JIS bytes that are no UTF-8: no number in it.
    ASSERT_TRUE(reader->feedImageFile(qrImage(QStringLiteral("日本"))));
    h.settle();
    EXPECT_EQ(h.hudHistory().last(), "error:无法获取运单号");
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(h.visibleScreen(), home(h));
    EXPECT_FALSE(lineRuns());

    // A result without any symbol.
    h.advance(1.0); // the error fades
    ProgressHUD::clearHistory();
    reader = openReader();
    ASSERT_NE(reader, nullptr);
    // Calls the delegate directly with an empty info, as the reader would for a result with no
    // symbol.
    home(h)->didFinishPickingMediaWithInfo(reader, BarcodeReaderInfo{});
    h.settle();
    // The loading status still shows before the error.
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:加载中...", "error:无法获取运单号"}));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(h.visibleScreen(), home(h));
}

TEST_F(Scan, TextsTheDecoderMisreadAsShiftJisAreRecovered) {
    struct Case {
        QString decoded, waybill;
    };
    const QList<Case> cases = {
        {"7700123456", "7700123456"},
        {"ABCxyz-09", "ABCxyz-09"},
        {"荳ｭ蝗ｽ", "中国"},   // UTF-8 "中国" read as Shift-JIS
        {"霑仙黒123", "运单123"},
        {"运单号123", "运单号123"}, // no Shift-JIS form: kept as it is
        {"日本", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IndexViewController::scannedText(c.decoded.toUtf8()), c.waybill) << c.decoded.toStdString();
}

TEST_F(Scan, BackButtonCancelAndMissingCameraEachEndTheScan) {
    IndexViewController* s = home(h);
    // The overlay's back button.
    ASSERT_NE(openReader(), nullptr);
    Clock::advance(60);
    auto firstTimer = s->timer;
    // Counts running timers first, to check that the line's timer is among those stopped.
    const int running = Clock::activeTimerCount();
    back();
    EXPECT_EQ(h.visibleScreen(), s);
    EXPECT_FALSE(firstTimer->isValid());
    // At most: the start-up push bind may end (and drop its time-out) meanwhile.
    EXPECT_LE(Clock::activeTimerCount(), running - 1);
    Clock::advance(300);

    // The next scan starts afresh: one step per 0.03 s.
    BarcodeReaderController* reader = openReader();
    ASSERT_NE(reader, nullptr);
    Clock::advance(30);
    // 104 then 106: the line starts again from rest, not from where the first scan stopped.
    EXPECT_EQ(lineY(), 104);
    Clock::advance(30);
    EXPECT_EQ(lineY(), 106);

    // The reader's cancel.
    s->imagePickerControllerDidCancel(reader);
    h.settle();
    EXPECT_EQ(h.visibleScreen(), s);
    EXPECT_FALSE(lineRuns());
    EXPECT_EQ(s->line->frame(), (Rect{10, 95, 300, 20}));
    EXPECT_EQ(s->num, 0);
    EXPECT_FALSE(s->upOrdown);

    // No camera at all: the reader's own notice, then the read-failure end.
    Settings::set("camera", "none");
    ProgressHUD::clearHistory();
    reader = openReader();
    // With no camera the reader goes away on its own, so the test waits for the home screen
    // instead of tapping back.
    ASSERT_TRUE(h.waitFor([&] { return h.visibleScreen() == s; }));
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:无法使用相机"});
    EXPECT_FALSE(lineRuns());
    EXPECT_TRUE(rows().isEmpty());
    // Nothing was pushed: the navigation stack holds only the home screen.
    EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
}
