#include "ProgressHUD.h"

#include "Clock.h"
#include "Dispatch.h"
#include "Image.h"
#include "Window.h"

#include <QLabel>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <cmath>

namespace {

constexpr int textWidthLimit = 220;

QFont panelFont(bool compact) {
    return Font::systemFontOfSize(compact ? 14 : 16);
}

// What a panel shows of a text: at most a few lines, the last one ending in an ellipsis
// when the text goes on. Only the text's head is laid out, so a text of megabytes costs
// no more to show than a line.
QString boundedText(const QString& text, const QFont& font) {
    const int maximumLines = ProgressHUD::kMaximumLines;
    const qsizetype head = qsizetype(maximumLines) * 64;
    const QString candidate = text.left(head);
    QTextLayout layout(candidate, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    bool more = false;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(textWidthLimit);
        if (lines.size() == maximumLines) {
            more = true;
            break;
        }
        lines << candidate.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    more = more || candidate.size() < text.size();
    if (!more) return text;
    const QFontMetrics fm(font);
    QString last = lines.isEmpty() ? QString() : lines.takeLast();
    // The ellipsis takes the last line's end when the line is full.
    last = fm.elidedText(last + QChar(0x2026), Qt::ElideRight, textWidthLimit);
    lines << last;
    return lines.join(QString());
}

// The lines of `text` wrapped at `width`, each with the width it takes.
struct Wrapped {
    QStringList lines;
    qreal width = 0;
};

Wrapped wrapAt(const QString& given, const QFont& font, qreal width) {
    Wrapped out;
    // A line break in the text still breaks the line.
    QString text = given;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        out.lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        out.width = qMax(out.width, line.naturalTextWidth());
    }
    layout.endLayout();
    return out;
}

// A panel's text as it is drawn: on one line as wide as the text when it fits the panel,
// otherwise on as few lines as at the full width, each as full as the others can leave it,
// so that the last line never holds a lone character while the others are full.
Wrapped panelLines(const QString& text, const QFont& font) {
    if (text.isEmpty()) return {};
    const Wrapped widest = wrapAt(text, font, textWidthLimit);
    if (widest.lines.size() <= 1) return widest;
    // The narrowest width that still needs no more lines.
    int narrow = int(textWidthLimit / widest.lines.size()), wide = textWidthLimit;
    while (narrow < wide) {
        const int middle = (narrow + wide) / 2;
        if (wrapAt(text, font, middle).lines.size() <= widest.lines.size())
            wide = middle;
        else
            narrow = middle + 1;
    }
    return wrapAt(text, font, wide);
}

// The HUD box: a dark rounded panel in the middle of the window with its text.
class HudPanel : public QWidget {
public:
    explicit HudPanel(QWidget* parent) : QWidget(parent) {
        setProperty("overlay", true);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void setText(const QString& t) {
        text = t;
        shown = boundedText(t, panelFont(compact));
        wrapped = panelLines(shown, panelFont(compact));
    }
    // Where the box is drawn, in this panel's coordinates (the panel covers the window).
    QRect box() const {
        const QFontMetrics fm(panelFont(compact));
        const int textWidth = int(std::ceil(wrapped.width));
        const int textHeight = int(qMax<qsizetype>(1, wrapped.lines.size())) * fm.height();
        const int w = qMax(textWidth, compact ? 40 : 80) + 32;
        const int h = textHeight + (compact ? 20 : 36 + iconHeight());
        const int y = compact ? height() - 120 - h : (height() - h) / 2;
        return QRect((width() - w) / 2, y, w, h);
    }
    QString text;
    QString shown;   // what is drawn of `text`
    Wrapped wrapped; // `shown` as its lines are drawn
    ProgressHUD::Kind kind = ProgressHUD::Kind::None;
    bool compact = false; // the short notice: a small box low on the screen

protected:
    int iconHeight() const { return compact ? 0 : 36; }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFont font = panelFont(compact);
        p.setFont(font);
        const QFontMetrics fm(font);
        const QRect frame = box();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 190));
        p.drawRoundedRect(frame, 10, 10);
        p.setPen(Qt::white);
        if (!compact) {
            QRect icon(frame.center().x() - 14, frame.top() + 14, 28, 28);
            QPen pen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            if (kind == ProgressHUD::Kind::Status) {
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
        // Line by line as laid out, so what is drawn wraps exactly where it was measured.
        int y = frame.top() + (compact ? 10 : 14 + iconHeight() + 8);
        for (const QString& line : wrapped.lines) {
            p.drawText(QRect(frame.left(), y, frame.width(), fm.height()), Qt::AlignCenter | Qt::TextSingleLine,
                       line);
            y += fm.height();
        }
    }
};

struct HudState {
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
    slot->setGeometry(Window::shared()->rect());
    return slot;
}

void onMain(std::function<void()> work) {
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
        s.hud->kind = ProgressHUD::Kind::None;
        s.hud->setText(QString());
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
    s.hud->setText(text);
    s.hud->update();
    if (s.fadeTimer) s.fadeTimer->invalidate();
    s.fadeTimer = Timer::after(ProgressHUD::kFadeAfter, [] { hideHud(); });
}

} // namespace

void ProgressHUD::showWithStatus(const QString& status) {
    onMain([status] {
        auto& s = state();
        if (s.fadeTimer) s.fadeTimer->invalidate();
        s.fadeTimer.reset();
        HudPanel* hud = ensurePanel(s.hud, false);
        hud->kind = Kind::Status;
        hud->setText(status);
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
        notice->setText(text);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents, true); // touches stay free
        notice->show();
        notice->raise();
        notice->update();
        record("notice:" + text);
        if (s.noticeTimer) s.noticeTimer->invalidate();
        s.noticeTimer = Timer::after(kShortNoticeDuration, [] {
            if (state().notice) {
                state().notice->hide();
                state().notice->setText(QString());
            }
        });
    });
}

ProgressHUD::Kind ProgressHUD::kind() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud->kind : Kind::None;
}

QString ProgressHUD::text() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud->text : QString();
}

QString ProgressHUD::shownText() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud->shown : QString();
}

QString ProgressHUD::shownNotice() {
    auto& s = state();
    return s.notice && s.notice->isVisible() ? s.notice->shown : QString();
}

QStringList ProgressHUD::shownLines() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud->wrapped.lines : QStringList();
}

QStringList ProgressHUD::noticeLines() {
    auto& s = state();
    return s.notice && s.notice->isVisible() ? s.notice->wrapped.lines : QStringList();
}

QWidget* ProgressHUD::hudView() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud.data() : nullptr;
}

QWidget* ProgressHUD::noticeView() {
    auto& s = state();
    return s.notice && s.notice->isVisible() ? s.notice.data() : nullptr;
}

QRect ProgressHUD::hudBox() {
    auto& s = state();
    return s.hud && s.hud->isVisible() ? s.hud->box().translated(s.hud->pos()) : QRect();
}

QRect ProgressHUD::noticeBox() {
    auto& s = state();
    return s.notice && s.notice->isVisible() ? s.notice->box().translated(s.notice->pos()) : QRect();
}

bool ProgressHUD::blocksTouches() {
    return kind() != Kind::None;
}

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

void ProgressHUD::reset() {
    auto& s = state();
    hideHud();
    if (s.noticeTimer) s.noticeTimer->invalidate();
    s.noticeTimer.reset();
    if (s.notice) s.notice->hide();
    clearHistory();
}
