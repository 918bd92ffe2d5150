/*
 * Lays out a list of sections as child widgets of the scroll view's content. reloadData asks the
 * data source and delegate for counts, heights, cells, headers and footers and records them in
 * sections_; layoutRows then stacks the table header, each section's header, rows and footer, and
 * the table footer from top to bottom, and sets the content size. needsReload_ marks the recorded
 * sections as stale, and ensureLoaded, which every query and showEvent call, runs reloadData only
 * then and not while reloading_ is set. Cells with a reuse identifier go into pool_ at each reload
 * and come back out through dequeueReusableCellWithIdentifier. In the plain style placeHeaders
 * keeps each section's header at the top of the visible area while its section scrolls under it.
 */
#include "TableView.h"

#include "Image.h"
#include "Label.h"
#include "Log.h"
#include "TouchTracker.h"

#include <QSet>

namespace {
// The fill of plain-style title headers; the next two are the grouped table's background and the
// text color of its title headers.
const QColor plainHeaderColor(247, 247, 247);
const QColor groupedBackground(239, 239, 244);
const QColor headerTextColor(109, 109, 114);
// The gap between the sections of a grouped table when nothing else is said.
constexpr double groupedGap = 18;
} // namespace

TableView::TableView(QWidget* parent) : ScrollView(parent) {
    init(TableViewStyle::Plain);
}

TableView::TableView(const Rect& frame, TableViewStyle style, QWidget* parent) : ScrollView(frame, parent) {
    init(style);
}

void TableView::init(TableViewStyle style) {
    setAlwaysBounceVertical(true);
    setTableStyle(style);
}

void TableView::setTableStyle(TableViewStyle style) {
    style_ = style;
    setBackgroundColor(style == TableViewStyle::Grouped ? groupedBackground : QColor(Qt::white));
    // Only marks the table stale, because every default header height depends on the style; the
    // rebuild waits for the next query or show through ensureLoaded.
    needsReload_ = true;
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    needsReload_ = true;
    // A table on screen picks up its new rows at the next turn of the run loop, as on the phone.
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
    // The same object serves as the scroll view's delegate, so it hears scrolling as well as table
    // events.
    ScrollView::setDelegate(delegate);
    needsReload_ = true;
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // layoutRows applies separator settings to each cell, so a relayout is enough and no reload is
    // needed.
    layoutRows();
}

void TableView::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    layoutRows();
}

// Reparents only when the view is not already in the content container. Qt hides a widget when it
// is reparented, so show always follows.
void TableView::adoptView(QWidget* view) {
    QWidget* content = contentContainer();
    if (view->parentWidget() != content) view->setParent(content);
    view->show();
}

void TableView::setTableHeaderView(QWidget* view) {
    // The replaced header is only hidden, not deleted, and stays a child of the content.
    if (tableHeader_ && tableHeader_ != view) tableHeader_->hide();
    tableHeader_ = view;
    if (view) adoptView(view);
    layoutRows();
}

void TableView::setTableFooterView(QWidget* view) {
    if (tableFooter_ && tableFooter_ != view) tableFooter_->hide();
    tableFooter_ = view;
    if (view) adoptView(view);
    layoutRows();
}

void TableView::ensureLoaded() {
    // reloading_ stops a callback that queries the table during a reload from starting a nested
    // reload.
    if (needsReload_ && !reloading_) reloadData();
}

// Builds the header for a section that has a title but no delegate view. In the grouped style it
// is 38 high with uppercase 14-point text in headerTextColor; in the plain style it is 22 high on
// plainHeaderColor with bold black 15-point text. The object name lets layoutRows find it and
// stretch its label.
QWidget* TableView::titleView(const QString& title) {
    auto* view = new View(Rect{0, 0, double(width()), style_ == TableViewStyle::Grouped ? 38.0 : 22.0});
    view->setObjectName(QStringLiteral("TableViewTitleHeader"));
    if (style_ == TableViewStyle::Plain) view->setBackgroundColor(plainHeaderColor);
    auto* label = new Label(view);
    label->setText(style_ == TableViewStyle::Grouped ? title.toUpper() : title);
    label->setTextColor(style_ == TableViewStyle::Grouped ? headerTextColor : QColor(Qt::black));
    label->setFont(style_ == TableViewStyle::Grouped ? Font::systemFontOfSize(14)
                                                     : Font::boldSystemFontOfSize(15));
    if (style_ == TableViewStyle::Grouped) label->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    return view;
}

