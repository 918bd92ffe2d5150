/*
 * Tests the waybill data page that the storyboard builds, pushed onto the home navigation stack.
 * On two screen heights it checks the table's frame and its twelve rows in three cell kinds and
 * heights, with the caption of each of the last nine rows. It also checks that a tap leaves no row
 * selected and which label texts the first two cells carry.
 */
#include "AppHarness.h"
#include "ConfirmTableViewCellTwo.h"
#include "ExpressDataTableViewCell.h"
#include "ExpressDataViewController.h"
#include "ExpressDetailTableViewCell.h"
#include "Label.h"
#include "NavigationController.h"
#include "Storyboard.h"

#include <gtest/gtest.h>

namespace {
// The page as the storyboard makes it, pushed on the home stack.
ExpressDataViewController* openPage(AppHarness& h) {
    // Built by its storyboard identifier and pushed without animation. The result is whatever page
    // is visible afterwards, cast to this type, and it is null if another screen shows.
    auto page = Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("expressDataVC");
    h.app()->navOne->pushViewController(page, false);
    h.settle();
    return h.visible<ExpressDataViewController>();
}
} // namespace

TEST(ExpressData, TwelveRowsOfThreeHeightsWithTheNineCaptions) {
    // The table fills the screen below a 64-point bar on both heights.
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        ExpressDataViewController* page = openPage(h);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->view()->findChild<Label*>("titleLabel")->text(), "运单资料");
        TableView* table = page->expressDataTableView;
        EXPECT_EQ(table->frame(), (Rect{0, 64, 320, height - 64}));
        ASSERT_EQ(table->numberOfSections(), 1);
        ASSERT_EQ(table->numberOfRowsInSection(0), 12);

        // Captions for rows 3 to 11, looked up by row - 3.
        const QStringList captions{"下单时间", "签收时间", "付款方式", "重量",    "数量",
                                   "备注",     "寄托物",   "保价金额", "预约时间"};
        for (int row = 0; row < 12; ++row) {
            SCOPED_TRACE(row);
            const IndexPath path = IndexPath::forRow(row, 0);
            // Row heights add up to 55 + 2 × 80 + 9 × 50 = 665, more than either screen shows, so
            // each row is scrolled into view before its cell is read.
            table->scrollRectToVisible(table->rectForRowAtIndexPath(path), false);
            h.settle();
            TableViewCell* cell = table->cellForRowAtIndexPath(path);
            ASSERT_NE(cell, nullptr);
            const double rowHeight = table->rectForRowAtIndexPath(path).height;
            if (row == 0) {
                EXPECT_NE(qobject_cast<ExpressDetailTableViewCell*>(cell), nullptr);
                EXPECT_EQ(rowHeight, 55);
            } else if (row < 3) {
                EXPECT_NE(qobject_cast<ExpressDataTableViewCell*>(cell), nullptr);
                EXPECT_EQ(rowHeight, 80);
            } else {
                auto* captioned = qobject_cast<ConfirmTableViewCellTwo*>(cell);
                ASSERT_NE(captioned, nullptr);
                EXPECT_EQ(rowHeight, 50);
                EXPECT_EQ(captioned->labelName->text(), captions.at(row - 3));
                EXPECT_EQ(captioned->labelContent->text(), "") << "the page fills no values";
            }
        }
        // A tap leaves no row selected.
        table->simulateTapOnRow(IndexPath::forRow(5, 0));
        EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
        table->setContentOffset(Point{0, 0});
        h.settle();
    }
}

TEST(ExpressData, TheTwoLaidOutCellsCarryTheirCaptions) {
    AppHarness h;
    ExpressDataViewController* page = openPage(h);
    ASSERT_NE(page, nullptr);
    // Collects only labels with text, in the order findChildren returns them.
    auto texts = [](TableViewCell* cell) {
        QStringList all;
        for (Label* label : cell->findChildren<Label*>())
            if (!label->text().isEmpty()) all << label->text();
        return all;
    };
    EXPECT_EQ(texts(page->expressDataTableView->cellForRowAtIndexPath(IndexPath::forRow(0, 0))),
              (QStringList{"运单号:", "状态:"}));
    EXPECT_EQ(texts(page->expressDataTableView->cellForRowAtIndexPath(IndexPath::forRow(1, 0))),
              (QStringList{"姓名:", "电话:", "地址:"}));
}
