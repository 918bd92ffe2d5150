#pragma once
#include <QString>
#include <QWidget>

class PathTools {
public:
    // The first top-level object of the named interface file.
    static QWidget* initUCViewWithNibName(const QString& name);
    template <class T> static T* initUCViewWithNibName(const QString& name) {
        return qobject_cast<T*>(initUCViewWithNibName(name));
    }
};
