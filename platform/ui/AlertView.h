#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A modal alert with a title, a message and buttons (the cancel button first, index 0,
// when there is one). The window keeps a shown alert until one of its buttons is pressed.
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    using ClickHandler = std::function<void(int buttonIndex)>;
    static std::shared_ptr<AlertView> make(const QString& title, const QString& message, const QString& cancelButtonTitle,
                                           const QStringList& otherButtonTitles, ClickHandler onClick = {});
    ~AlertView();

    void show();
    void clickButtonAtIndex(int index);
    QString title() const { return title_; }
    QString message() const { return message_; }
    QStringList buttonTitles() const { return buttons_; }
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }
    bool isVisible() const;

    // The alerts on show, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    static void dismissAll();

private:
    AlertView() = default;
    QString title_, message_;
    QStringList buttons_;
    bool hasCancel_ = false;
    ClickHandler onClick_;
    QPointer<QWidget> widget_;
};
