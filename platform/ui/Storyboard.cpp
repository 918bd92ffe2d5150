/*
 * Reads storyboard JSON descriptions, caches them by name and builds view controllers from their
 * scenes. storyboardWithName reads the main file, merges any part files into one object and wraps
 * it in a Storyboard; the query methods read that object again on each call. Instantiation finds
 * each scene's class through ViewControllerRegistry, which knows three built-in controller classes
 * plus any registered factories, and recursively builds a container's root or tabs. performSegue
 * ties these together: it finds the segue for the source's scene, builds the destination, lets the
 * source prepare it, then presents or pushes it.
 */
#include "Storyboard.h"

#include "Bundle.h"
#include "Log.h"
#include "NavigationController.h"
#include "TabBarController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <mutex>
#include <optional>

namespace {
// This is a function-local static, so registrations from REGISTER_VIEW_CONTROLLER that run during
// static initialisation of other files find the map already constructed.
QHash<QString, ViewControllerRegistry::Factory>& factories() {
    static QHash<QString, ViewControllerRegistry::Factory> map;
    return map;
}
} // namespace

// A later add under the same name replaces the earlier factory. The constant true exists only so
// the macro can run the call in a namespace-scope initialiser.
bool ViewControllerRegistry::add(const QString& className, Factory factory) {
    factories().insert(className, std::move(factory));
    return true;
}

std::shared_ptr<ViewController> ViewControllerRegistry::make(const QString& className) {
    // The built-in names are checked before the map, so make never uses a registered factory under
    // one of these names.
    if (className == "NavigationController") return std::make_shared<NavigationController>();
    if (className == "TabBarController") return std::make_shared<TabBarController>();
    if (className == "ViewController") return std::make_shared<ViewController>();
    auto it = factories().constFind(className);
    if (it == factories().constEnd()) return nullptr;
    return (*it)();
}

bool ViewControllerRegistry::contains(const QString& className) {
    return factories().contains(className) || className == "NavigationController" ||
           className == "TabBarController" || className == "ViewController";
}

std::shared_ptr<Storyboard> Storyboard::storyboardWithName(const QString& name) {
    // Start-up reads the main storyboard ahead on a thread of its own; whoever asks meanwhile
    // waits for that read rather than reading it a second time.
    static std::mutex lock;
    static QHash<QString, std::shared_ptr<Storyboard>> loaded;
    std::lock_guard guard(lock);
    // Loads are cached by name for the life of the process. A failed load is not cached, so the
    // next call tries the disk again.
    if (auto it = loaded.constFind(name); it != loaded.constEnd()) return *it;
    QFile f(Bundle::pathForResource(name, "storyboard.json"));
    if (!f.open(QIODevice::ReadOnly)) {
        Log::platformError(QStringLiteral("storyboard \"%1\" not found").arg(name));
        return nullptr;
    }
    // The main file and every part file share this reader, so each reports its own file name on
    // failure. A document that parses but is not a JSON object is rejected too.
    auto readObject = [&name](QFile& file) -> std::optional<QJsonObject> {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (!doc.isObject()) {
            Log::platformError(QStringLiteral("storyboard \"%1\": %2 unreadable: %3")
                                   .arg(name, file.fileName(), error.errorString()));
            return std::nullopt;
        }
        return doc.object();
    };
    auto base = readObject(f);
    // A broken main file fails the whole load, while an unreadable or broken part file is only
    // skipped below.
    if (!base) return nullptr;
    QJsonObject data = *base;
    // A storyboard may be kept in parts: "<name>.storyboard/*.json" beside the main file adds
    // scenes (replacing those of the same identifier) and segues.
    const QDir parts(QFileInfo(f.fileName()).absolutePath() + "/" + name + ".storyboard");
    QJsonObject scenes = data.value("scenes").toObject();
    QJsonArray segues = data.value("segues").toArray();
    // Parts are merged in file-name order, so a later file wins a clash: its scene replaces an
    // earlier one with the same key, and its "initial" overrides any before it. Segues are only
    // appended, never replaced.
    for (const QFileInfo& info : parts.entryInfoList({"*.json"}, QDir::Files, QDir::Name)) {
        QFile part(info.absoluteFilePath());
        if (!part.open(QIODevice::ReadOnly)) continue;
        auto extra = readObject(part);
        if (!extra) continue;
        const QJsonObject extraScenes = extra->value("scenes").toObject();
        for (auto it = extraScenes.begin(); it != extraScenes.end(); ++it) scenes.insert(it.key(), it.value());
        for (const QJsonValue& s : extra->value("segues").toArray()) segues.append(s);
        if (extra->contains("initial")) data.insert("initial", extra->value("initial"));
    }
    data.insert("scenes", scenes);
    data.insert("segues", segues);
    // The object is built with new because the constructor is private and make_shared cannot reach
    // it.
    std::shared_ptr<Storyboard> sb(new Storyboard(name, data));
    loaded.insert(name, sb);
    return sb;
}

Storyboard::Storyboard(QString name, QJsonObject data) : name_(std::move(name)), data_(std::move(data)) {}

bool Storyboard::hasScene(const QString& identifier) const {
    return data_.value("scenes").toObject().contains(identifier);
}

QString Storyboard::initialSceneIdentifier() const { return data_.value("initial").toString(); }

QStringList Storyboard::sceneIdentifiers() const { return data_.value("scenes").toObject().keys(); }

QString Storyboard::sceneClassName(const QString& identifier) const {
    return data_.value("scenes").toObject().value(identifier).toObject().value("class").toString();
}

