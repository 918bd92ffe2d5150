/*
 * Tests the table view against Rows, a data source and delegate in one that serves titled rows per
 * section, optional header views and heights, and records every cell it makes and every selection
 * it is told of. The fixture puts a 320 × 300 table in a 320 × 568 window with Rows wired in; each
 * test changes the sections or heights, calls reloadData, and checks frames, the reuse pool,
 * selection, floating headers and content offsets. LongRows stretches Rows to thousands of rows or
 * hundreds of sections and also records which cells and header views were asked for, to show that
 * only rows near the view get cells. Rows default to 44 points high.
 */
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
    // One section of three rows until a test replaces it.
    QList<QStringList> sections{{"a", "b", "c"}};
    // Sections missing from either map answer automaticDimension, which leaves the size to the
    // table.
    QMap<int, double> headerHeights;
    QMap<int, double> rowHeights; // by section
    QMap<int, QString> titles;
    bool headerViews = false;
    // Counts cells created, not those taken back from the reuse pool.
    int cellsMade = 0;
    QList<IndexPath> selected;

    int numberOfSectionsInTableView(TableView*) override { return int(sections.size()); }
    int numberOfRowsInSection(TableView*, int section) override { return int(sections.at(section).size()); }
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath path) override {
        // A cell is created only when the pool has none under "Row", so cellsMade shows how much
        // reuse happened.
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
        // A fresh view each call, 40 points high for section 0 and 10 more per later section:
        // section 1 gets 50.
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
    // Asks the table, not Rows, for each row's cell, so it only works while every row has one, as
    // in the short lists it is used with.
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
    // The three starting cells, kept to check that later reloads reuse them.
    for (auto* c : table->visibleCells())
        first.insert(c);
    ASSERT_EQ(first.size(), 3);

    rows.sections = {{"x", "y"}};
    table->reloadData();
    EXPECT_EQ(shownTitles(), (QStringList{"x", "y"}));
    // Two rows take two of the three pooled cells; the third stays hidden in the pool.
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
    // Four rows use the three existing cells and one new one, leaving the pool empty for any
    // identifier.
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

    // Worked stack: table header 0–30, section 0 header 30–70, rows of 60 at 70 and 130, section 1
    // header 190–240 from its 50-point view, its row 240–284, footer 284–334, so the content is
    // 334 high.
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
    // At offset 170 section 0's header would float at 170, but section 1's header at 190 leaves
    // only 190 − 40 = 150 for it.
    table->setContentOffset({0, 170});
    EXPECT_EQ(table->headerViewForSection(0)->y(), 150);
    EXPECT_EQ(table->headerViewForSection(1)->y(), 190);
}

TEST_F(TableFixture, TitlesAndGroupedGapsSizeHeadersWhenTheDelegateDoesNot) {
    rows.sections = {{"a"}, {"b"}};
    rows.titles = {{1, "Second"}};
    table->reloadData();
    // Section 0 has no title, view or height, so it gets no header and its row starts at 0;
    // section 1's title makes a 22-point header holding a label after the 44-point row.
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
    // A real click on the label inside row {1, 1}.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(rows.selected, (QList<IndexPath>{{1, 1}}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({1, 1})->isSelected());

    // simulateTapOnRow reports to the delegate like a click, and selecting {0, 0} deselects {1,
    // 1}.
    table->simulateTapOnRow({0, 0});
    EXPECT_EQ(rows.selected.last(), (IndexPath{0, 0}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({1, 1})->isSelected()) << "one row is selected at a time";

    table->deselectRowAtIndexPath({0, 0}, true);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);

    // Selecting in code does not tell the delegate; a reload clears the selection.
    table->selectRowAtIndexPath({1, 0}, false);
    // Still two: selecting {1, 0} in code was not reported.
    EXPECT_EQ(rows.selected.size(), 2);
    table->reloadData();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    for (auto* c : table->visibleCells())
        EXPECT_FALSE(c->isSelected());
}

TEST_F(TableFixture, ADragOverRowsScrollsAndSelectsNothing) {
    QStringList many;
    // 20 rows of 44 make 880 points of content in a 300-point table.
    for (int i = 0; i < 20; ++i)
        many << QString::number(i);
    rows.sections = {many};
    table->reloadData();
    const Rect row = table->rectForRowAtIndexPath({0, 5});
    table->setContentOffset({0, 100});
    // The finger starts on row 5 and moves up 100 points; the content follows and coasts on.
    table->simulateDrag({160, row.y - 100 + 20}, {160, row.y - 100 - 80}, 1000);
    EXPECT_GE(table->contentOffset().y, 200);
    // A drag is not a tap: no row is selected and the row pressed first is left unhighlighted.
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
        // The platform error is expected while the reload runs, inside this scope only.
        ExpectPlatformError expected;
        table->reloadData();
    }
    EXPECT_TRUE(TestEnv::logLines().join('\n').contains("gave no cell for row 0 of section 0"));
    EXPECT_EQ(table->numberOfRowsInSection(0), 3) << "the rows keep their places";
}

