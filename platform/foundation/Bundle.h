#pragma once
#include <QString>

// The app's resources ("main bundle"): files looked up by name and type among the
// resources kept in the repo and those the build makes.
class Bundle {
public:
    // Path of resource `name` of type `type` ("Address", "db"), or an empty text.
    static QString pathForResource(const QString& name, const QString& type);
    // Path of a resource file by its full name ("navBar.png"), or an empty text.
    static QString pathForFile(const QString& fileName);
    // The folders searched, most specific first.
    static QStringList searchRoots();
};
