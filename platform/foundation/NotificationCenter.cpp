/*
 * Keeps observers in one vector of entries, each with a unique id, and calls the matching handlers
 * synchronously when a name is posted. The first observer added for an owner connects to that
 * owner's destroyed signal, which removes all of the owner's entries.
 */
#include "NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const QObject* owner, const QString& name, Handler handler) {
    const bool firstForOwner =
        std::none_of(entries_.begin(), entries_.end(), [owner](const Entry& e) { return e.owner == owner; });
    entries_.push_back({owner, name, std::move(handler), nextId_++});
    // An observer with a null owner gets no such connection and stays until removed with a null
    // owner.
    if (firstForOwner && owner) {
        QObject::connect(owner, &QObject::destroyed, [this, owner] { removeObserver(owner); });
    }
}

void NotificationCenter::removeObserver(const QObject* owner, const QString& name) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.owner == owner && (name.isEmpty() || e.name == name); }),
                   entries_.end());
}

void NotificationCenter::postNotificationName(const QString& name, const std::any& object) {
    // Observers may add or remove observers while being told; deliver to those present now
    // and still registered when their turn comes.
    std::vector<quint64> ids;
    for (const Entry& e : entries_)
        if (e.name == name) ids.push_back(e.id);
    for (quint64 id : ids) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) continue;
        // The handler is copied first, so it stays alive if it removes its own entry while it
        // runs.
        Handler h = it->handler;
        h(object);
    }
}

int NotificationCenter::observerCount(const QString& name) const {
    return int(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}