// An asked height of 0 or more always wins. With neither a view nor a title, a plain section gets
// 0 and a grouped one gets sectionHeaderHeight_ if set, else groupedGap. Otherwise a set
// sectionHeaderHeight_ wins; a view without a title keeps its own height, and a title falls back
// to the titleView heights. Example: grouped, automatic, title "A" and sectionHeaderHeight_ of -1
// give 38.
double TableView::resolvedHeaderHeight(double asked, const QString& title, QWidget* view) const {
    if (asked >= 0) return asked;
    const bool grouped = style_ == TableViewStyle::Grouped;
    if (!view && title.isEmpty())
        return grouped ? (sectionHeaderHeight_ >= 0 ? sectionHeaderHeight_ : groupedGap) : 0;
    if (sectionHeaderHeight_ >= 0) return sectionHeaderHeight_;
    if (view && title.isEmpty()) return view->height();
    return grouped ? 38 : 22;
}

// An asked height of 0 or more wins. With no view, a plain table gets 0 and a grouped one gets a
// set sectionFooterHeight_ or 0. With a view, a set sectionFooterHeight_ wins, else the view's own
// height.
double TableView::resolvedFooterHeight(double asked, QWidget* view) const {
    if (asked >= 0) return asked;
    const bool grouped = style_ == TableViewStyle::Grouped;
    if (!view) return grouped ? (sectionFooterHeight_ >= 0 ? sectionFooterHeight_ : 0) : 0;
    if (sectionFooterHeight_ >= 0) return sectionFooterHeight_;
    return view->height();
}

void TableView::reloadData() {
    // Catches a data source or delegate callback that calls reloadData from inside this reload.
    if (reloading_) {
        Log::platformError(
            QStringLiteral("TableView: reloadData called while the table asks its data source"));
        return;
    }
    reloading_ = true;
    needsReload_ = false;
    // Old index paths may no longer name the same rows, so the selection is dropped.
    selected_.reset();

    // Cells go back to the pool; cells and views that cannot be reused wait to see whether
    // the data source hands them out again.
    QList<QPointer<QWidget>> previous;
    for (Section& section : sections_) {
        previous << section.header << section.footer;
        for (auto& cell : section.cells) {
            if (!cell) continue;
            cell->hide();
            // A cell later taken from the pool starts unhighlighted and unselected.
            cell->setHighlighted(false);
            cell->setSelected(false);
            if (!cell->reuseIdentifier().isEmpty())
                pool_[cell->reuseIdentifier()] << cell;
            else
                previous << QPointer<QWidget>(cell.data());
        }
    }
    sections_.clear();

    // A callback may destroy the table. The QPointer then turns null, both loops stop, and no
    // member is touched afterwards.
    QPointer<TableView> self(this);
    // Negative counts read as zero, and no data source means no sections.
    const int sectionCount = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(this)) : 0;
    // Views that belong to the new sections; any view in previous that is not here gets deleted.
    QSet<QWidget*> kept;
    for (int s = 0; s < sectionCount && self; ++s) {
        Section section;
        const QString title = dataSource_->titleForHeaderInSection(this, s);
        QWidget* header = delegate_ ? delegate_->viewForHeaderInSection(this, s) : nullptr;
        // A title without a delegate view gets a header made by the table, so header is null only
        // when there is neither.
        if (!header && !title.isEmpty()) header = titleView(title);
        section.headerHeight = resolvedHeaderHeight(delegate_ ? delegate_->heightForHeaderInSection(this, s)
                                                              : TableViewDelegate::automaticDimension,
                                                    title, header);
        section.header = header;
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(this, s));
        for (int r = 0; r < rows && self; ++r) {
            const IndexPath path{s, r};
            double height = delegate_ ? delegate_->heightForRowAtIndexPath(this, path)
                                      : TableViewDelegate::automaticDimension;
            // Any negative height, automaticDimension included, means rowHeight_.
            if (height < 0) height = rowHeight_;
            TableViewCell* cell = dataSource_->cellForRowAtIndexPath(this, path);
            if (!cell) {
                Log::platformError(
                    QStringLiteral("TableView: the data source gave no cell for row %1 of section %2")
                        .arg(r)
                        .arg(s));
                // An empty cell fills the row, so the row count still matches
                // numberOfRowsInSection.
                cell = new TableViewCell;
            }
            section.rowHeights << height;
            section.cells << QPointer<TableViewCell>(cell);
        }
        QWidget* footer = delegate_ ? delegate_->viewForFooterInSection(this, s) : nullptr;
        section.footerHeight = resolvedFooterHeight(delegate_ ? delegate_->heightForFooterInSection(this, s)
                                                              : TableViewDelegate::automaticDimension,
                                                    footer);
        section.footer = footer;
        sections_ << section;
    }
    if (!self) return;

    // Runs only after every callback has returned, so adopting views and the pool bookkeeping
    // never interleave with the data source.
    for (Section& section : sections_) {
        for (QWidget* view : {section.header.data(), section.footer.data()}) {
            if (view) {
                adoptView(view);
                kept.insert(view);
            }
        }
        for (auto& cell : section.cells) {
            if (!cell) continue;
            // A cell the data source made or took from the pool is out of the pool now.
            for (auto& list : pool_)
                list.removeAll(cell);
            cell->setTableView(this);
            adoptView(cell);
            kept.insert(cell);
        }
    }
    // These are old headers, footers and identifier-less cells that the data source did not hand
    // out again. deleteLater defers the deletion to the event loop, so widgets the current call
    // chain still points at live until it returns.
    for (auto& view : previous) {
        if (view && !kept.contains(view)) {
            view->hide();
            view->deleteLater();
        }
    }
    reloading_ = false;
    // layoutRows returns early while reloading_ is set, so the layout for the new sections runs
    // once, here.
    layoutRows();
}

