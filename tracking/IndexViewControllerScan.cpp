// The home screen's bar-code scan: the camera reader with our overlay and sweeping line,
// and the four ways a scan ends.
#include "AppDelegate.h"
#include "Image.h"
#include "ImageView.h"
#include "IndexViewController.h"
#include "Label.h"
#include "ProgressHUD.h"
#include "TextEncoding.h"

namespace {
constexpr int kCode128 = 128; // zbar's symbology number
constexpr int kConfigAscii = 3;
constexpr double kLineInterval = 0.03;
constexpr int kLineTop = 46;
constexpr int kLineBottom = 166;
const Rect kLineRest{10, 95, 300, 20};
const Rect kScanFrame{34, 90, 252, 280};
// A code held a little past the frame's edges still lies in the part decoded first.
constexpr double kScanFrameMargin = 0.2;
} // namespace

void IndexViewController::pressScanAction(Control*) { initZBar(); }

void IndexViewController::initZBar() {
    num = kLineTop;
    upOrdown = false;

    reader = std::make_shared<BarcodeReaderController>();
    reader->setReaderDelegate(this);
    reader->setShowsHelpOnFail(false);
    reader->setScanCrop(Rect{0, 0, 1, 1});
    reader->setSourceTypeCamera();
    reader->setSymbologyConfig(kCode128, kConfigAscii, 0);
    // The whole frame is still scanned, but only when the part behind the drawn frame holds
    // no code: most frames then cost a fraction of a whole-frame scan.
    reader->setScanFrameRect(kScanFrame, kScanFrameMargin);

    auto* overlay = new View(Rect{0, 0, 320, mainframe.height});
    overlay->setObjectName("scanOverlay");
    overlay->setBackgroundColor(Qt::transparent);
    reader->setCameraOverlayView(overlay);
    reader->setShowsZBarControls(false);
    reader->setAllowsEditing(false);

    auto* topBar = new View(Rect{0, 0, 320, 64});
    topBar->setObjectName("scanTopBar");
    topBar->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.8f));
    overlay->addSubview(topBar);

    auto* frame = new ImageView(kScanFrame, "pick_bg.png");
    overlay->addSubview(frame);

    auto* back = new Button(Rect{0, 20, 88, 44});
    back->setObjectName("scanBackBtn");
    back->setImage("backBtn.png", ControlStateNormal);
    back->setTitleColor(Qt::gray, ControlStateHighlighted);
    back->addTarget(ControlEvent::TouchUpInside, [this](Control* s) { disMissReaderControllerAction(s); });
    topBar->addSubview(back);

    const Rect hintFrame{20, 380, 280, 60};
    const QString hint = QStringLiteral("将运单号条形码放入框内,进行扫描");
    const QFont hintFont = Font::systemFontOfSize(17);
    // White text vanishes over a bright picture: a dark backing, just larger than the text,
    // keeps it readable over anything the camera sees.
    const Size text = Label::sizeForText(hint, hintFont, hintFrame.width, hintFrame.height);
    const double backingWidth = std::min(hintFrame.width, text.width + 20);
    const double backingHeight = std::min(hintFrame.height, text.height + 10);
    auto* backing = new View(Rect{hintFrame.x + (hintFrame.width - backingWidth) / 2,
                                  hintFrame.y + (hintFrame.height - backingHeight) / 2, backingWidth,
                                  backingHeight});
    backing->setObjectName("scanHintBacking");
    backing->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.55f));
    backing->setUserInteractionEnabled(false);
    overlay->addSubview(backing);

    scanLabel = new Label(hintFrame);
    scanLabel->setText(hint);
    scanLabel->setTextColor(Qt::white);
    scanLabel->setTextAlignment(Qt::AlignCenter);
    scanLabel->setNumberOfLines(2);
    scanLabel->setFont(hintFont);
    scanLabel->setBackgroundColor(Qt::transparent);
    overlay->addSubview(scanLabel);

    line = new ImageView(kLineRest, "line.png");
    line->setObjectName("scanLine");
    overlay->addSubview(line);

    stopLineTimer();
    auto keep = self();
    timer = Timer::scheduled(kLineInterval, true, [keep] { keep->animation1(); });

    presentViewController(reader, true);
}

void IndexViewController::animation1() {
    if (!line) {
        stopLineTimer(); // the overlay is gone, and with it the scan
        return;
    }
    if (!upOrdown) {
        ++num;
        line->setFrame(Rect{10, 2.0 * num + 10, 300, 20});
        if (num == kLineBottom) upOrdown = true;
    } else {
        --num;
        line->setFrame(Rect{10, 2.0 * num + 10, 300, 20});
        if (num == kLineTop) upOrdown = false;
    }
}

void IndexViewController::stopLineTimer() {
    if (timer) timer->invalidate();
    timer.reset();
}

void IndexViewController::resetLine() {
    stopLineTimer();
    if (line) line->setFrame(kLineRest);
    num = 0;
    upOrdown = false;
}

void IndexViewController::didFinishPickingMediaWithInfo(BarcodeReaderController* picker, const BarcodeReaderInfo& info) {
    resetLine();
    ProgressHUD::showWithStatus(QStringLiteral("加载中..."));
    auto keep = self();
    auto keepReader = picker ? picker->sharedFromThis() : nullptr;
    const QList<BarcodeSymbol> results = info.results;
    if (!picker) {
        finishScan(results);
        return;
    }
    picker->dismissViewControllerAnimated(true, [keep, keepReader, results] {
        keepReader->setParentViewController(nullptr);
        keep->finishScan(results);
    });
}

void IndexViewController::finishScan(const QList<BarcodeSymbol>& results) {
    const QString text = results.isEmpty() ? QString() : scannedText(results.first().data);
    if (text.isEmpty()) {
        ProgressHUD::showErrorWithStatus(QStringLiteral("无法获取运单号"));
        return;
    }
    ProgressHUD::dismiss();
    expressqueryOrder = text;
    const QString time = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (AppDelegate* app = sharedAppDelegate(); app && app->queryDb) app->queryDb->insertIntoCodeHistoryTable(text, time);
    performSegueWithIdentifier("indexToDetail", self());
}

QString IndexViewController::scannedText(const QByteArray& data) {
    const QString text = QString::fromUtf8(data);
    // The decoder reads 8-bit data of some codes as Shift-JIS, so Chinese printed in
    // UTF-8 comes back as Japanese; its Shift-JIS bytes are the UTF-8 that was printed.
    if (const auto sjis = TextEncoding::encode(text, "SHIFT_JIS")) {
        const auto recovered = TextEncoding::decodeUtf8(*sjis);
        return recovered ? *recovered : QString();
    }
    return text;
}

void IndexViewController::imagePickerControllerDidCancel(BarcodeReaderController* picker) {
    resetLine();
    if (!picker) return;
    auto keepReader = picker->sharedFromThis();
    picker->dismissViewControllerAnimated(true, [keepReader] { keepReader->setParentViewController(nullptr); });
}

void IndexViewController::disMissReaderControllerAction(Control*) {
    stopLineTimer();
    if (reader) reader->dismissViewControllerAnimated(true);
}

void IndexViewController::readerControllerDidFailToRead(BarcodeReaderController*, bool) {
    // The home screen is a tab's root, never itself being dismissed: the reader simply goes.
    stopLineTimer();
    dismissViewControllerAnimated(true);
}
