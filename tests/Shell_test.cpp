/*
 * Tests the app's tab shell, the bar each pushed screen draws, storyboard lookup and loading, and
 * the built executable's self-test and settings-file handling. Most cases build a fresh AppHarness
 * and drive it with taps, then read tab indexes, button images, frames and navigation stacks. The
 * sign-in record is kept outside the harness and survives across taps within a test, so a case
 * that needs the member tab first writes one with signIn. The subprocess cases change only the
 * child's environment, and the storyboard-threading case sets TORVASK_BUNDLE in this process and
 * unsets it after both lookups.
 */
#include "AppHarness.h"
#include "BaseNavBarViewController.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace {
// Index 0 is the home tab and index 1 the member tab, as every case here uses them.
Button* tabButton(AppHarness& h, int i) { return h.tabs()->buttons().at(i); }

// The non-empty Id is what counts as signed in, so this record is enough to pass the member tab's
// sign-in check.
void signIn() {
    SignInRecord::save({{"Id", "42"}, {"Mobile", "13912345678"}, {"NickName", ""}});
}
} // namespace

// In these expectations the image name ends in the button's index followed by 1 when selected and
// 0 when not, so home selected shows 01 and the member tab shows 10.
TEST(TabShell, StartsOnHomeWithHomeButtonSelected) {
    AppHarness h;
    ASSERT_NE(h.tabs(), nullptr);
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    EXPECT_EQ(tabButton(h, 0)->currentBackgroundImageName(), "tabBarItem01.png");
    EXPECT_EQ(tabButton(h, 1)->currentBackgroundImageName(), "tabBarItem10.png");
    // Each button is half of the 320-wide window, so the second starts at x 160 and both are 49
    // high.
    EXPECT_EQ(ViewGeometry::frame(tabButton(h, 1)), (Rect{160, 0, 160, 49}));
    EXPECT_EQ(h.app()->navOne.get(), h.tabs()->viewControllers().at(0).get());
    EXPECT_EQ(h.app()->navTwo, nullptr) << "the member's stack loads only when first shown";
}

// The app remembers the tapped index 1, but the tab controller stays on 0 and the login stack is
// presented over it, with neither button image swapped.
TEST(TabShell, SignedOutMemberTapPresentsLoginAndKeepsHome) {
    AppHarness h;
    h.tap(tabButton(h, 1));
    EXPECT_EQ(h.app()->selectedTabIndex, 1);
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);
    EXPECT_EQ(tabButton(h, 0)->currentBackgroundImageName(), "tabBarItem01.png");
    EXPECT_EQ(tabButton(h, 1)->currentBackgroundImageName(), "tabBarItem10.png");
}

// A second tap on the already-selected member tab must leave the index and images as they were.
TEST(TabShell, SignedInMemberTapSwitchesAndSecondTapDoesNothing) {
    AppHarness h;
    signIn();
    h.tap(tabButton(h, 1));
    EXPECT_EQ(h.tabs()->selectedIndex(), 1);
    EXPECT_EQ(h.tabs()->presentedViewController(), nullptr);
    EXPECT_EQ(tabButton(h, 0)->currentBackgroundImageName(), "tabBarItem00.png");
    EXPECT_EQ(tabButton(h, 1)->currentBackgroundImageName(), "tabBarItem11.png");
    EXPECT_NE(h.app()->navTwo, nullptr);
    h.tap(tabButton(h, 1));
    EXPECT_EQ(h.tabs()->selectedIndex(), 1);
    EXPECT_EQ(tabButton(h, 1)->currentBackgroundImageName(), "tabBarItem11.png");
    // Home never needs a sign-in.
    SignInRecord::remove();
    // The record was just removed, so this tap shows that going back to home is not gated by
    // sign-in.
    h.tap(tabButton(h, 0));
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    EXPECT_EQ(tabButton(h, 0)->currentBackgroundImageName(), "tabBarItem01.png");
}

// Selecting the tab that is already selected changes no image; only selecting the other tab swaps
// both buttons.
TEST(TabShell, SetSelectedTabarItemSwapsOnlyForAnotherTab) {
    AppHarness h;
    h.tabs()->setSelectedTabarItem(0);
    EXPECT_EQ(tabButton(h, 0)->currentBackgroundImageName(), "tabBarItem01.png");
    EXPECT_EQ(h.tabs()->selectedIndex(), 0);
    h.tabs()->setSelectedTabarItem(1);
    EXPECT_EQ(h.tabs()->selectedIndex(), 1);
    EXPECT_EQ(tabButton(h, 0)->currentBackgroundImageName(), "tabBarItem00.png");
    EXPECT_EQ(tabButton(h, 1)->currentBackgroundImageName(), "tabBarItem11.png");
}