// Pops cells from the back of the identifier's list, drops those already destroyed (their QPointer
// is null), and calls prepareForReuse on the one it returns. An unknown identifier, or a list of
// only dead cells, gives nullptr, and the caller makes its own cell.
TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end()) return nullptr;
    while (!it->isEmpty()) {
        QPointer<TableViewCell> cell = it->takeLast();
        if (!cell) continue;
        cell->prepareForReuse();
        return cell;
    }
    return nullptr;
}

// Walks a running y from 0 and writes each section's top, rowTops and bottom. Example: a table
// header of 40 and one section with a 22 header, two 44 rows and a 0 footer give a top of 40,
// rowTops of 62 and 106, and a bottom of 150, which is also the content height.
void TableView::layoutRows() {
    // During a reload sections_ is only partly built.
    if (reloading_) return;
    const double w = width();
    double y = 0;
    if (tableHeader_) {
        tableHeader_->setGeometry(Rect{0, 0, w, double(tableHeader_->height())}.toQRect());
        y += tableHeader_->height();
    }
    const bool separators = separatorStyle_ == TableViewCellSeparatorStyle::SingleLine;
    for (Section& section : sections_) {
        section.top = y;
        if (section.header) {
            section.header->setGeometry(Rect{0, y, w, section.headerHeight}.toQRect());
            // A header sized 0 stays a child of the content but is hidden.
            section.header->setVisible(section.headerHeight > 0);
            // A title header made by the table stretches its label over the width.
            if (section.header->objectName() == QLatin1String("TableViewTitleHeader"))
                if (auto* label = section.header->findChild<Label*>(QString(), Qt::FindDirectChildrenOnly))
                    label->setFrame({15, 0, std::max(0.0, w - 30),
                                     section.headerHeight - (style_ == TableViewStyle::Grouped ? 6 : 0)});
        }
        y += section.headerHeight;
        section.rowTops.clear();
        for (int r = 0; r < section.cells.size(); ++r) {
            section.rowTops << y;
            const double h = section.rowHeights.at(r);
            if (TableViewCell* cell = section.cells.at(r)) {
                cell->setFrame({0, y, w, h});
                cell->separatorView()->setVisible(separators);
                cell->setSeparatorColor(separatorColor_);
                // In the grouped style the last row's separator runs edge to edge; all other
                // separators are inset by 15.
                const bool lastOfGroup = style_ == TableViewStyle::Grouped && r == section.cells.size() - 1;
                cell->setSeparatorInset(lastOfGroup ? 0 : 15);
            }
            y += h;
        }
        if (section.footer) {
            section.footer->setGeometry(Rect{0, y, w, section.footerHeight}.toQRect());
            section.footer->setVisible(section.footerHeight > 0);
        }
        y += section.footerHeight;
        section.bottom = y;
    }
    if (tableFooter_) {
        tableFooter_->setGeometry(Rect{0, y, w, double(tableFooter_->height())}.toQRect());
        y += tableFooter_->height();
    }
    setContentSize({w, y});
    // placeHeaders relies on the top and bottom just stored for each section.
    placeHeaders();
}

