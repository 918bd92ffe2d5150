/*
 * Shows a modal alert as plain views over the shared window and keeps each shown alert alive in a
 * static list. show lays out a dim overlay with a centred box and one button per title. A press
 * reaches clickButtonAtIndex through a weak reference, and that call removes the overlay and the
 * list entry before it calls the handler.
 */
#include "AlertView.h"

#include "Button.h"
#include "Image.h"
#include "Label.h"
#include "Window.h"

#include <QPointer>

namespace {
std::vector<std::shared_ptr<AlertView>>& shown() {
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}
} // namespace

std::shared_ptr<AlertView> AlertView::make(const QString& title, const QString& message, const QString& cancelButtonTitle,
                                           const QStringList& otherButtonTitles, ClickHandler onClick) {
    // The constructor is private, so alerts come from make as shared_ptrs, which show and
    // clickButtonAtIndex need for shared_from_this.
    std::shared_ptr<AlertView> a(new AlertView());
    a->title_ = title;
    a->message_ = message;
    a->hasCancel_ = !cancelButtonTitle.isEmpty();
    // An empty cancel title means there is no cancel button, and cancelButtonIndex then reports
    // -1.
    if (a->hasCancel_) a->buttons_ << cancelButtonTitle;
    a->buttons_ << otherButtonTitles;
    a->onClick_ = std::move(onClick);
    return a;
}

// Deleting the overlay also deletes the box and buttons it parents; the QPointer is null if the
// overlay is already gone.
AlertView::~AlertView() { delete widget_.data(); }

bool AlertView::isVisible() const { return widget_ && widget_->isVisible(); }

void AlertView::show() {
    if (isVisible()) return;
    Window* window = Window::shared();
    auto* dim = new View(Rect::fromQRect(window->rect()), window);
    dim->setProperty("overlay", true);
    dim->setBackgroundColor(QColor(0, 0, 0, 100));
    const double w = 270;
    const double messageHeight = message_.isEmpty() ? 0 : Label::heightForText(message_, Font::systemFontOfSize(13), w - 32) + 8;
    // The height adds the top margin, title, message, gap and button row: with no message it is 20
    // + 24 + 0 + 16 + 44 = 104.
    const double h = 20 + 24 + messageHeight + 16 + 44;
    auto* box = new View(Rect{(window->width() - w) / 2, (window->height() - h) / 2, w, h}, dim);
    box->setBackgroundColor(QColor(248, 248, 248));
    auto* titleLabel = new Label(Rect{16, 20, w - 32, 24}, box);
    titleLabel->setFont(Font::boldSystemFontOfSize(17));
    titleLabel->setTextAlignment(Qt::AlignCenter);
    titleLabel->setText(title_);
    auto* messageLabel = new Label(Rect{16, 44, w - 32, messageHeight}, box);
    messageLabel->setFont(Font::systemFontOfSize(13));
    messageLabel->setNumberOfLines(0);
    messageLabel->setTextAlignment(Qt::AlignCenter);
    messageLabel->setText(message_);
    // The buttons share the width evenly, so two buttons are 135 wide each.
    const double bw = buttons_.isEmpty() ? w : w / buttons_.size();
    for (int i = 0; i < buttons_.size(); ++i) {
        auto* b = new Button(Rect{bw * i, h - 44, bw, 44}, box);
        b->setTitle(buttons_.at(i));
        b->setTitleColor(QColor(0, 122, 255));
        b->setTitleFont(i == cancelButtonIndex() ? Font::boldSystemFontOfSize(17) : Font::systemFontOfSize(17));
        std::weak_ptr<AlertView> weak = weak_from_this();
        b->addTarget(ControlEvent::TouchUpInside, [weak, i](Control*) {
            if (auto self = weak.lock()) self->clickButtonAtIndex(i);
        });
    }
    auto* line = new View(Rect{0, h - 44, w, 1}, box);
    line->setBackgroundColor(QColor(220, 220, 220));
    widget_ = dim;
    dim->show();
    dim->raise();
    shown().push_back(shared_from_this());
}

void AlertView::clickButtonAtIndex(int index) {
    // The list may hold the last reference to the alert, and this keeps the alert alive until the
    // handler returns.
    auto self = shared_from_this();
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
    // The handler runs after the alert is removed, so it sees the alert gone and may show another
    // one.
    if (onClick_) onClick_(index);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

void AlertView::dismissAll() {
    for (auto& a : shown())
        if (a->widget_) {
            a->widget_->hide();
            a->widget_->deleteLater();
            a->widget_ = nullptr;
        }
    // No handler is called for alerts dismissed this way.
    shown().clear();
}
