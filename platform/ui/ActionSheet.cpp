/*
 * Builds a sheet of choices as widgets over a window. Each shown sheet is kept alive by a
 * shared_ptr in a static list until it closes. showInView lays out a dimming overlay, a group
 * holding the title and the ordinary buttons, and a separate group for the cancel button. A button
 * press reaches clickButtonAtIndex through a weak pointer; that closes the sheet, dropping it from
 * the list, and then reports the index. make is the only way to create a sheet, which gives
 * shared_from_this the owning shared_ptr it needs.
 */
#include "ActionSheet.h"

#include "Button.h"
#include "Image.h"
#include "Label.h"
#include "Window.h"

#include <algorithm>

namespace {
// The caller may drop its own pointer once the sheet is shown, because this list keeps the sheet
// alive.
std::vector<std::shared_ptr<ActionSheet>>& shown() {
    static std::vector<std::shared_ptr<ActionSheet>> list;
    return list;
}
constexpr double buttonHeight = 44;
constexpr double margin = 8;
} // namespace

std::shared_ptr<ActionSheet> ActionSheet::make(const QString& title, ClickHandler onClick) {
    std::shared_ptr<ActionSheet> sheet(new ActionSheet());
    sheet->title_ = title;
    sheet->onClick_ = std::move(onClick);
    return sheet;
}

// widget_ is null if the overlay was already deleted, and deleting null does nothing.
ActionSheet::~ActionSheet() { delete widget_.data(); }

int ActionSheet::addButtonWithTitle(const QString& title) {
    buttons_ << title;
    return int(buttons_.size()) - 1;
}

bool ActionSheet::isVisible() const { return widget_ && widget_->isVisible(); }

QWidget* ActionSheet::buttonWidget(int index) const { return buttonWidgets_.value(index); }

void ActionSheet::showInView(QWidget* view) {
    // A second show while the sheet is visible is ignored, so there is never a second overlay or a
    // duplicate entry in the list.
    if (isVisible()) return;
    // Falls back to the shared window when no view is given or the view has no window.
    QWidget* window = view && view->window() ? view->window() : Window::shared();
    const double w = 304;
    auto* dim = new View(Rect::fromQRect(window->rect()), window);
    dim->setProperty("overlay", true);
    dim->setBackgroundColor(QColor(0, 0, 0, 100));

    QList<int> order;
    for (int i = 0; i < buttons_.size(); ++i)
        if (i != cancel_) order << i;
    const double titleHeight = title_.isEmpty() ? 0 : 40;
    const double groupHeight = titleHeight + buttonHeight * order.size();
    const bool hasCancel = cancel_ >= 0 && cancel_ < buttons_.size();
    // With a title, three buttons and one of them cancel: groupHeight is 40 + 2·44 = 128, and
    // total is 128 + 8 + 44 + 8 = 188, so the group starts 188 pixels above the window's bottom.
    const double total = groupHeight + (hasCancel ? margin + buttonHeight : 0) + margin;
    double y = window->height() - total;

    auto* group = new View(Rect{margin, y, w, groupHeight}, dim);
    group->setBackgroundColor(QColor(248, 248, 248));
    if (!title_.isEmpty()) {
        auto* titleLabel = new Label(Rect{10, 0, w - 20, titleHeight}, group);
        titleLabel->setFont(Font::systemFontOfSize(13));
        titleLabel->setTextColor(QColor(143, 142, 148));
        titleLabel->setTextAlignment(Qt::AlignCenter);
        titleLabel->setText(title_);
    }
    buttonWidgets_.clear();
    // There is one slot per button so that buttonWidget can look widgets up by index.
    for (int i = 0; i < buttons_.size(); ++i) buttonWidgets_ << QPointer<QWidget>();
    // A weak pointer, so the buttons never keep the sheet alive; a press after the sheet is gone
    // does nothing.
    std::weak_ptr<ActionSheet> weak = weak_from_this();
    auto makeButton = [&](int index, View* parent, double by, bool bold) {
        // A separator goes above every button except the one at the top of its group. With a
        // title, the first button's separator divides it from the title.
        if (by > 0) {
            auto* line = new View(Rect{0, by, w, 1}, parent);
            line->setBackgroundColor(QColor(220, 220, 220));
        }
        auto* b = new Button(Rect{0, by, w, buttonHeight}, parent);
        b->setObjectName(QStringLiteral("sheetButton%1").arg(index));
        b->setTitle(buttons_.at(index));
        b->setTitleColor(index == destructive_ ? QColor(255, 59, 48) : QColor(0, 122, 255));
        b->setTitleColor(QColor(170, 170, 170), ControlStateHighlighted);
        b->setTitleFont(bold ? Font::boldSystemFontOfSize(19) : Font::systemFontOfSize(19));
        b->addTarget(ControlEvent::TouchUpInside, [weak, index](Control*) {
            if (auto self = weak.lock()) self->clickButtonAtIndex(index);
        });
        buttonWidgets_[index] = b;
    };
    double by = titleHeight;
    for (int index : order) {
        makeButton(index, group, by, false);
        by += buttonHeight;
    }
    if (hasCancel) {
        auto* cancelGroup = new View(Rect{margin, y + groupHeight + margin, w, buttonHeight}, dim);
        cancelGroup->setBackgroundColor(QColor(248, 248, 248));
        makeButton(cancel_, cancelGroup, 0, true);
    }
    widget_ = dim;
    dim->show();
    dim->raise();
    shown().push_back(shared_from_this());
}

void ActionSheet::close() {
    if (widget_) {
        widget_->hide();
        widget_->deleteLater();
        widget_ = nullptr;
    }
    // `self` keeps this sheet alive during the erase. Otherwise, removing the last owner would
    // destroy the object in the middle of the call.
    auto self = shared_from_this();
    auto& list = shown();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

void ActionSheet::clickButtonAtIndex(int index) {
    // close may drop the last owner, and onClick_ is a member, so `self` keeps it alive through
    // the handler call.
    auto self = shared_from_this();
    close();
    if (onClick_) onClick_(index);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return shown(); }

void ActionSheet::dismissAll() {
    // A copy, because each close erases its entry from the list being walked.
    const auto list = shown();
    for (const auto& sheet : list) sheet->close();
}
