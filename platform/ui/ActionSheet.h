#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

// A sheet of choices sliding up from the bottom: an optional title, buttons in the order
// they were added (one may be marked destructive and drawn red, one is the cancel button,
// set apart at the bottom). Pressing a button closes the sheet and reports its index.
class ActionSheet : public std::enable_shared_from_this<ActionSheet> {
public:
    using ClickHandler = std::function<void(int buttonIndex)>;
    static std::shared_ptr<ActionSheet> make(const QString& title, ClickHandler onClick = {});
    ~ActionSheet();

    int addButtonWithTitle(const QString& title);
    int numberOfButtons() const { return int(buttons_.size()); }
    QString buttonTitleAtIndex(int index) const { return buttons_.value(index); }
    QStringList buttonTitles() const { return buttons_; }
    int destructiveButtonIndex() const { return destructive_; }
    void setDestructiveButtonIndex(int index) { destructive_ = index; }
    int cancelButtonIndex() const { return cancel_; }
    void setCancelButtonIndex(int index) { cancel_ = index; }
    QString title() const { return title_; }

    // Shows the sheet over the window that holds `view`.
    void showInView(QWidget* view);
    bool isVisible() const;
    void clickButtonAtIndex(int index);
    // The button widget of an index while shown (tests tap it).
    QWidget* buttonWidget(int index) const;

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    static void dismissAll();

private:
    ActionSheet() = default;
    void close();
    QString title_;
    QStringList buttons_;
    int destructive_ = -1;
    int cancel_ = -1;
    ClickHandler onClick_;
    QPointer<QWidget> widget_;
    QList<QPointer<QWidget>> buttonWidgets_;
};