namespace {
// A long list: `count` rows in one section, or spread over sections of `perSection`.
struct LongRows : Rows {
    // Clears the default rows, then starts a new section when there is none or the last holds
    // perSection rows; titles keep counting across sections. LongRows(25, 10) gives sections of
    // 10, 10 and 5 rows titled 0 to 24, and perSection 0 keeps all rows in one section.
    LongRows(int count, int perSection = 0) {
        sections.clear();
        for (int i = 0; i < count; ++i) {
            if (sections.isEmpty() || (perSection > 0 && sections.last().size() == perSection))
                sections.append(QStringList());
            sections.last() << QString::number(i);
        }
    }
    int headersMade = 0;
    // Every row the table asked a cell for, in order; headersMade counts header views asked for.
    QList<IndexPath> asked;
    TableViewCell* cellForRowAtIndexPath(TableView* table, IndexPath path) override {
        asked << path;
        return Rows::cellForRowAtIndexPath(table, path);
    }
    QWidget* viewForHeaderInSection(TableView* table, int section) override {
        ++headersMade;
        return Rows::viewForHeaderInSection(table, section);
    }
};

QStringList titlesOf(const QList<TableViewCell*>& cells) {
    QStringList out;
    for (auto* c : cells)
        out << c->textLabel()->text();
    return out;
}
} // namespace

TEST_F(TableFixture, OnlyTheRowsInViewHaveCellsAndScrollingReusesThem) {
    // 10000 rows of 44 make 440000 points of content.
    LongRows many(10000);
    table->setDataSource(&many);
    table->setDelegate(&many);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 10000);
    EXPECT_EQ(table->contentSize().height, 10000 * 44);
    // 300 points show rows 0 to 6; a small margin below has cells ready too.
    EXPECT_EQ(titlesOf(table->visibleCells()), (QStringList{"0", "1", "2", "3", "4", "5", "6"}));
    auto cellsInTable = [&] { return table->contentContainer()->findChildren<TableViewCell*>().size(); };
    // At least the 7 rows in view, at most 12 with the margin cells.
    EXPECT_GE(cellsInTable(), 7);
    EXPECT_LE(cellsInTable(), 12);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 5000}), nullptr) << "a row far out of view has no cell";
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 5000}), (Rect{0, 5000 * 44, 320, 44}));

    // Far down, the rows there get the cells of the rows that left, filled anew.
    table->setContentOffset({0, 5000 * 44 + 10});
    EXPECT_EQ(table->indexPathsForVisibleRows().first(), (IndexPath{0, 5000}));
    EXPECT_EQ(table->visibleCells().first()->textLabel()->text(), "5000");
    EXPECT_EQ(table->visibleCells().first()->frame(), (Rect{0, 5000 * 44, 320, 44}));
    // The view runs from 10 points below row 5000's top to 310, and 310 / 44 ≈ 7.05 reaches into
    // row 5007.
    EXPECT_EQ(table->indexPathForCell(table->visibleCells().last()), (IndexPath{0, 5007}));
    // A drag through the list, step by step, never makes more cells than the view and
    // its margins hold at once.
    table->simulateDrag({160, 250}, {160, 20}, 2000);
    // Forty 17-point steps move the view through the list a little at a time, recycling cells as
    // rows come and go.
    for (int i = 0; i < 40; ++i)
        table->setContentOffset({0, table->contentOffset().y + 17});
    EXPECT_LE(cellsInTable(), 12);
    EXPECT_TRUE(many.selected.isEmpty());

    // The table's row heights come from the delegate once per reload; cells only as asked.
    many.asked.clear();
    const qsizetype before = cellsInTable();
    many.rowHeights = {{0, 100}};
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 10000 * 100);
    EXPECT_EQ(table->visibleCells().first()->frame().height, 100);
    // At 100 points a row the 300-point view shows about three rows; six allows for the margin.
    EXPECT_LE(many.asked.size(), 6);
    EXPECT_EQ(cellsInTable(), before) << "a reload hands the cells back for reuse";
}

