/*
 * Shows two overlays on the shared window: a touch-blocking panel for status, success and error,
 * and a small notice that lets touches through. Both are created on first use and kept, with their
 * timers, in one static state, and every public call that changes them runs its work on the main
 * thread. A status show cancels any pending fade; success and error only replace the text of a
 * panel already showing and start a fade after kFadeAfter, while the notice hides itself after
 * kShortNoticeDuration. Each text shown is appended with its kind to a mutex-guarded history that
 * tests read and clear.
 */
#include "ProgressHUD.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Image.h"
#include "Window.h"

#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPointer>

namespace {

// The HUD box: a dark rounded panel in the middle of the window with its text.
class HudPanel : public QWidget {
public:
    explicit HudPanel(QWidget* parent) : QWidget(parent) {
        setProperty("overlay", true);
        // Only the rounded box is painted; the rest of the window-sized panel stays see-through.
        setAttribute(Qt::WA_NoSystemBackground);
    }
    QString text;
    ProgressHUD::Kind kind = ProgressHUD::Kind::None;
    bool compact = false; // the short notice: a small box low on the screen

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = Font::systemFontOfSize(compact ? 14 : 16);
        p.setFont(font);
        QFontMetrics fm(font);
        // Example: a 300 px text wraps within 220; a 10 px one is laid out in 80, or 40 for the
        // notice.
        const int textWidth = qMin(220, qMax(fm.horizontalAdvance(text), compact ? 40 : 80));
        const QRect textRect = fm.boundingRect(QRect(0, 0, textWidth, 400), Qt::TextWrapAnywhere | Qt::AlignCenter, text);
        const int iconHeight = compact ? 0 : 36;
        // 16 px of margin on each side; the full panel is never narrower than 112.
        const int w = qMax(textRect.width(), compact ? 0 : 80) + 32;
        const int h = textRect.height() + iconHeight + (compact ? 20 : 36);
        // The notice's bottom sits 120 px above the window's bottom; the full box is centred.
        const int y = compact ? height() - 120 - h : (height() - h) / 2;
        QRect box((width() - w) / 2, y, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 190));
        p.drawRoundedRect(box, 10, 10);
        p.setPen(Qt::white);
        if (!compact) {
            QRect icon(box.center().x() - 14, box.top() + 14, 28, 28);
            QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            if (kind == ProgressHUD::Kind::Status) {
                // Qt angles are in sixteenths of a degree: a 270° arc starting at twelve o'clock.
                p.drawArc(icon, 90 * 16, 270 * 16);
            } else if (kind == ProgressHUD::Kind::Success) {
                p.drawPolyline(QPolygon({icon.topLeft() + QPoint(3, 15), icon.topLeft() + QPoint(11, 23),
                                         icon.topLeft() + QPoint(26, 6)}));
            } else {
                p.drawLine(icon.topLeft() + QPoint(5, 5), icon.bottomRight() - QPoint(5, 5));
                p.drawLine(icon.topRight() + QPoint(-5, 5), icon.bottomLeft() + QPoint(5, -5));
            }
            p.setPen(Qt::white);
        }
        // Below the icon: 14 top margin, the 36 of icon height, then 8.
        QRect tr(box.left() + 16, box.top() + (compact ? 10 : 14 + iconHeight + 8), box.width() - 32, textRect.height());
        p.drawText(tr, Qt::TextWrapAnywhere | Qt::AlignCenter, text);
    }
};

struct HudState {
    // QPointer: if the window deletes a panel, the slot turns null and ensurePanel builds a new
    // one.
    QPointer<HudPanel> hud;    // status, success and error
    QPointer<HudPanel> notice; // the short error notice
    std::shared_ptr<Timer> fadeTimer;
    std::shared_ptr<Timer> noticeTimer;
    QStringList history;
};

HudState& state() {
    static HudState s;
    return s;
}

// Only the history is locked; the panels and timers are not guarded.
QMutex historyMutex;

void record(const QString& entry) {
    QMutexLocker lock(&historyMutex);
    state().history << entry;
}

HudPanel* ensurePanel(QPointer<HudPanel>& slot, bool compact) {
    if (!slot) {
        slot = new HudPanel(Window::shared());
        slot->compact = compact;
    }
    // Set on every use, so the panel covers the window even after a resize; compact is fixed when
    // the panel is first created.
    slot->setGeometry(Window::shared()->rect());
    return slot;
}