// Raises headers and footers above the cells, then positions each shown header. In the plain
// style, once the offset passes section.top, the header follows the offset but stops where its
// bottom meets the footer's top. Example: top 100, bottom 300, header 22, footer 0: an offset of
// 250 gives min(250, 278) = 250, and an offset of 290 gives 278.
void TableView::placeHeaders() {
    const double offset = contentOffset().y;
    for (Section& section : sections_) {
        for (QWidget* view : {section.header.data(), section.footer.data()}) {
            if (view) view->raise();
        }
        if (!section.header || section.headerHeight <= 0) continue;
        double y = section.top;
        if (style_ == TableViewStyle::Plain && offset > y)
            y = std::min(offset, section.bottom - section.footerHeight - section.headerHeight);
        section.header->move(0, int(std::lround(std::max(y, section.top))));
    }
}

void TableView::contentOffsetChanged() {
    // Grouped headers never move, so only the plain style reacts to scrolling.
    if (style_ == TableViewStyle::Plain) placeHeaders();
}

void TableView::resizeEvent(QResizeEvent* event) {
    ScrollView::resizeEvent(event);
    // Every frame depends on the table width.
    layoutRows();
}

void TableView::showEvent(QShowEvent* event) {
    ScrollView::showEvent(event);
    // Builds the rows on first show if no query has done so yet.
    ensureLoaded();
}

// Checks bounds against the recorded sections only, without triggering a reload.
bool TableView::isValid(IndexPath path) const {
    return path.section >= 0 && path.section < sections_.size() && path.row >= 0 &&
           path.row < sections_.at(path.section).cells.size();
}

int TableView::numberOfSections() {
    ensureLoaded();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    return section >= 0 && section < sections_.size() ? int(sections_.at(section).cells.size()) : 0;
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath path) {
    ensureLoaded();
    // data() is also null when the row's cell has been destroyed.
    return isValid(path) ? sections_.at(path.section).cells.at(path.row).data() : nullptr;
}

// A linear search over every row of every section.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
    ensureLoaded();
    if (!cell) return std::nullopt;
    for (int s = 0; s < sections_.size(); ++s) {
        const auto& cells = sections_.at(s).cells;
        for (int r = 0; r < cells.size(); ++r) {
            if (cells.at(r) == cell) return IndexPath{s, r};
        }
    }
    return std::nullopt;
}

// Returns the live cell of every row, not only those inside the visible area, because all rows are
// laid out.
QList<TableViewCell*> TableView::visibleCells() {
    ensureLoaded();
    QList<TableViewCell*> out;
    for (const Section& section : sections_) {
        for (const auto& cell : section.cells) {
            if (cell) out << cell.data();
        }
    }
    return out;
}

Rect TableView::rectForRowAtIndexPath(IndexPath path) {
    ensureLoaded();
    if (!isValid(path)) return {};
    const Section& section = sections_.at(path.section);
    // value() yields 0 for a row whose top has not been laid out yet.
    return {0, section.rowTops.value(path.row), double(width()), section.rowHeights.at(path.row)};
}

QWidget* TableView::headerViewForSection(int section) {
    ensureLoaded();
    return section >= 0 && section < sections_.size() ? sections_.at(section).header.data() : nullptr;
}

QWidget* TableView::footerViewForSection(int section) {
    ensureLoaded();
    return section >= 0 && section < sections_.size() ? sections_.at(section).footer.data() : nullptr;
}

void TableView::selectRowAtIndexPath(IndexPath path, bool) {
    ensureLoaded();
    if (!isValid(path)) return;
    // Only one row is selected at a time, so the previous cell is unmarked before the new one is
    // marked.
    if (selected_ && *selected_ != path) {
        if (TableViewCell* old = cellForRowAtIndexPath(*selected_)) old->setSelected(false);
    }
    selected_ = path;
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool) {
    ensureLoaded();
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(false);
    // The recorded selection is cleared only when it is this path; deselecting another row just
    // unmarks its cell.
    if (selected_ == path) selected_.reset();
}

void TableView::simulateTapOnRow(IndexPath path) {
    TableViewCell* cell = cellForRowAtIndexPath(path);
    if (!cell) {
        Log::platformError(
            QStringLiteral("TableView: no row %1 in section %2 to tap").arg(path.row).arg(path.section));
        return;
    }
    // The tap lands at the cell's center.
    TouchTracker::simulateTap(cell, QPointF(cell->width() / 2.0, cell->height() / 2.0));
}

// Taps do nothing when selection is off, and a cell no longer in the table is ignored. The
// selection is set before the delegate is told, so indexPathForSelectedRow already reports the row
// inside didSelectRowAtIndexPath.
void TableView::cellTapped(TableViewCell* cell) {
    if (!allowsSelection_) return;
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (!path) return;
    selectRowAtIndexPath(*path, false);
    if (delegate_) delegate_->didSelectRowAtIndexPath(this, *path);
}
