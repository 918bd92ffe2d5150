#pragma once
#include "ViewController.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>
#include <any>
#include <functional>
#include <memory>

// A segue on its way: prepareForSegue sees the destination before it is shown.
struct StoryboardSegue {
    QString identifier;
    ViewController* source = nullptr;
    std::shared_ptr<ViewController> destination;
};

// A segue as the storyboard lists it. `title` is the text of what sets it off, where the
// scene shows its segues as a list of links (empty for segues that code performs).
struct StoryboardSegueInfo {
    QString identifier;
    QString source;
    QString destination;
    QString kind; // "push" or "modal"
    QString title;
};

// Screens by class name, so that storyboards (data) can make them.
class ViewControllerRegistry {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;
    static bool add(const QString& className, Factory factory);
    static std::shared_ptr<ViewController> make(const QString& className);
    static bool contains(const QString& className);
};

#define REGISTER_VIEW_CONTROLLER(Class)                                                                              \
    namespace {                                                                                                      \
    const bool registered_##Class = ViewControllerRegistry::add(#Class, [] { return std::make_shared<Class>(); }); \
    }

// A storyboard is data: "<name>.storyboard.json" among the resources lists its scenes (by
// identifier: the class, and for containers the root or the tabs; optional "title",
// "hidesBottomBarWhenPushed" and "properties"), its initial scene and its segues (identifier, source scene, destination
// scene, "push" or "modal"). Parts of it may live in "<name>.storyboard/*.json", merged in
// file-name order. An unknown scene or segue is a loud platform error.
class Storyboard {
public:
    static std::shared_ptr<Storyboard> storyboardWithName(const QString& name);

    std::shared_ptr<ViewController> instantiateInitialViewController();
    std::shared_ptr<ViewController> instantiateViewControllerWithIdentifier(const QString& identifier);
    bool hasScene(const QString& identifier) const;
    QString name() const { return name_; }

    // What the storyboard holds, for screens that show their scene's links and for tools
    // that walk the scenes.
    QString initialSceneIdentifier() const;
    QStringList sceneIdentifiers() const;
    QString sceneClassName(const QString& identifier) const;
    // The scenes a container scene holds: a stack's root, a tab shell's tabs.
    QStringList containedScenes(const QString& identifier) const;
    // Every segue in storyboard order (the main file's first, then each part's).
    QList<StoryboardSegueInfo> segues() const;
    QList<StoryboardSegueInfo> seguesFromScene(const QString& identifier) const;

    // Runs the segue `identifier` from `source`: makes the destination, lets the source
    // prepare it, then pushes it on the source's stack or presents it.
    static bool performSegue(ViewController* source, const QString& identifier, const std::any& sender);

private:
    Storyboard(QString name, QJsonObject data);
    QString name_;
    QJsonObject data_;
};
