/*
 * Maps interface names to factories that REGISTER_NIB adds during static initialisation;
 * instantiate calls the factory.
 */
#include "Nib.h"

#include "Log.h"

#include <QHash>

namespace {
QHash<QString, Nib::Factory>& nibs() {
    // Function-local so it exists before any static initialiser elsewhere registers into it.
    static QHash<QString, Nib::Factory> map;
    return map;
}
} // namespace

bool Nib::registerNib(const QString& name, Factory factory) {
    // A repeated name replaces the earlier factory.
    nibs().insert(name, std::move(factory));
    return true;
}

QWidget* Nib::instantiate(const QString& name) {
    auto it = nibs().constFind(name);
    if (it == nibs().constEnd()) {
        Log::platformError(QStringLiteral("interface file \"%1\" not found").arg(name));
        return nullptr;
    }
    return (*it)();
}

bool Nib::contains(const QString& name) { return nibs().contains(name); }
