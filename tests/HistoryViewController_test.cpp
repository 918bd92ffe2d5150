#include "AppHarness.h"
#include "HistoryTableViewCell.h"
#include "HistoryViewController.h"
#include "HomeSupport.h"
#include "ScrollView.h"
#include "ToolViewController.h"

#include <gtest/gtest.h>

namespace {
// The tools page's link to the history screen, found by its title.
Button* historyLink(ToolViewController* tools) {
    for (Button* row : tools->linkButtons)
        for (Label* label : row->findChildren<Label*>(QString(), Qt::FindDirectChildrenOnly))
            if (label->text() == "查询历史") return row;
    return nullptr;
}
} // namespace

TEST(History, ReachedFromTheToolsItShowsTenEmptyRowsUnderItsBinWhateverTheHistoryHolds) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        h.app()->queryDb->insertIntoCodeHistoryTable("7700123456", "2026-12-14 09:00");
        h.tap(HomeSupport::home(h)->itemButtons.at(4));
        auto* tools = h.visible<ToolViewController>();
        ASSERT_TRUE(tools);
        Button* link = historyLink(tools);
        ASSERT_TRUE(link);
        tools->linkList->scrollRectToVisible(ViewGeometry::frame(link), false);
        h.settle();
        h.tap(link);
        auto* screen = h.visible<HistoryViewController>();
        ASSERT_TRUE(screen);

        EXPECT_EQ(screen->view()->findChild<Label*>("titleLabel")->text(), "历史");
        EXPECT_EQ(screen->historyTableView->frame(), (Rect{0, 64, 320, height - 64}));
        ASSERT_EQ(screen->historyTableView->numberOfRowsInSection(0), 10);
        EXPECT_EQ(screen->historyTableView->rectForRowAtIndexPath(IndexPath::forRow(3, 0)),
                  (Rect{0, 300, 320, 100}));
        auto* cell = qobject_cast<HistoryTableViewCell*>(
            screen->historyTableView->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
        ASSERT_TRUE(cell);
        // The bin sits at the right end of the drawn bar, where a finger reaches it.
        EXPECT_EQ(screen->rubbishBtn->frame().x, 274);
        EXPECT_EQ(screen->rubbishBtn->frame().width, 35);
        EXPECT_EQ(screen->rubbishBtn->imageNameForState(ControlStateNormal), "rubbish.png");
        EXPECT_TRUE(h.reachable(screen->rubbishBtn));
        EXPECT_FALSE(h.reachable(h.tabs()->buttons().at(0))) << "the tab bar stays behind";

        // The bin and a row change nothing; the back button returns to the tools.
        h.tap(screen->rubbishBtn);
        h.tap(cell);
        EXPECT_FALSE(screen->historyTableView->indexPathForSelectedRow().has_value());
        EXPECT_EQ(h.app()->queryDb->selectCodeHistoryFromTable().size(), 1);
        EXPECT_EQ(h.visibleScreen(), screen);
        h.tap(screen->view()->findChild<Button*>("leftBtn"));
        EXPECT_EQ(h.visibleScreen(), tools);
        h.tap(link);
        ASSERT_TRUE(h.visible<HistoryViewController>());
    }
}
