#include "TextField.h"

#include "Image.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QValidator>

namespace {
const QColor placeholderGrey(199, 199, 205);

// Where an edit changed a text: the range of `before` that it replaced, and with what.
struct Change {
    int location, length;
    QString replacement;
};
Change changeBetween(const QString& before, const QString& after) {
    int prefix = 0;
    const int shorter = int(std::min(before.size(), after.size()));
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    while (suffix < shorter - prefix &&
           before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {prefix, int(before.size()) - prefix - suffix, after.mid(prefix, after.size() - prefix - suffix)};
}
} // namespace

// Asks the delegate before an edit of the user's lands; QLineEdit drops an edit that its
// validator calls invalid, whatever the way of editing (typing, pasting, cutting).
class TextField::EditGuard : public QValidator {
public:
    explicit EditGuard(TextField* field) : QValidator(field), field_(field) {}

    State validate(QString& input, int& position) const override {
        if (field_->settingText_ || input == field_->accepted_ || asking_) return Acceptable;
        TextFieldDelegate* delegate = field_->delegate_;
        if (!delegate) return Acceptable;
        const Change change = changeBetween(field_->accepted_, input);
        asking_ = true;
        field_->pendingText_.reset();
        const bool allowed = delegate->shouldChangeCharactersInRange(field_, change.location, change.length,
                                                                     change.replacement);
        asking_ = false;
        // A delegate that sets the text itself while asked has the last word on it.
        if (field_->pendingText_) {
            input = *field_->pendingText_;
            position = int(input.size());
            field_->pendingText_.reset();
            field_->accepted_ = input;
            field_->quietEdit_ = true;
            return Acceptable;
        }
        return allowed ? Acceptable : Invalid;
    }

    bool isAsking() const { return asking_; }

private:
    TextField* field_;
    mutable bool asking_ = false;
};

TextField::TextField(QWidget* parent) : Control(parent) {
    init();
}

TextField::TextField(const Rect& frame, QWidget* parent) : Control(parent) {
    init();
    setFrame(frame);
}

TextField::~TextField() {
    edit_->removeEventFilter(this);
    edit_->disconnect(this);
    Keyboard::responderDestroyed(this);
}

void TextField::init() {
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    guard_ = new EditGuard(this);
    edit_->setValidator(guard_);
    edit_->installEventFilter(this);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::PlaceholderText, placeholderGrey);
    edit_->setPalette(palette);
    setFont(Font::systemFontOfSize(17));
    applyStyle();
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        if (quietEdit_) {
            quietEdit_ = false;
            return;
        }
        sendActionsForControlEvents(ControlEvent::EditingChanged);
    });
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (delegate_) delegate_->textFieldShouldReturn(this);
    });
    layoutEditor();
}

QString TextField::text() const {
    return edit_->text();
}

void TextField::setText(const QString& text) {
    if (guard_->isAsking()) {
        pendingText_ = text;
        return;
    }
    settingText_ = true;
    edit_->setText(text);
    settingText_ = false;
    accepted_ = edit_->text();
}

QString TextField::placeholder() const {
    return edit_->placeholderText();
}
void TextField::setPlaceholder(const QString& placeholder) {
    edit_->setPlaceholderText(placeholder);
}

QColor TextField::placeholderColor() {
    return placeholderGrey;
}

QFont TextField::font() const {
    return edit_->font();
}
void TextField::setFont(const QFont& font) {
    edit_->setFont(font);
}

void TextField::setTextColor(const QColor& color) {
    textColor_ = color;
    applyStyle();
}

Qt::Alignment TextField::textAlignment() const {
    return edit_->alignment();
}
void TextField::setTextAlignment(Qt::Alignment alignment) {
    edit_->setAlignment(alignment);
}

bool TextField::isSecureTextEntry() const {
    return edit_->echoMode() == QLineEdit::Password;
}
void TextField::setSecureTextEntry(bool secure) {
    edit_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setKeyboardType(KeyboardType type) {
    keyboardType_ = type;
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::NumberPad:
        hints = Qt::ImhDigitsOnly;
        break;
    case KeyboardType::DecimalPad:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case KeyboardType::PhonePad:
    case KeyboardType::NamePhonePad:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case KeyboardType::EmailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case KeyboardType::URL:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    default:
        break;
    }
    edit_->setInputMethodHints(hints);
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    layoutEditor();
    update();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    edit_->setClearButtonEnabled(mode == TextFieldViewMode::WhileEditing ||
                                 mode == TextFieldViewMode::Always);
}

void TextField::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    edit_->setEnabled(enabled);
    applyStyle();
}

void TextField::applyStyle() {
    QColor color = textColor_;
    if (!isEnabled()) color.setAlphaF(0.5f);
    // The colours go in the palette, not the style sheet: a style sheet colour would also
    // set the placeholder's, to a half-tone of the text, over the placeholder grey.
    edit_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0; }"));
    QPalette palette = edit_->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::PlaceholderText, placeholderGrey);
    }
    edit_->setPalette(palette);
}

void TextField::layoutEditor() {
    const int inset = borderStyle_ == TextBorderStyle::None ? 0 : 7;
    edit_->setGeometry(inset, 0, std::max(0, width() - 2 * inset), height());
}

void TextField::resizeEvent(QResizeEvent* event) {
    Control::resizeEvent(event);
    layoutEditor();
}

void TextField::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (borderStyle_ == TextBorderStyle::None) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (borderStyle_) {
    case TextBorderStyle::RoundedRect:
        p.setPen(QPen(QColor(204, 204, 204), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 5, 5);
        break;
    case TextBorderStyle::Bezel:
        p.setPen(QPen(QColor(150, 150, 150), 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
        break;
    default:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        break;
    }
}

bool TextField::isFirstResponder() const {
    return Keyboard::current() == static_cast<const Keyboard::Responder*>(this);
}

bool TextField::becomeFirstResponder() {
    if (!isFirstResponder() && !isEnabled()) return false;
    return startEditing(
        edit_, [this] { return !delegate_ || delegate_->textFieldShouldBeginEditing(this); },
        [this] {
            if (delegate_) delegate_->textFieldDidBeginEditing(this);
        });
}

bool TextField::resignFirstResponder() {
    return stopEditing(
        edit_, [this] { return !delegate_ || delegate_->textFieldShouldEndEditing(this); },
        [this] {
            if (delegate_) delegate_->textFieldDidEndEditing(this);
        });
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_) return Control::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A field that may not begin editing does not take the click either.
        if (!isFirstResponder() && !becomeFirstResponder()) return true;
        break;
    case QEvent::FocusIn: {
        if (isFirstResponder()) break;
        // A window coming to the front hands focus to its first input by itself; on the
        // phone nothing edits until it is touched.
        // Nor does focus that Qt moves on by itself when the editing input's screen goes away:
        // only a hand-over from an input still on show (the Tab key) begins editing here.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason ||
            !Keyboard::acceptsFocusHandOver() || !becomeFirstResponder()) {
            edit_->clearFocus();
            // The editor never hears of the focus it did not keep: it would start its caret
            // blinking in a field that is not being edited.
            return true;
        }
        break;
    }
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (!isFirstResponder() || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            break;
        // Focus that moves to another text input hands the keyboard over there; focus that
        // is taken away (a view ending editing) ends editing here.
        if (!isVisible() || !Keyboard::isTextInput(QApplication::focusWidget())) resignFirstResponder();
        break;
    }
    default:
        break;
    }
    return Control::eventFilter(watched, event);
}