// The root comes first, then the tabs in listed order; a scene with neither gives an empty list.
QStringList Storyboard::containedScenes(const QString& identifier) const {
    const QJsonObject scene = data_.value("scenes").toObject().value(identifier).toObject();
    QStringList out;
    if (scene.contains("root")) out << scene.value("root").toString();
    for (const QJsonValue& t : scene.value("tabs").toArray()) out << t.toString();
    return out;
}

QList<StoryboardSegueInfo> Storyboard::segues() const {
    QList<StoryboardSegueInfo> out;
    for (const QJsonValue& s : data_.value("segues").toArray()) {
        const QJsonObject o = s.toObject();
        // A segue without a kind counts as "push", the same default performSegue uses.
        out.append({o.value("identifier").toString(), o.value("source").toString(),
                    o.value("destination").toString(), o.value("kind").toString("push"), o.value("title").toString()});
    }
    return out;
}

QList<StoryboardSegueInfo> Storyboard::seguesFromScene(const QString& identifier) const {
    QList<StoryboardSegueInfo> out;
    for (const StoryboardSegueInfo& s : segues())
        if (s.source == identifier) out.append(s);
    return out;
}

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    return instantiateViewControllerWithIdentifier(data_.value("initial").toString());
}

std::shared_ptr<ViewController> Storyboard::instantiateViewControllerWithIdentifier(const QString& identifier) {
    const QJsonObject scenes = data_.value("scenes").toObject();
    if (!scenes.contains(identifier)) {
        Log::platformError(QStringLiteral("storyboard \"%1\" has no scene \"%2\"").arg(name_, identifier));
        return nullptr;
    }
    const QJsonObject scene = scenes.value(identifier).toObject();
    const QString className = scene.value("class").toString();
    auto vc = ViewControllerRegistry::make(className);
    if (!vc) {
        Log::platformError(
            QStringLiteral("scene \"%1\" names class \"%2\", which is not registered").arg(identifier, className));
        return nullptr;
    }
    // Stamping the storyboard name and scene on the controller is what lets performSegue later
    // find the segues whose source is this scene.
    vc->setSceneIdentifier(name_, identifier);
    if (scene.contains("title")) vc->setTitle(scene.value("title").toString());
    if (scene.value("hidesBottomBarWhenPushed").toBool()) vc->setHidesBottomBarWhenPushed(true);
    const QJsonObject properties = scene.value("properties").toObject();
    // Each "properties" entry is set through Qt's property system by key. A key that names no
    // declared property becomes a dynamic property instead of failing.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        vc->setProperty(it.key().toUtf8().constData(), it.value().toVariant());
    if (scene.contains("root")) {
        auto nav = std::dynamic_pointer_cast<NavigationController>(vc);
        auto root = instantiateViewControllerWithIdentifier(scene.value("root").toString());
        if (!nav || !root) {
            Log::platformError(QStringLiteral("scene \"%1\": its root cannot be made").arg(identifier));
            // When the root cannot be made, the container is still returned, empty, along with the
            // logged error.
            return vc;
        }
        nav->setViewControllers({root});
    }
    if (scene.contains("tabs")) {
        auto tabs = std::dynamic_pointer_cast<TabBarController>(vc);
        std::vector<std::shared_ptr<ViewController>> children;
        for (const QJsonValue& t : scene.value("tabs").toArray())
            if (auto child = instantiateViewControllerWithIdentifier(t.toString())) children.push_back(child);
        // A "tabs" entry on a class that is not a TabBarController still builds the children,
        // which are then discarded.
        if (tabs) tabs->setViewControllers(children);
    }
    return vc;
}

bool Storyboard::performSegue(ViewController* source, const QString& identifier, const std::any& sender) {
    if (!source) return false;
    // The storyboard is found again by the name stamped on the source, which normally hits the
    // cache above.
    auto storyboard = source->storyboardName().isEmpty() ? nullptr : storyboardWithName(source->storyboardName());
    QJsonObject segue;
    if (storyboard) {
        for (const QJsonValue& s : storyboard->data_.value("segues").toArray()) {
            const QJsonObject o = s.toObject();
            // Matching both the identifier and the source scene lets different scenes reuse one
            // segue name. The first match in storyboard order wins.
            if (o.value("identifier").toString() == identifier && o.value("source").toString() == source->sceneIdentifier()) {
                segue = o;
                break;
            }
        }
    }
    if (segue.isEmpty()) {
        Log::platformError(QStringLiteral("no segue \"%1\" from scene \"%2\" (%3)")
                               .arg(identifier, source->sceneIdentifier(),
                                    QString::fromUtf8(source->metaObject()->className())));
        return false;
    }
    // The source is asked whether to proceed only after the segue is known to exist, so a missing
    // segue is logged even when the source would have declined.
    if (!source->shouldPerformSegueWithIdentifier(identifier, sender)) return false;
    StoryboardSegue run;
    run.identifier = identifier;
    run.source = source;
    run.destination = storyboard->instantiateViewControllerWithIdentifier(segue.value("destination").toString());
    if (!run.destination) return false;
    // This reference is held until return so the source stays owned through prepareForSegue and
    // the transition, whatever those do to its other owners.
    auto keepSource = source->sharedFromThis();
    source->prepareForSegue(run, sender);
    const QString kind = segue.value("kind").toString("push");
    if (kind == "modal") {
        source->presentViewController(run.destination, true);
    } else if (NavigationController* nav = source->navigationController()) {
        nav->pushViewController(run.destination, true);
    } else {
        // This failure comes after the destination was built and prepareForSegue already ran; the
        // destination is then simply dropped.
        Log::platformError(QStringLiteral("push segue \"%1\" from a screen outside a navigation stack").arg(identifier));
        return false;
    }
    return true;
}