// Any pushed page will do; this one asks no service for anything, so nothing covers its bar.
TEST(BaseScreen, DrawsItsBarAndPopsWithTheBackButton) {
    // Two screen heights give the same bar geometry; only the window height differs.
    for (double height : {568.0, 480.0}) {
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        auto page = Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("extraServiceVC");
        h.app()->navOne->pushViewController(page, true);
        // The push was animated, so settle lets it finish before the page's views are read.
        h.settle();
        View* v = page->view();
        auto* bar = v->findChild<ImageView*>("navBar");
        auto* title = v->findChild<Label*>("titleLabel");
        auto* back = v->findChild<Button*>("leftBtn");
        ASSERT_TRUE(bar && title && back);
        // The title and back button sit at y 20 with height 44, inside the 65-high drawn bar.
        EXPECT_EQ(bar->frame(), (Rect{0, 0, 320, 65}));
        EXPECT_EQ(bar->imageName(), "navBar.png");
        EXPECT_FALSE(bar->pixmap().isNull());
        EXPECT_EQ(title->frame(), (Rect{0, 20, 320, 44}));
        EXPECT_EQ(back->frame(), (Rect{0, 20, 88, 44}));
        EXPECT_EQ(back->imageNameForState(ControlStateNormal), "backBtn.png");
        EXPECT_FALSE(back->isHidden());
        // The system bar stays hidden; only the drawn bar is shown.
        EXPECT_TRUE(h.app()->navOne->isNavigationBarHidden());
        EXPECT_EQ(h.window()->height(), int(height));
        // Tapping back pops to the root, leaving one controller on the stack.
        h.tap(back);
        EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
        EXPECT_NE(h.visibleScreen(), page.get());
    }
}

