#pragma once
#include "IndexPath.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <optional>

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };

class TableView;

// Where a table's rows come from. The counts and cells are required; the rest is optional.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView*) { return 1; }
    virtual int numberOfRowsInSection(TableView*, int section) = 0;
    virtual TableViewCell* cellForRowAtIndexPath(TableView*, IndexPath indexPath) = 0;
    virtual QString titleForHeaderInSection(TableView*, int /*section*/) { return QString(); }
};

// How a table looks and what a tap on a row does; every method is optional. A table's
// delegate is also its scroll view's delegate. A height of `automaticDimension` leaves
// the choice to the table: its row height, and for headers and footers the height of
// the view or title given (none: no header in a plain table, a small gap in a grouped one).
class TableViewDelegate : public ScrollViewDelegate {
public:
    static constexpr double automaticDimension = -1;
    virtual double heightForRowAtIndexPath(TableView*, IndexPath) { return automaticDimension; }
    virtual double heightForHeaderInSection(TableView*, int) { return automaticDimension; }
    virtual double heightForFooterInSection(TableView*, int) { return automaticDimension; }
    // Views given here become the table's: it deletes those it no longer shows after a reload.
    // A section's views are asked for when the section first comes into view after a reload
    // (or at the reload, when their height is left to the table and it needs to see them).
    virtual QWidget* viewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual QWidget* viewForFooterInSection(TableView*, int) { return nullptr; }
    virtual void didSelectRowAtIndexPath(TableView*, IndexPath) {}
};

// A vertical list of sections of rows, with section headers and footers, a header and a
// footer for the whole table, cell reuse by identifier and row selection. Only the rows in
// view, and a small margin around them, have cells: a reload asks for every height once
// and places rows from them, and as rows leave the view their cells go back to the reuse
// pool for the rows coming in. So a table of ten thousand rows costs about what one of ten
// does. A cell without a reuse identifier stays the data source's to hand out again: the
// table hides it when its row leaves the view and deletes it only with itself. In the
// plain style, section headers stay at the top while their section scrolls under them.
class TableView : public ScrollView {
    Q_OBJECT
public:
    explicit TableView(QWidget* parent = nullptr);
    explicit TableView(const Rect& frame, TableViewStyle style = TableViewStyle::Plain,
                       QWidget* parent = nullptr);

    TableViewStyle tableStyle() const { return style_; }
    void setTableStyle(TableViewStyle style);

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate);

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    // Automatic (-1) unless set: then used for every header or footer the delegate sizes automatically.
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height) { sectionHeaderHeight_ = height; }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height) { sectionFooterHeight_ = height; }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    QColor separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const QColor& color);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    QWidget* tableHeaderView() const { return tableHeader_; }
    void setTableHeaderView(QWidget* view);
    QWidget* tableFooterView() const { return tableFooter_; }
    void setTableFooterView(QWidget* view);

    // Asks the data source again for everything; the cells shown go back to the reuse pool.
    void reloadData();
    // A cell from the reuse pool with this identifier, or nullptr when there is none.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);

    // As of the last reload.
    int numberOfSections();
    int numberOfRowsInSection(int section);
    // The live cell of a row, or nullptr (also for a row out of view: scroll to it first).
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    // The cells of the rows in view, in row order.
    QList<TableViewCell*> visibleCells();
    QList<IndexPath> indexPathsForVisibleRows();
    // Scrolls the row into view: at the top, middle or bottom, or (None) just enough.
    void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);
    Rect rectForRowAtIndexPath(IndexPath indexPath);
    QWidget* headerViewForSection(int section);
    QWidget* footerViewForSection(int section);

    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without telling the delegate, as on the phone.
    void selectRowAtIndexPath(IndexPath indexPath, bool animated);
    void deselectRowAtIndexPath(IndexPath indexPath, bool animated);
    // A finger tap on the row: highlight, selection and the delegate's did-select.
    void simulateTapOnRow(IndexPath indexPath);

    // The cell's side: a tap ended on `cell`.
    void cellTapped(TableViewCell* cell);

protected:
    void contentOffsetChanged() override;
    // A list runs up and down even while it is too short to move: a plain wheel over a
    // sideways row in it is never meant for the row.
    bool takesUpDownWheel() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a reload learnt of a section: heights and places in content coordinates.
    struct Section {
        double top = 0, bottom = 0;
        double headerHeight = 0, footerHeight = 0;
        QString title;
        // Whether the delegate was asked for the view (once per reload), and what it gave.
        bool headerAsked = false, footerAsked = false;
        QPointer<QWidget> header, footer;
        QList<double> rowHeights;
        QList<double> rowTops;
    };
    void init(TableViewStyle style);
    void ensureLoaded();
    // Places sections and rows from the heights of the last reload.
    void layoutRows();
    // Makes cells for the rows in view (and the margin), retires the others and places them.
    void tileRows();
    void placeCell(TableViewCell* cell, IndexPath path);
    void retireCell(TableViewCell* cell);
    void placeSectionViews();
    QWidget* sectionHeader(int section);
    QWidget* sectionFooter(int section);
    void placeHeaders();
    void adoptView(QWidget* view);
    QWidget* titleView(const QString& title);
    double resolvedHeaderHeight(double asked, const QString& title, QWidget* view) const;
    double resolvedFooterHeight(double asked, QWidget* view) const;
    bool isValid(IndexPath indexPath) const;
    // The first section that ends below `y` (sections ending at it count when empty).
    int sectionAt(double y) const;

    TableViewStyle style_ = TableViewStyle::Plain;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = -1;
    double sectionFooterHeight_ = -1;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    QColor separatorColor_ = QColor(200, 199, 204);
    bool allowsSelection_ = true;
    QPointer<QWidget> tableHeader_;
    QPointer<QWidget> tableFooter_;
    QList<Section> sections_;
    // The cells of the rows in view and the margin, by row.
    QMap<IndexPath, QPointer<TableViewCell>> live_;
    QHash<QString, QList<QPointer<TableViewCell>>> pool_;
    // The sections whose header and footer views are placed (those in view and the margin).
    int firstPlacedSection_ = 0, endPlacedSection_ = 0;
    std::optional<IndexPath> selected_;
    bool needsReload_ = true;
    bool reloading_ = false;
    bool tiling_ = false;
};