void onMain(std::function<void()> work) {
    // On the main thread the work runs before the call returns; from any other thread it is
    // queued, so kind() read right after may not show it yet.
    if (Dispatch::isMainThread()) {
        work();
    } else {
        Dispatch::mainAsync(std::move(work));
    }
}

void hideHud() {
    auto& s = state();
    if (s.fadeTimer) s.fadeTimer->invalidate();
    s.fadeTimer.reset();
    if (s.hud) {
        // Kind None is what finishWith checks to tell that nothing is on show.
        s.hud->kind = ProgressHUD::Kind::None;
        s.hud->text.clear();
        s.hud->hide();
    }
}

void finishWith(ProgressHUD::Kind kind, const QString& text) {
    auto& s = state();
    // A text still on show counts as shown: the new text replaces it and its 0.9 s start
    // again. With nothing on show there is nothing to end, and nothing appears.
    const bool fullyShown = s.hud && s.hud->isVisible() && s.hud->kind != ProgressHUD::Kind::None;
    if (!fullyShown) return;
    record(QString(kind == ProgressHUD::Kind::Success ? "success:" : "error:") + text);
    s.hud->kind = kind;
    s.hud->text = text;
    s.hud->update();
    if (s.fadeTimer) s.fadeTimer->invalidate();
    // A second success within the delay replaces the text and restarts the delay, as the earlier
    // timer is invalidated.
    s.fadeTimer = Timer::after(ProgressHUD::kFadeAfter, [] { hideHud(); });
}

} // namespace

void ProgressHUD::showWithStatus(const QString& status) {
    onMain([status] {
        auto& s = state();
        // A fade started by an earlier success must not hide this new status.
        if (s.fadeTimer) s.fadeTimer->invalidate();
        s.fadeTimer.reset();
        HudPanel* hud = ensurePanel(s.hud, false);
        hud->kind = Kind::Status;
        hud->text = status;
        hud->setAttribute(Qt::WA_TransparentForMouseEvents, false); // swallows touches
        hud->show();
        hud->raise();
        hud->update();
        record("status:" + status);
    });
}

void ProgressHUD::showSuccessWithStatus(const QString& text) {
    onMain([text] { finishWith(Kind::Success, text); });
}

void ProgressHUD::showErrorWithStatus(const QString& text) {
    onMain([text] { finishWith(Kind::Error, text); });
}

void ProgressHUD::dismiss() {
    onMain([] { hideHud(); });
}

void ProgressHUD::showShortError(const QString& text) {
    onMain([text] {
        auto& s = state();
        HudPanel* notice = ensurePanel(s.notice, true);
        notice->kind = Kind::Error;
        notice->text = text;
        notice->setAttribute(Qt::WA_TransparentForMouseEvents, true); // touches stay free
        notice->show();
        notice->raise();
        notice->update();
        record("notice:" + text);
        // A notice arriving within the duration restarts it, so the later text gets the full time.
        if (s.noticeTimer) s.noticeTimer->invalidate();
        s.noticeTimer = Timer::after(kShortNoticeDuration, [] {
            if (state().notice) {
                state().notice->hide();
                state().notice->text.clear();
            }
        });
    });
}

ProgressHUD::Kind ProgressHUD::kind() {
    auto& s = state();
    // A hidden panel reports None whatever kind it still holds.
    return s.hud && s.hud->isVisible() ? s.hud->kind : Kind::None;
}

QString ProgressHUD::text() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud->text : QString();
}

// A success or error still on show blocks too, not only a status.
bool ProgressHUD::blocksTouches() { return kind() != Kind::None; }

QString ProgressHUD::shortNotice() {
    auto& s = state();
    return s.notice && s.notice->isVisible() ? s.notice->text : QString();
}

QStringList ProgressHUD::history() {
    QMutexLocker lock(&historyMutex);
    return state().history;
}

void ProgressHUD::clearHistory() {
    QMutexLocker lock(&historyMutex);
    state().history.clear();
}

// Runs on the calling thread directly, not through onMain.
void ProgressHUD::reset() {
    auto& s = state();
    hideHud();
    if (s.noticeTimer) s.noticeTimer->invalidate();
    s.noticeTimer.reset();
    if (s.notice) s.notice->hide();
    clearHistory();
}
