// An installation where the browser engine cannot start (its helper process is missing): a
// web page says so in a line of text and the app goes on. (A process of its own: the engine
// is tried once for the life of the process.)
#include "Button.h"
#include "HomeSupport.h"
#include "Label.h"
#include "ResourcePageViewController.h"
#include "TestEnv.h"
#include "ToolViewController.h"
#include "WebView.h"

#include <gtest/gtest.h>

TEST(WebEngineUnavailable, APageSaysItCannotBeShownAndTheAppGoesOn) {
    qputenv("QTWEBENGINE_PROCESS_PATH", (TestEnv::homeDirectory() + "/nowhere/QtWebEngineProcess").toUtf8());
    AppHarness h;
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    auto* tools = h.visible<ToolViewController>();
    ASSERT_NE(tools, nullptr);
    {
        ExpectPlatformError expected;
        TestEnv::clearLog();
        h.tap(tools->linkButtons.at(3));
        const QStringList said = TestEnv::logLines().filter("the web engine cannot start");
        ASSERT_EQ(said.size(), 1) << TestEnv::logLines().join('\n').toStdString();
        EXPECT_TRUE(said.first().contains("nowhere/QtWebEngineProcess")) << said.first().toStdString();
    }
    auto* page = h.visible<ResourcePageViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->webView->hasPage());
    EXPECT_TRUE(page->webView->showsUnavailable());
    auto* text = page->webView->findChild<Label*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "网页无法显示");
    EXPECT_TRUE(h.reachable(text)) << "the text is what the user sees";

    // Back, and on to another page: the same text, said without another error.
    h.tap(page->view()->findChild<Button*>("leftBtn"));
    ASSERT_EQ(h.visible<ToolViewController>(), tools);
    h.tap(tools->linkButtons.at(2));
    auto* other = h.visible<ResourcePageViewController>();
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->webView->showsUnavailable());
}
