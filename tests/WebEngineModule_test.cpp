#include "AboutTorvaskViewController.h"
#include "HomeSupport.h"
#include "Storyboard.h"
#include "TestEnv.h"
#include "ToolViewController.h"
#include "WebView.h"

#include <gtest/gtest.h>

namespace {

// Whether the browser engine's library is mapped into this process.
bool engineMapped() { return TestEnv::libraryMapped("libQt6WebEngineCore"); }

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

    h.tap(tools->linkButtons.at(2)); // forbidden goods, a web page
    ASSERT_NE(dynamic_cast<ResourcePageViewController*>(h.app()->navOne->topViewController()), nullptr);
    EXPECT_TRUE(WebView::engineLoaded());
    EXPECT_TRUE(engineMapped());
}
