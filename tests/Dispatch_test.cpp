#include "Dispatch.h"
#include "TestEnv.h"
#include "View.h"

#include <QApplication>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {
// Holds widgets, as a screen does, and is kept alive only by the blocks that capture it.
struct Owner {
    std::unique_ptr<View> view = std::make_unique<View>(Rect{0, 0, 320, 100});
    Owner() { new View(Rect{0, 0, 10, 10}, view.get()); }
};
} // namespace

// An answer that reaches the main queue just as the app quits never runs; what its block
// holds (a screen and its widgets) must not hang or crash the quit.
TEST(DispatchDeathTest, TheAppQuitsWithBlocksStillQueued) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20); // a quit that hangs fails here instead of at the test's time-out
            auto owner = std::make_shared<Owner>();
            Dispatch::mainAsync([owner] { owner->view->show(); });
            owner.reset();
            TestEnv::removeHome();
            qApp->~QApplication();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
