/*
 * Builds the account screens' form views with one shared look. Each helper creates its view, names
 * it, adds it to `parent` before styling it, and returns it so the screen can keep the pointer.
 * Both kinds of button go through one private builder, which sets the normal and highlighted title
 * colours and wires the tap action. The action button then adds the accent background, and the
 * link button keeps none. The code row puts a phone field beside a teal label and lays a
 * transparent button with the same frame over it: the label shows the text and the button takes
 * the taps.
 */
#include "AccountForm.h"

#include "Image.h"
#include "Theme.h"

QColor AccountForm::pageColor() { return rgb(239, 239, 244); }

// The accent follows the theme colour, so the action buttons, links and code label all change with
// the theme.
QColor AccountForm::accentColor() { return themeColor(); }

QColor AccountForm::lightGray() { return rgb(170, 170, 170); }

TextField* AccountForm::field(View* parent, const char* name, const Rect& frame, const QString& placeholder,
                              bool secure) {
    auto* f = new TextField(frame);
    f->setObjectName(name);
    parent->addSubview(f);
    f->setBackgroundColor(Qt::white);
    f->setBorderStyle(TextBorderStyle::RoundedRect);
    f->setFont(Font::systemFontOfSize(15));
    f->setPlaceholder(placeholder);
    f->setSecureTextEntry(secure);
    return f;
}

namespace {

Button* titledButton(View* parent, const char* name, const Rect& frame, const QString& title, const QColor& color,
                     double fontSize, Control::Action action) {
    auto* b = new Button(frame);
    b->setObjectName(name);
    parent->addSubview(b);
    b->setTitle(title, ControlStateNormal);
    b->setTitleColor(color, ControlStateNormal);
    // Whatever the normal colour is, the highlighted title is always the light grey.
    b->setTitleColor(AccountForm::lightGray(), ControlStateHighlighted);
    b->setTitleFont(Font::systemFontOfSize(fontSize));
    b->addTarget(ControlEvent::TouchUpInside, std::move(action));
    return b;
}

} // namespace

Button* AccountForm::actionButton(View* parent, const char* name, const Rect& frame, const QString& title,
                                  Control::Action action) {
    Button* b = titledButton(parent, name, frame, title, Qt::white, 17, std::move(action));
    b->setBackgroundColor(accentColor());
    return b;
}

Button* AccountForm::linkButton(View* parent, const char* name, const Rect& frame, const QString& title,
                                Control::Action action) {
    return titledButton(parent, name, frame, title, accentColor(), 14, std::move(action));
}

AccountForm::CodeRow AccountForm::codeRow(View* parent, double y, const char* phoneName,
                                          const char* buttonName, Control::Action action) {
    // Value-initialised, so all three pointers are null until each is set below.
    CodeRow row{};
    // The field is 180 wide at x 20 and ends at 200, leaving a 10-point gap before the label at
    // 210. The label ends at 300, the same right edge as the 280-wide rows.
    row.phone = field(parent, phoneName, Rect{20, y, 180, 44}, QStringLiteral("请输入手机号"));
    row.phone->setKeyboardType(KeyboardType::PhonePad);

    row.label = new Label(Rect{210, y, 90, 44});
    // This object name is fixed, unlike the phone and button names, which come from the caller.
    row.label->setObjectName("activeCodeLabel");
    parent->addSubview(row.label);
    row.label->setBackgroundColor(accentColor());
    row.label->setTextColor(Qt::white);
    row.label->setTextAlignment(Qt::AlignCenter);
    row.label->setFont(Font::systemFontOfSize(14));

    // Added after the label with the same frame, so it lies on top and receives the taps while the
    // label stays visible beneath it.
    row.button = new Button(Rect{210, y, 90, 44});
    row.button->setObjectName(buttonName);
    parent->addSubview(row.button);
    row.button->setBackgroundColor(Qt::transparent);
    row.button->addTarget(ControlEvent::TouchUpInside, std::move(action));
    return row;
}
