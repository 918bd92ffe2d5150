#include "Label.h"
#include "TableView.h"
#include "TestEnv.h"

#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A screen's side of a table: rows as titles per section, optional header views and
// heights, and every selection it hears of.
struct Rows : TableViewDataSource, TableViewDelegate {
    QList<QStringList> sections{{"a", "b", "c"}};
    QMap<int, double> headerHeights;
    QMap<int, double> rowHeights; // by section
    QMap<int, QString> titles;
    bool headerViews = false;
    int cellsMade = 0;
    QList<IndexPath> selected;

    int numberOfSectionsInTableView(TableView*) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView*, int section) override { return int(sections.at(section).size()); }
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath path) override {
        auto* cell = table->dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = new TableViewCell(TableViewCellStyle::Default, "Row");
            ++cellsMade;
        }
        cell->textLabel()->setText(sections.at(path.section).at(path.row));
        return cell;
    }
    QString titleForHeaderInSection(TableView*, int section) override { return titles.value(section); }
    double heightForRowAtIndexPath(TableView*, IndexPath path) override {
        return rowHeights.value(path.section, automaticDimension);
    }
    double heightForHeaderInSection(TableView*, int section) override {
        return headerHeights.value(section, automaticDimension);
    }
    QWidget* viewForHeaderInSection(TableView*, int section) override {
        return headerViews ? new View(Rect{0, 0, 320, 40 + 10.0 * section}) : nullptr;
    }
    void didSelectRowAtIndexPath(TableView*, IndexPath path) override { selected << path; }
};

struct TableFixture : ::testing::Test {
    Rows rows;
    View window{Rect{0, 0, 320, 568}};
    TableView* table = new TableView(Rect{0, 0, 320, 300});
    void SetUp() override {
        window.addSubview(table);
        table->setDataSource(&rows);
        table->setDelegate(&rows);
        window.show();
    }
    QStringList shownTitles() {
        QStringList out;
        for (int s = 0; s < table->numberOfSections(); ++s)
            for (int r = 0; r < table->numberOfRowsInSection(s); ++r)
                out << table->cellForRowAtIndexPath({s, r})->textLabel()->text();
        return out;
    }
};
} // namespace

TEST_F(TableFixture, ReloadHandsShownCellsBackForReuseByIdentifier) {
    EXPECT_EQ(shownTitles(), (QStringList{"a", "b", "c"}));
    QSet<TableViewCell*> first;
    for (auto* c : table->visibleCells())
        first.insert(c);
    ASSERT_EQ(first.size(), 3);

    rows.sections = {{"x", "y"}};
    table->reloadData();
    EXPECT_EQ(shownTitles(), (QStringList{"x", "y"}));
    EXPECT_EQ(rows.cellsMade, 3) << "the two rows reuse cells from the pool";
    for (auto* c : table->visibleCells())
        EXPECT_TRUE(first.contains(c));
    // The third cell waits in the pool, off screen.
    int hidden = 0;
    for (auto* c : first)
        hidden += c->isHidden();
    EXPECT_EQ(hidden, 1);

    rows.sections = {{"p", "q", "r", "s"}};
    table->reloadData();
    EXPECT_EQ(shownTitles(), (QStringList{"p", "q", "r", "s"}));
    EXPECT_EQ(rows.cellsMade, 4);
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Row"), nullptr) << "every cell is in use";
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Other"), nullptr);
}

TEST_F(TableFixture, RowsHeadersAndFootersStackInOrder) {
    auto* header = new View(Rect{0, 0, 320, 30});
    auto* footer = new View(Rect{0, 0, 320, 50});
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    rows.sections = {{"a", "b"}, {"c"}};
    rows.headerViews = true;
    rows.headerHeights = {{0, 40}}; // section 1 sizes itself from its view (50)
    rows.rowHeights = {{0, 60}};    // section 1 keeps the table's 44
    table->reloadData();

    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 30));
    EXPECT_EQ(table->headerViewForSection(0)->geometry(), QRect(0, 30, 320, 40));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), (Rect{0, 70, 320, 60}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->frame(), (Rect{0, 130, 320, 60}));
    EXPECT_EQ(table->headerViewForSection(1)->geometry(), QRect(0, 190, 320, 50));
    EXPECT_EQ(table->cellForRowAtIndexPath({1, 0})->frame(), (Rect{0, 240, 320, 44}));
    EXPECT_EQ(footer->geometry(), QRect(0, 284, 320, 50));
    EXPECT_EQ(table->contentSize(), (Size{320, 334}));

    // In the plain style a section's header stays on top while its rows scroll under it,
    // until the next section pushes it away.
    table->setContentOffset({0, 100});
    EXPECT_EQ(table->headerViewForSection(0)->y(), 100);
    table->setContentOffset({0, 170});
    EXPECT_EQ(table->headerViewForSection(0)->y(), 150);
    EXPECT_EQ(table->headerViewForSection(1)->y(), 190);
}

TEST_F(TableFixture, TitlesAndGroupedGapsSizeHeadersWhenTheDelegateDoesNot) {
    rows.sections = {{"a"}, {"b"}};
    rows.titles = {{1, "Second"}};
    table->reloadData();
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y, 0);
    ASSERT_NE(table->headerViewForSection(1), nullptr);
    EXPECT_EQ(table->headerViewForSection(1)->geometry(), QRect(0, 44, 320, 22));
    EXPECT_EQ(table->headerViewForSection(1)->findChild<Label*>()->text(), "Second");

    table->setTableStyle(TableViewStyle::Grouped);
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y, 18) << "a gap opens the first group";
}

TEST_F(TableFixture, ATapOnARowSelectsItAndTellsTheDelegate) {
    rows.sections = {{"a"}, {"b", "c"}};
    table->reloadData();
    // The finger lands on the row's label; the row takes the tap.
    Label* label = table->cellForRowAtIndexPath({1, 1})->textLabel();
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(rows.selected, (QList<IndexPath>{{1, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({1, 1})->isSelected());

    table->simulateTapOnRow({0, 0});
    EXPECT_EQ(rows.selected.last(), (IndexPath{0, 0}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({1, 1})->isSelected()) << "one row is selected at a time";

    table->deselectRowAtIndexPath({0, 0}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    // Selecting in code does not tell the delegate; a reload clears the selection.
    table->selectRowAtIndexPath({1, 0}, false);
    EXPECT_EQ(rows.selected.size(), 2);
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    for (auto* c : table->visibleCells())
        EXPECT_FALSE(c->isSelected());
}

TEST_F(TableFixture, ADragOverRowsScrollsAndSelectsNothing) {
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QString::number(i);
    rows.sections = {many};
    table->reloadData();
    const Rect row = table->rectForRowAtIndexPath({0, 5});
    table->setContentOffset({0, 100});
    // The finger starts on row 5 and moves up 100 points; the content follows and coasts on.
    table->simulateDrag({160, row.y - 100 + 20}, {160, row.y - 100 - 80}, 1000);
    EXPECT_GE(table->contentOffset().y, 200);
    EXPECT_TRUE(rows.selected.isEmpty());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 5})->isHighlighted());
}

TEST_F(TableFixture, ADataSourceThatGivesNoCellIsALoudError) {
    struct NoCells : Rows {
        TableViewCell* cellForRowAtIndexPath(TableView*, IndexPath) override { return nullptr; }
    } broken;
    table->setDataSource(&broken);
    TestEnv::clearLog();
    {
        ExpectPlatformError expected;
        table->reloadData();
    }
    EXPECT_TRUE(TestEnv::logLines().join('\n').contains("gave no cell for row 0 of section 0"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3) << "the rows keep their places";
}
