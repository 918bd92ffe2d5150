#pragma once
#include <QString>
#include <QWidget>
#include <functional>

// Interface files (Qt Designer .ui files compiled into the app) by name: the registry maps
// a name to the class that builds its first top-level object.
class Nib {
public:
    using Factory = std::function<QWidget*()>;
    static bool registerNib(const QString& name, Factory factory);
    // The first top-level object of the named file, or a loud error and nullptr.
    static QWidget* instantiate(const QString& name);
    static bool contains(const QString& name);
};

#define REGISTER_NIB(Class) \
    namespace {             \
    const bool nibRegistered_##Class = Nib::registerNib(#Class, []() -> QWidget* { return new Class(); }); \
    }
