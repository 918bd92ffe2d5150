#pragma once
#include "Control.h"
#include "Keyboard.h"

#include <QFont>
#include <optional>

class QLineEdit;
class TextField;

// What a text field asks and tells; every method is optional.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual bool textFieldShouldEndEditing(TextField*) { return true; }
    virtual void textFieldDidEndEditing(TextField*) {}
    virtual bool textFieldShouldReturn(TextField*) { return true; }
    // Before the user's edit replaces `length` characters at `location` with `replacement`;
    // false keeps the text as it was.
    virtual bool shouldChangeCharactersInRange(TextField*, int /*location*/, int /*length*/,
                                               const QString& /*replacement*/) {
        return true;
    }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad
};

// A one-line text input: a QLineEdit filling the control. Editing begins when the field
// becomes the first responder (a click on it, or becomeFirstResponder) and the delegate
// agrees; the keyboard notifications follow (see Keyboard). Each edit by the user sends
// editing-changed; text set in code sends nothing and asks nothing.
class TextField : public Control, public Keyboard::Responder {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder)
    Q_PROPERTY(bool secureTextEntry READ isSecureTextEntry WRITE setSecureTextEntry)
public:
    explicit TextField(QWidget* parent = nullptr);
    explicit TextField(const Rect& frame, QWidget* parent = nullptr);
    ~TextField() override;

    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    // The grey placeholders are drawn in (a placeholder label over a text view takes it too).
    static QColor placeholderColor();
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    Qt::Alignment textAlignment() const;
    void setTextAlignment(Qt::Alignment alignment);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    // A hint for input methods only: what is typed is not restricted.
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode);
    void setEnabled(bool enabled) override;

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder() override;
    bool isFirstResponder() const;
    bool isEditing() const { return isFirstResponder(); }

    // The editor inside, for typing in tests.
    QLineEdit* lineEdit() const { return edit_; }
    QWidget* responderWidget() override { return this; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditGuard;
    void init();
    void applyStyle();
    void layoutEditor();

    QLineEdit* edit_ = nullptr;
    TextFieldDelegate* delegate_ = nullptr;
    QColor textColor_ = Qt::black;
    KeyboardType keyboardType_ = KeyboardType::Default;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    EditGuard* guard_ = nullptr;
    QString accepted_;
    std::optional<QString> pendingText_;
    bool settingText_ = false;
    bool quietEdit_ = false;
};
