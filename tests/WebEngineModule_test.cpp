#include "AboutTorvaskViewController.h"
#include "Button.h"
#include "HomeSupport.h"
#include "Storyboard.h"
#include "TestEnv.h"
#include "ToolViewController.h"
#include "WebView.h"

#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The engine starts its own processes on the first page: give it time on a busy machine.
constexpr int kPageTimeoutMs = 60000;

// Whether the browser engine's library is mapped into this process.
bool engineMapped() { return TestEnv::libraryMapped("libQt6WebEngineCore"); }

// The engine's pages alive in this process, whatever holds them.
int enginePages() {
    int n = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("QWebEngineView")) ++n;
    return n;
}

// The engine's renderer processes: its helpers are children of this process (zygotes) that
// fork a renderer for each page, so the renderers are this process's grandchildren.
int rendererProcesses() {
    auto parentOf = [](const QString& pid) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) return QString();
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: the name may hold blanks, so read after its last ')'.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 1 ? QString::fromLatin1(fields.at(1)) : QString();
    };
    const QString self = QString::number(getpid());
    int n = 0;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString parent = parentOf(pid);
        if (!parent.isEmpty() && parent != self && parentOf(parent) == self) ++n;
    }
    return n;
}

} // namespace

TEST(WebEngineModule, TheAppDoesNotLinkTheEngine) {
    const QByteArray dynamic = TestEnv::appDynamicSection();
    ASSERT_TRUE(dynamic.contains("libQt6Widgets")) << "the dynamic section was read";
    EXPECT_FALSE(dynamic.contains("WebEngine"));
}

// One process: the engine is loaded with the first web page and stays, so this test alone
// sees a process before and after it.
TEST(WebEngineModule, LoadsWithTheFirstWebPageOnly) {
    AppHarness h;
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    auto* tools = h.visible<ToolViewController>();
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(WebView::engineLoaded());
    EXPECT_FALSE(engineMapped()) << "start-up and the other screens run without the engine";

    const WId window = h.window()->winId();
    TestEnv::clearLog();
    h.tap(tools->linkButtons.at(2)); // forbidden goods, a web page
    auto* page = dynamic_cast<ResourcePageViewController*>(h.app()->navOne->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(WebView::engineLoaded());
    EXPECT_TRUE(engineMapped());
    ASSERT_TRUE(h.waitFor([&] { return page->webView->finishedLoads() > 0; }, kPageTimeoutMs));
    EXPECT_TRUE(page->webView->lastLoadSucceeded());
    EXPECT_FALSE(page->webView->showsUnavailable());
    EXPECT_EQ(h.window()->winId(), window) << "the page opens inside the app's own window, never a new one";

    // As root the engine refuses its sandbox and would end the app; the app starts it without.
    const QStringList said = TestEnv::logLines().filter("without its sandbox");
    EXPECT_EQ(said.size(), geteuid() == 0 ? 1 : 0) << TestEnv::logLines().join('\n').toStdString();
    // The engine's two warnings about GL, which the app leaves out on purpose, are not shown;
    // its other messages still are.
    for (const char* misleading : {"AA_ShareOpenGLContexts", "No suitable graphics backend"})
        EXPECT_TRUE(TestEnv::logLines().filter(misleading).isEmpty())
            << misleading << "\n" << TestEnv::logLines().join('\n').toStdString();
    qWarning("a warning after the engine loaded");
    EXPECT_EQ(TestEnv::logLines().filter("a warning after the engine loaded").size(), 1);
}

// A page off screen for a while (here the window is put away) lets its engine page and
// renderer go; shown again, it loads what it showed. A page left for good goes with its screen.
TEST(WebEngineModule, APageOffScreenLetsItsRendererGoAndComesBackWhenShown) {
    AppHarness h;
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    h.tap(h.visible<ToolViewController>()->linkButtons.at(3)); // the service introduction
    auto* page = h.visible<ResourcePageViewController>();
    ASSERT_NE(page, nullptr);
    WebView* web = page->webView;
    ASSERT_TRUE(h.waitFor([&] { return web->finishedLoads() > 0; }, kPageTimeoutMs));
    ASSERT_TRUE(h.waitFor([&] { return rendererProcesses() > 0; }, kPageTimeoutMs));
    EXPECT_EQ(enginePages(), 1);

    h.window()->hide();
    h.advance(WebView::kReleaseSeconds - 1);
    EXPECT_TRUE(web->hasPage()) << "a page just left is kept a while";
    h.advance(1);
    EXPECT_FALSE(web->hasPage());
    EXPECT_EQ(enginePages(), 0);
    EXPECT_TRUE(h.waitFor([] { return rendererProcesses() == 0; }, kPageTimeoutMs)) << "the renderer ends";

    h.window()->show();
    h.settle();
    ASSERT_EQ(h.visible<ResourcePageViewController>(), page);
    EXPECT_TRUE(web->hasPage());
    ASSERT_TRUE(h.waitFor([&] { return web->finishedLoads() > 1; }, kPageTimeoutMs));
    EXPECT_EQ(web->title(), "服务介绍");
    h.advance(WebView::kReleaseSeconds * 2);
    EXPECT_TRUE(web->hasPage()) << "a page on screen is never let go";

    h.tap(page->view()->findChild<Button*>("leftBtn"));
    h.advance(WebView::kReleaseSeconds);
    EXPECT_EQ(enginePages(), 0);
    EXPECT_TRUE(h.waitFor([] { return rendererProcesses() == 0; }, kPageTimeoutMs));
}