// The home stack is covered above; the member's stack and the login stack draw the same bar
// and never show the system one, so a pushed screen's back button is the only way back.
TEST(BaseScreen, EveryStackShowsOnlyTheDrawnBar) {
    AppHarness h;
    signIn();
    // The member stack loads only when first shown, so it is signed in and tapped before navTwo is
    // used.
    h.tap(tabButton(h, 1));
    ASSERT_TRUE(h.app()->navTwo);
    for (const auto& nav : {h.app()->navTwo, h.app()->loginNv}) {
        SCOPED_TRACE(nav->sceneIdentifier().toStdString());
        // The login stack is not on screen until it is presented, so it is presented before
        // pushing; navTwo is already visible through its tab.
        if (nav == h.app()->loginNv) h.tabs()->presentViewController(nav, false);
        auto page = Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("extraServiceVC");
        nav->pushViewController(page, false);
        h.settle();
        EXPECT_TRUE(nav->isNavigationBarHidden());
        EXPECT_FALSE(nav->view()->findChild<View*>("systemNavigationBar")->isVisible());
        auto* back = page->view()->findChild<Button*>("leftBtn");
        ASSERT_TRUE(back);
        // Checks that the back button can be reached by a tap before it is tapped.
        EXPECT_TRUE(h.reachable(back));
        h.tap(back);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST(BaseScreen, StackRootsHideTheBackButton) {
    AppHarness h;
    auto* root = h.app()->navOne->rootViewController();
    EXPECT_TRUE(root->view()->findChild<Button*>("leftBtn")->isHidden());
    EXPECT_TRUE(h.app()->navOne->isNavigationBarHidden());
}

// An unknown segue must leave the stack at its root and an unknown scene must give null, and both
// names must appear in the log.
TEST(Storyboard, UnknownSceneAndSegueFailLoudly) {
    AppHarness h;
    ExpectPlatformError expected;
    // Clearing first means that only lines logged by this test are searched below.
    TestEnv::clearLog();
    auto* home = h.app()->navOne->rootViewController();
    home->performSegueWithIdentifier("noSuchSegue");
    EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
    EXPECT_EQ(Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("noSuchScene"), nullptr);
    const QString log = TestEnv::logLines().join("\n");
    EXPECT_TRUE(log.contains("noSuchSegue")) << log.toStdString();
    EXPECT_TRUE(log.contains("noSuchScene")) << log.toStdString();
}

// Start-up reads the main storyboard on a thread of its own while the launch may ask for it:
// both get the one storyboard, read once.
TEST(Storyboard, AskedFromTwoThreadsAtOnceIsReadOnce) {
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    QFile file(bundle.filePath("Twice.storyboard.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"initial": "a", "scenes": {"a": {"class": "BaseNavBarViewController"}}, "segues": []})");
    file.close();
    // Points the storyboard lookup at the temporary bundle; it is unset only after join so that
    // both lookups see it.
    qputenv("TORVASK_BUNDLE", bundle.path().toUtf8());
    std::shared_ptr<Storyboard> fromWorker;
    // The worker and the main thread ask at the same time; equal shared pointers show that they
    // got one object.
    std::thread worker([&] { fromWorker = Storyboard::storyboardWithName("Twice"); });
    const std::shared_ptr<Storyboard> fromMain = Storyboard::storyboardWithName("Twice");
    worker.join();
    qunsetenv("TORVASK_BUNDLE");
    ASSERT_NE(fromMain, nullptr);
    EXPECT_EQ(fromWorker, fromMain);
    EXPECT_EQ(fromMain->initialSceneIdentifier(), "a");
}

// The push client binds right after the first frame, so the self-test quits with that request
// out: refused at once (a loopback port nobody listens on), or still looking up its host (a
// name that never resolves). Either way it quits cleanly, the connection closed while the
// application is still whole.
TEST(Smoke, ExecutableDrawsItsFirstFrameAndQuits) {
    // One host refuses at once and the other never resolves, covering both states the push request
    // can be in when the self-test quits.
    for (const char* pushHost : {"127.0.0.1:9", "push.torvask.invalid"}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the executable draw its first frame without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TORVASK_HOME", TestEnv::homeDirectory() + "/smoke");
        // Nothing of the firm is reachable from a test: point its services at nowhere.
        env.insert("TORVASK_PUSH_HOST", pushHost);
        p.setProcessEnvironment(env);
        p.start(TORVASK_BINARY, {"--self-test"});
        // Waits up to 60 seconds for the child to exit before the case fails.
        ASSERT_TRUE(p.waitForFinished(60000)) << pushHost;
        const QByteArray errors = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << pushHost;
        EXPECT_EQ(p.exitCode(), 0) << pushHost << errors.toStdString();
        // A QObject connection warning on stderr would fail the case even when the exit code is 0.
        EXPECT_FALSE(errors.contains("qt.core.qobject.connect")) << pushHost << errors.toStdString();
    }
}

// A settings file the app cannot use is named with what is wrong; one it can is read whole.
TEST(SettingsFile, ProblemsNameTheFileAndWhatIsWrong) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* why;
        QByteArray text; // null: no file at all
        QString expected; // a part of the problem; empty when the file reads
    };
    // Each case names its file after its reason, so every case reads a file of its own in one
    // folder.
    const Case cases[] = {
        {"no file", QByteArray(), "cannot be read"},
        {"empty", "  \n", "is empty"},
        {"cut short, on its third line", "{\n  \"main_host\": \"a\",\n  \"x\": ", "not valid JSON at line 3, column"},
        {"a comma missing, after a wide character", "{\"名\": \"a\" \"b\": 1}", "not valid JSON at line 1, column 12"},
        {"an array", "[1, 2]", "holds a JSON array, not an object"},
        {"an object", "{\"main_host\": \"example.com\"}", ""},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.why) + ".json");
        // Null text writes nothing, leaving no file; the whitespace case is not null and is
        // written.
        if (!c.text.isNull()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        // The stale entry checks that a failed read leaves the object empty rather than keeping
        // old values.
        QJsonObject values{{"stale", 1}};
        // An empty result means the file was read; otherwise the text names the problem and the
        // path.
        const QString problem = Settings::readFile(path, &values);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(problem, "") << c.why;
            EXPECT_EQ(values.value("main_host").toString(), "example.com") << c.why;
        } else {
            EXPECT_TRUE(problem.contains(c.expected)) << c.why << ": " << problem.toStdString();
            EXPECT_TRUE(problem.contains(path)) << c.why << ": " << problem.toStdString();
            EXPECT_TRUE(values.isEmpty()) << c.why;
        }
    }
    EXPECT_EQ(Settings::fileProblem(), "") << "the app's own settings file reads";
}

TEST(SettingsFile, ABrokenFileStopsTheAppBeforeItsWindow) {
    QTemporaryDir bundle;
    ASSERT_TRUE(bundle.isValid());
    QFile f(bundle.filePath("settings.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"main_host\": \"example.com\",}");
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("TORVASK_HOME", TestEnv::homeDirectory() + "/broken-settings");
    env.insert("TORVASK_BUNDLE", bundle.path());
    p.setProcessEnvironment(env);
    p.start(TORVASK_BINARY, {"--self-test"});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // Exit code 1, and no first frame on stderr, show that the app stopped before its window.
    EXPECT_EQ(p.exitCode(), 1) << errors.toStdString();
    EXPECT_TRUE(errors.contains(bundle.filePath("settings.json") + " is not valid JSON at line 1, column"))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("first frame")) << errors.toStdString();
}
