/*
 * A multi-line text view: a QPlainTextEdit that fills the view, with its events filtered here.
 * Each change of the editor's text is compared with accepted_, the last text let through. The
 * edited range is put to the delegate, and a refused edit is put back through setText. Text set in
 * code raises settingText_, so it is never asked about or reported. Editing begins and ends
 * through startEditing and stopEditing, which run the delegate's should/did pair; clicks and focus
 * moves on the editor decide when to call them.
 */
#include "TextView.h"

#include "Image.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

TextView::TextView(QWidget* parent) : View(parent) {
    init();
}

TextView::TextView(const Rect& frame, QWidget* parent) : View(parent) {
    init();
    setFrame(frame);
}

// The editor is a child and outlives this body, so its filters and signals are cut here; otherwise
// its last events would reach a half-destroyed view.
TextView::~TextView() {
    edit_->removeEventFilter(this);
    edit_->viewport()->removeEventFilter(this);
    edit_->disconnect(this);
    Keyboard::responderDestroyed(this);
}

void TextView::init() {
    setBackgroundColor(Qt::white);
    edit_ = new QPlainTextEdit(this);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit_->installEventFilter(this);
    // Mouse presses go to the scroll area's viewport, not the editor itself, so both are filtered.
    edit_->viewport()->installEventFilter(this);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(199, 199, 205));
    edit_->setPalette(palette);
    setFont(Font::systemFontOfSize(12));
    applyStyle();
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    // The editor fills the view; resizeEvent keeps it so.
    edit_->setGeometry(rect());
}

QString TextView::text() const {
    return edit_->toPlainText();
}

void TextView::setText(const QString& text) {
    // textChanged sees the flag and neither asks the delegate nor calls textViewDidChange. Setting
    // accepted_ afterwards makes the next user edit measured from this text.
    settingText_ = true;
    edit_->setPlainText(text);
    settingText_ = false;
    accepted_ = text;
}

QString TextView::placeholder() const {
    return edit_->placeholderText();
}
void TextView::setPlaceholder(const QString& placeholder) {
    edit_->setPlaceholderText(placeholder);
}
QFont TextView::font() const {
    return edit_->font();
}
void TextView::setFont(const QFont& font) {
    edit_->setFont(font);
}

void TextView::setTextColor(const QColor& color) {
    textColor_ = color;
    applyStyle();
}

bool TextView::isEditable() const {
    return !edit_->isReadOnly();
}
void TextView::setEditable(bool editable) {
    edit_->setReadOnly(!editable);
}

void TextView::applyStyle() {
    // The colour is written as #AARRGGBB, so its alpha is kept.
    edit_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }")
                             .arg(textColor_.name(QColor::HexArgb)));
}

void TextView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    edit_->setGeometry(rect());
}

void TextView::textChanged() {
    const QString now = edit_->toPlainText();
    // A signal with no net change from accepted_ is dropped.
    if (settingText_ || now == accepted_) return;
    if (delegate_) {
        // Where the edit landed: the range of the text before that it replaced.
        int prefix = 0;
        const int shorter = int(std::min(now.size(), accepted_.size()));
        while (prefix < shorter && now.at(prefix) == accepted_.at(prefix))
            ++prefix;
        int suffix = 0;
        while (suffix < shorter - prefix &&
               now.at(now.size() - 1 - suffix) == accepted_.at(accepted_.size() - 1 - suffix))
            ++suffix;
        const int length = int(accepted_.size()) - prefix - suffix;
        const QString replacement = now.mid(prefix, now.size() - prefix - suffix);
        // The delegate may destroy the view during the call.
        QPointer<TextView> self(this);
        const bool allowed = delegate_->shouldChangeTextInRange(this, prefix, length, replacement);
        if (!self) return;
        // Its setText already updated accepted_; that text stands, unasked and unreported.
        if (edit_->toPlainText() != now) return; // the delegate set a text of its own
        if (!allowed) {
            const QString before = accepted_;
            // The text is restored through setText, so the restore is not asked about again. The
            // caret goes to the end of the replaced range, clamped: "cat"→"cart" refused puts it
            // at 2.
            setText(before);
            QTextCursor cursor = edit_->textCursor();
            cursor.setPosition(std::min(prefix + length, int(before.size())));
            edit_->setTextCursor(cursor);
            return;
        }
    }
    // The edit becomes the new baseline before the delegate hears of it.
    accepted_ = now;
    if (delegate_) delegate_->textViewDidChange(this);
}

bool TextView::isFirstResponder() const {
    return Keyboard::current() == static_cast<const Keyboard::Responder*>(this);
}

bool TextView::becomeFirstResponder() {
    // A read-only view cannot begin editing unless it is already the first responder.
    if (!isFirstResponder() && edit_->isReadOnly()) return false;
    return startEditing(
        edit_, [this] { return !delegate_ || delegate_->textViewShouldBeginEditing(this); },
        [this] {
            if (delegate_) delegate_->textViewDidBeginEditing(this);
        });
}

bool TextView::resignFirstResponder() {
    return stopEditing(
        edit_, [this] { return !delegate_ || delegate_->textViewShouldEndEditing(this); },
        [this] {
            if (delegate_) delegate_->textViewDidEndEditing(this);
        });
}

bool TextView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ && watched != edit_->viewport()) return View::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A refused click is swallowed, so the editor takes neither caret nor focus.
        if (watched == edit_->viewport() && !isFirstResponder() && !becomeFirstResponder()) return true;
        break;
    case QEvent::FocusIn: {
        // Only the editor's own focus counts; the viewport's is ignored.
        if (watched != edit_ || isFirstResponder()) break;
        // A window coming to the front hands focus to its first input by itself; on the
        // phone nothing edits until it is touched.
        // Nor does focus that Qt moves on by itself when the editing input's screen goes away:
        // only a hand-over from an input still on show (the Tab key) begins editing here.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason ||
            !Keyboard::acceptsFocusHandOver() || !becomeFirstResponder())
            edit_->clearFocus();
        break;
    }
    case QEvent::FocusOut: {
        if (watched != edit_) break;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing focus to another window or a popup keeps editing going.
        if (!isFirstResponder() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // Focus moving to another text input leaves that input to take over; anything else ends
        // editing here.
        if (!isVisible() || !Keyboard::isTextInput(QApplication::focusWidget())) resignFirstResponder();
        break;
    }
    default:
        break;
    }
    return View::eventFilter(watched, event);
}
