#pragma once
#include "Keyboard.h"
#include "View.h"

#include <QFont>

class QPlainTextEdit;
class TextView;

// What a text view asks and tells; every method is optional.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual bool textViewShouldEndEditing(TextView*) { return true; }
    virtual void textViewDidEndEditing(TextView*) {}
    // Before the user's edit replaces `length` characters at `location` with `replacement`;
    // false puts the text back as it was.
    virtual bool shouldChangeTextInRange(TextView*, int /*location*/, int /*length*/,
                                         const QString& /*replacement*/) {
        return true;
    }
    virtual void textViewDidChange(TextView*) {}
};

// A multi-line text input over a QPlainTextEdit, first responder and keyboard as a text
// field's. Text set in code asks and tells nothing.
class TextView : public View, public Keyboard::Responder {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString placeholder READ placeholder WRITE setPlaceholder)
public:
    explicit TextView(QWidget* parent = nullptr);
    explicit TextView(const Rect& frame, QWidget* parent = nullptr);
    ~TextView() override;

    QString text() const;
    void setText(const QString& text);
    QString placeholder() const;
    void setPlaceholder(const QString& placeholder);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    bool isEditable() const;
    void setEditable(bool editable);

    TextViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TextViewDelegate* delegate) { delegate_ = delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder() override;
    bool isFirstResponder() const;

    // The editor inside, for typing in tests.
    QPlainTextEdit* editor() const { return edit_; }
    QWidget* responderWidget() override { return this; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void init();
    void applyStyle();
    void textChanged();

    QPlainTextEdit* edit_ = nullptr;
    TextViewDelegate* delegate_ = nullptr;
    QColor textColor_ = Qt::black;
    QString accepted_;
    bool settingText_ = false;
};
