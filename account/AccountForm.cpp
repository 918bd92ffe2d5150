#include "AccountForm.h"

#include "Image.h"

QColor AccountForm::pageColor() { return rgb(239, 239, 244); }

QColor AccountForm::accentColor() { return rgb(11, 110, 138); }

QColor AccountForm::lightGray() { return rgb(170, 170, 170); }

TextField* AccountForm::field(View* parent, const Rect& frame, const QString& placeholder, bool secure) {
    auto* f = new TextField(frame);
    parent->addSubview(f);
    f->setBackgroundColor(Qt::white);
    f->setBorderStyle(TextBorderStyle::RoundedRect);
    f->setFont(Font::systemFontOfSize(15));
    f->setPlaceholder(placeholder);
    f->setSecureTextEntry(secure);
    return f;
}

Button* AccountForm::actionButton(View* parent, const Rect& frame, const QString& title) {
    auto* b = new Button(frame);
    parent->addSubview(b);
    b->setBackgroundColor(accentColor());
    b->setTitle(title, ControlStateNormal);
    b->setTitleColor(Qt::white, ControlStateNormal);
    b->setTitleColor(lightGray(), ControlStateHighlighted);
    b->setTitleFont(Font::systemFontOfSize(17));
    return b;
}

Button* AccountForm::linkButton(View* parent, const Rect& frame, const QString& title) {
    auto* b = new Button(frame);
    parent->addSubview(b);
    b->setTitle(title, ControlStateNormal);
    b->setTitleColor(accentColor(), ControlStateNormal);
    b->setTitleColor(lightGray(), ControlStateHighlighted);
    b->setTitleFont(Font::systemFontOfSize(14));
    return b;
}

Label* AccountForm::codeLabel(View* parent, const Rect& frame) {
    auto* l = new Label(frame);
    parent->addSubview(l);
    l->setBackgroundColor(accentColor());
    l->setTextColor(Qt::white);
    l->setTextAlignment(Qt::AlignCenter);
    l->setFont(Font::systemFontOfSize(14));
    return l;
}

Button* AccountForm::codeButton(View* parent, const Rect& frame) {
    auto* b = new Button(frame);
    parent->addSubview(b);
    b->setBackgroundColor(Qt::transparent);
    return b;
}
