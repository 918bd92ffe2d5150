/*
 * Tests PickerView on its own, with one plain struct acting as both data source and delegate.
 * Counts and titles come from its columns, and it records every selection it is told of. The
 * fixture places a 320 by 216 picker in a shown window; rows are 40 high. The tests cover counts,
 * and selections made in code, which notify no one; clicks and drags, which do; clamping of the
 * selection after reloads with fewer or no rows; and the centring and reuse of row views supplied
 * by the delegate.
 */
#include "Label.h"
#include "PickerView.h"
#include "TouchTracker.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// A screen's side of a picker: a list of titles per column, and every selection it hears of.
struct Wheels : PickerViewDataSource, PickerViewDelegate {
    // Two columns of 3 and 5 rows; tests replace them and then reload so the picker asks again.
    QList<QStringList> columns{{"a", "b", "c"}, {"0", "1", "2", "3", "4"}};
    bool rowViews = false;
    // Counts the calls in which the picker hands an old view back for reuse.
    int offeredViews = 0;
    QList<std::pair<int, int>> selected; // (row, component)

    int numberOfComponentsInPickerView(PickerView*) override { return int(columns.size()); }
    int numberOfRowsInComponent(PickerView*, int component) override {
        return int(columns.at(component).size());
    }
    QString titleForRow(PickerView*, int row, int component) override {
        return columns.at(component).value(row);
    }
    QWidget* viewForRow(PickerView*, int row, int component, QWidget* reusing) override {
        // While rowViews is false, returning null leaves the picker to show the titleForRow text.
        if (!rowViews) return nullptr;
        offeredViews += reusing != nullptr;
        // A new label for every call, as the screens make them.
        auto* label = new Label(Rect{0, 0, 100, 30});
        label->setText(columns.at(component).value(row));
        return label;
    }
    double rowHeightForComponent(PickerView*, int) override { return 40; }
    void didSelectRow(PickerView*, int row, int component) override { selected.emplace_back(row, component); }
};

struct PickerFixture : ::testing::Test {
    Wheels wheels;
    View window{Rect{0, 0, 320, 568}};
    PickerView* picker = new PickerView(Rect{0, 300, 320, 216});
    void SetUp() override {
        picker->setDataSource(&wheels);
        picker->setDelegate(&wheels);
        window.addSubview(picker);
        window.show();
    }
    // The centre of a row in picker coordinates, truncated to whole pixels for QTest clicks.
    QPoint centreOf(int row, int component) {
        const Rect r = picker->rectForRow(row, component);
        return QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2));
    }
};
} // namespace

TEST_F(PickerFixture, CountsComeFromTheDataSourceAndSelectingInCodeTellsNoOne) {
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(picker->numberOfRowsInComponent(1), 5);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    // A component past the last one reports -1 rather than failing.
    EXPECT_EQ(picker->selectedRowInComponent(2), -1);

    picker->selectRow(3, 1, true);
    // 9 is beyond column 0's three rows, so the selection clamps to row 2.
    picker->selectRow(9, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), 3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 2) << "a row past the end selects the last";
    EXPECT_TRUE(wheels.selected.empty());
    // The selected row sits in the middle band.
    EXPECT_EQ(picker->rectForRow(3, 1).y, (216 - 40) / 2.0);
}

TEST_F(PickerFixture, AClickOrADragSelectsARowAndTellsTheDelegate) {
    QTest::mouseClick(picker, Qt::LeftButton, {}, centreOf(2, 0));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    ASSERT_EQ(wheels.selected, (QList<std::pair<int, int>>{{2, 0}}));

    // A click on the row already selected changes nothing.
    QTest::mouseClick(picker, Qt::LeftButton, {}, centreOf(2, 0));
    // Still one entry, so an unchanged row sends no second notification.
    EXPECT_EQ(wheels.selected.size(), 1);

    // Dragging the second wheel up by two rows brings row 2 into the band.
    const QPoint start = centreOf(0, 1);
    // 80 pixels up is two 40-pixel rows, so row 2 settles in the middle band in place of row 0.
    TouchTracker::simulateDrag(picker, start, start - QPoint(0, 80), 300);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(wheels.selected.back(), std::make_pair(2, 1));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2) << "the other wheel stays";
}

TEST_F(PickerFixture, ReloadingWithFewerRowsKeepsTheSelectionInRange) {
    picker->selectRow(4, 1, false);
    wheels.columns[1] = {"x", "y"};
    picker->reloadComponent(1);
    // Row 4 is gone from a two-row column, so the selection clamps to the last row, 1. An empty
    // column gives -1, and selectRow cannot change that. When rows return, the selection goes back
    // to 0.
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    wheels.columns[1] = {};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    picker->selectRow(0, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    wheels.columns[1] = {"p", "q", "r"};
    picker->reloadComponent(1);
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);

    picker->selectRow(2, 0, false);
    wheels.columns = {{"only"}};
    // With one column of one row left, row 0 stays selected and the dropped column reports -1.
    picker->reloadAllComponents();
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_TRUE(wheels.selected.empty()) << "reloading never tells the delegate";
}

TEST_F(PickerFixture, RowViewsFromTheDelegateAreCentredInTheirRows) {
    wheels.rowViews = true;
    picker->reloadAllComponents();
    picker->selectRow(1, 0, false);
    QWidget* view = picker->viewForRow(1, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(static_cast<Label*>(view)->text(), "b");
    const QPoint centre = view->mapTo(picker, view->rect().center());
    // 108 is the picker's vertical middle, 216 / 2, where the selected row's centre sits.
    EXPECT_NEAR(centre.y(), 108, 1);
    EXPECT_NEAR(centre.x(), picker->rectForRow(1, 0).x + picker->rectForRow(1, 0).width / 2, 1);

    // Rows that turn out of sight offer their views back to the delegate.
    wheels.columns[1].clear();
    // Forty rows let the selection of row 39 turn the wheel far enough that early rows leave
    // sight; their views are offered back, and row 0 then has none.
    for (int i = 0; i < 40; ++i)
        wheels.columns[1] << QString::number(i);
    picker->reloadComponent(1);
    picker->selectRow(39, 1, false);
    EXPECT_GT(wheels.offeredViews, 0);
    EXPECT_EQ(static_cast<Label*>(picker->viewForRow(39, 1))->text(), "39");
    EXPECT_EQ(picker->viewForRow(0, 1), nullptr);
}
