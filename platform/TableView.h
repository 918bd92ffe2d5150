#pragma once
#include "IndexPath.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <QHash>
#include <QPointer>
#include <optional>

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellSeparatorStyle { None, SingleLine };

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
    virtual QWidget* viewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual QWidget* viewForFooterInSection(TableView*, int) { return nullptr; }
    virtual void didSelectRowAtIndexPath(TableView*, IndexPath) {}
};

// A vertical list of sections of rows, with section headers and footers, a header and a
// footer for the whole table, cell reuse by identifier and row selection. Every row is
// laid out at each reload (the lists here are short). In the plain style, section
// headers stay at the top while their section scrolls under them.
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
    // The live cell of a row, or nullptr.
    TableViewCell* cellForRowAtIndexPath(IndexPath indexPath);
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
    QList<TableViewCell*> visibleCells();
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
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        double top = 0, bottom = 0;
        double headerHeight = 0, footerHeight = 0;
        QPointer<QWidget> header, footer;
        QList<double> rowHeights;
        QList<double> rowTops;
        QList<QPointer<TableViewCell>> cells;
    };
    void init(TableViewStyle style);
    void ensureLoaded();
    void layoutRows();
    void placeHeaders();
    void adoptView(QWidget* view);
    QWidget* titleView(const QString& title);
    double resolvedHeaderHeight(double asked, const QString& title, QWidget* view) const;
    double resolvedFooterHeight(double asked, QWidget* view) const;
    bool isValid(IndexPath indexPath) const;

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
    QHash<QString, QList<QPointer<TableViewCell>>> pool_;
    std::optional<IndexPath> selected_;
    bool needsReload_ = true;
    bool reloading_ = false;
};
