/*
 * Checks the structure of the Main storyboard. Every scene must be reached by a breadth-first walk
 * over contained scenes and segues, starting from the initial scene, loginNV and noticeVC. Every
 * scene's class must also be registered, and every contained scene and segue end must name an
 * existing scene. Segue kinds must be push or modal, and no source may have two segues with one
 * identifier.
 */
#include "Storyboard.h"

#include <QQueue>
#include <QSet>
#include <gtest/gtest.h>

// Every scene of the storyboard must be one a user can get to: from the tab shell (the
// initial scene), the login stack or the notices scene (which the app opens by name),
// through stack roots, tabs and segues.
namespace {

// Breadth-first walk in which a scene is marked when it is dequeued. A scene queued several times
// by different paths is expanded only once, and cycles of segues end. The segue list is fetched
// once and scanned in full for each scene.
QSet<QString> reachableScenes(const Storyboard& storyboard, const QStringList& starts) {
    QSet<QString> seen;
    QQueue<QString> queue;
    for (const QString& s : starts) queue.enqueue(s);
    const QList<StoryboardSegueInfo> segues = storyboard.segues();
    while (!queue.isEmpty()) {
        const QString scene = queue.dequeue();
        if (seen.contains(scene)) continue;
        seen.insert(scene);
        for (const QString& child : storyboard.containedScenes(scene)) queue.enqueue(child);
        for (const StoryboardSegueInfo& segue : segues)
            if (segue.source == scene) queue.enqueue(segue.destination);
    }
    return seen;
}

} // namespace

TEST(StoryboardReachability, EverySceneIsReachedFromTheShellTheLoginStackOrTheNotices) {
    auto storyboard = Storyboard::storyboardWithName("Main");
    ASSERT_NE(storyboard, nullptr);
    const QStringList scenes = storyboard->sceneIdentifiers();
    // Both extra starting points must exist, or the walk would begin from a name that matches
    // nothing and the reach check would mislead.
    ASSERT_TRUE(scenes.contains("loginNV"));
    ASSERT_TRUE(scenes.contains("noticeVC"));

    const QSet<QString> reached =
        reachableScenes(*storyboard, {storyboard->initialSceneIdentifier(), "loginNV", "noticeVC"});
    QStringList unreachable;
    for (const QString& scene : scenes)
        if (!reached.contains(scene)) unreachable << scene;
    EXPECT_TRUE(unreachable.isEmpty()) << "no way to: " << unreachable.join(", ").toStdString();
}

TEST(StoryboardReachability, EverySegueAndSceneIsWhole) {
    auto storyboard = Storyboard::storyboardWithName("Main");
    ASSERT_NE(storyboard, nullptr);
    const QStringList scenes = storyboard->sceneIdentifiers();
    for (const QString& scene : scenes) {
        SCOPED_TRACE(scene.toStdString());
        EXPECT_TRUE(ViewControllerRegistry::contains(storyboard->sceneClassName(scene)))
            << "class " << storyboard->sceneClassName(scene).toStdString();
        for (const QString& child : storyboard->containedScenes(scene)) EXPECT_TRUE(scenes.contains(child));
    }
    QSet<QString> seen;
    for (const StoryboardSegueInfo& segue : storyboard->segues()) {
        SCOPED_TRACE(segue.identifier.toStdString());
        EXPECT_TRUE(scenes.contains(segue.source)) << segue.source.toStdString();
        EXPECT_TRUE(scenes.contains(segue.destination)) << segue.destination.toStdString();
        EXPECT_TRUE(segue.kind == "push" || segue.kind == "modal");
        // Keyed by source and identifier, so one identifier may still be used on different
        // sources.
        const QString key = segue.source + "/" + segue.identifier;
        EXPECT_FALSE(seen.contains(key)) << "one segue per identifier and source";
        seen.insert(key);
    }
}