TEST_F(TableFixture, SelectionFollowsTheRowNotTheCell) {
    LongRows many(200);
    table->setDataSource(&many);
    table->setDelegate(&many);
    table->reloadData();
    table->simulateTapOnRow({0, 2});
    ASSERT_EQ(many.selected, (QList<IndexPath>{{0, 2}}));
    TableViewCell* cell = table->cellForRowAtIndexPath({0, 2});
    // Top puts row 150 at the view's top: 150 × 44 = 6600.
    table->scrollToRowAtIndexPath({0, 150}, TableViewScrollPosition::Top, false);
    EXPECT_EQ(table->contentOffset().y, 150 * 44);
    EXPECT_EQ(table->indexPathsForVisibleRows().first(), (IndexPath{0, 150}));
    for (auto* c : table->visibleCells())
        EXPECT_FALSE(c->isSelected()) << "a reused cell does not carry the old row's selection";
    EXPECT_NE(table->indexPathForCell(cell), (IndexPath{0, 2})) << "the cell serves another row now";
    // Row 2 lies above the view, so None scrolls only until its top reaches the view's top, 88.
    table->scrollToRowAtIndexPath({0, 2}, TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 2 * 44) << "just far enough";
    ASSERT_NE(table->cellForRowAtIndexPath({0, 2}), nullptr);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    table->scrollToRowAtIndexPath({0, 199}, TableViewScrollPosition::Top, false);
    // Row 199's top is at 8756, but the content ends at 200 × 44 = 8800, so the offset stops at
    // 8800 − 300 = 8500.
    EXPECT_EQ(table->contentOffset().y, 200 * 44 - 300) << "no further than the end";
    table->scrollToRowAtIndexPath({0, 100}, TableViewScrollPosition::Middle, false);
    // Middle centres row 100: its centre at 4400 + 22 = 4422, less half the 300-point view, gives
    // 4272.
    EXPECT_EQ(table->contentOffset().y, 100 * 44 + 22 - 150);
}

TEST_F(TableFixture, SectionViewsAreMadeAsTheirSectionsComeIntoView) {
    LongRows many(3000, 10); // 300 sections of 10 rows under a 40 + 10 s header
    many.headerViews = true;
    // Fixed heights let the table lay out all sections without making their header views.
    for (int s = 0; s < 300; ++s)
        many.headerHeights[s] = 30;
    table->setDataSource(&many);
    table->setDelegate(&many);
    table->reloadData();
    EXPECT_LE(many.headersMade, 2);
    EXPECT_EQ(table->headerViewForSection(0)->geometry(), QRect(0, 0, 320, 30));
    EXPECT_EQ(table->headerViewForSection(200), nullptr);
    // Each section is a 30-point header and ten 44-point rows, 470 points, so section 200 starts
    // at 94000.
    const double section200 = 200 * (30 + 440);
    EXPECT_EQ(table->rectForRowAtIndexPath({200, 0}).y, section200 + 30);

    // In view, the section's header sits on top of its rows as they scroll under it.
    table->setContentOffset({0, section200 + 100});
    QWidget* header = table->headerViewForSection(200);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->isVisible());
    // The header floats at the top of the view, at the offset, while its rows scroll under it.
    EXPECT_EQ(header->geometry(), QRect(0, int(section200 + 100), 320, 30));
    // Row 3 keeps its place: the header's 30 points plus three rows.
    EXPECT_EQ(table->cellForRowAtIndexPath({200, 3})->frame().y, section200 + 30 + 3 * 44);
    EXPECT_LE(many.headersMade, 6);
    table->setContentOffset({0, 0});
    EXPECT_FALSE(header->isVisible()) << "out of view again";

    // Headers sized by the table are asked for at the reload: it has to see them.
    many.headersMade = 0;
    many.headerHeights.clear();
    table->reloadData();
    EXPECT_EQ(many.headersMade, 300);
    // Without a height a header takes its view's: 40 for section 0, so section 1's rows start
    // after 40 + 440 + its own 50-point header.
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y, 40 + 440 + 50);
}

TEST_F(TableFixture, ContentThatShrinksBringsTheOffsetBack) {
    LongRows many(100);
    auto* footer = new View(Rect{0, 0, 320, 50});
    table->setTableFooterView(footer);
    table->setDataSource(&many);
    table->setDelegate(&many);
    table->reloadData();
    // 100 rows and the 50-point footer make 4450 points; offset 4000 is near the end.
    table->setContentOffset({0, 4000});
    // Down the list, the rows go away: header and footer were left above the view.
    many.sections = {{"a", "b"}};
    table->reloadData();
    // Two rows and the footer make 138 points, less than the 300-point view, so the offset returns
    // to 0.
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(titlesOf(table->visibleCells()), (QStringList{"a", "b"}));
    // At offset 0 table and content coordinates agree, putting the footer right after the two rows
    // at 88.
    EXPECT_EQ(footer->mapTo(table, QPoint(0, 0)).y(), 88);

    // A shorter list that still overfills the view ends at its bottom.
    many = LongRows(100);
    table->reloadData();
    table->setContentOffset({0, 4000});
    many = LongRows(50);
    table->reloadData();
    // 50 rows and the footer make 2250 points, so the offset is clamped to 2250 − 300 = 1950.
    EXPECT_EQ(table->contentOffset().y, 50 * 44 + 50 - 300);
    EXPECT_EQ(table->visibleCells().last()->textLabel()->text(), "49");
}
