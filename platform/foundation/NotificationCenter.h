#pragma once
#include <QObject>
#include <QString>
#include <any>
#include <functional>
#include <vector>

// Named notifications with an optional object. An observer belongs to an owner and is
// removed when the owner is destroyed, so nothing reaches a screen that is gone.
class NotificationCenter {
public:
    using Handler = std::function<void(const std::any& object)>;
    static NotificationCenter& defaultCenter();

    void addObserver(const QObject* owner, const QString& name, Handler handler);
    // Removes the owner's observers of `name`, or all of them when `name` is empty.
    void removeObserver(const QObject* owner, const QString& name = QString());
    void postNotificationName(const QString& name, const std::any& object = {});
    int observerCount(const QString& name) const;

private:
    struct Entry {
        const QObject* owner;
        QString name;
        Handler handler;
        quint64 id;
    };
    std::vector<Entry> entries_;
    quint64 nextId_ = 0;
};
