/*
 * Lays out sections of rows in a vertical scroll view. It asks a data source and a delegate for
 * counts, heights, cells and section views, and keeps cells only for rows near the visible window.
 * reloadData asks for every height once and stores them per section. layoutRows turns those
 * heights into absolute tops and sets the content size. tileRows runs on every offset change: it
 * finds the rows in a margin around the window, retires cells that left into a pool keyed by reuse
 * identifier, and asks for cells for the rows that arrived. Any callback may delete or scroll the
 * table, so the reloading_ and tiling_ flags and QPointer checks stop reentry and use after
 * deletion.
 */
#include "TableView.h"

#include "Image.h"
#include "Label.h"
#include "Log.h"
#include "TouchTracker.h"

#include <QSet>

namespace {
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
    // Changing the style only marks the table stale; nothing is rebuilt until ensureLoaded runs.
    needsReload_ = true;
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    // This only marks the table stale. A hidden table reloads in showEvent or on the first query,
    // and a visible one reloads on the queued call, so setting the source and the delegate in one
    // turn costs a single reload.
    needsReload_ = true;
    // A table on screen picks up its new rows at the next turn of the run loop, as on the phone.
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
    // The delegate is also passed to the scroll view, so the same object receives scroll
    // callbacks.
    ScrollView::setDelegate(delegate);
    needsReload_ = true;
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    layoutRows();
}

void TableView::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    layoutRows();
}

void TableView::adoptView(QWidget* view) {
    QWidget* content = contentContainer();
    // Cells and section views all live in the scroll content, so they move with the offset.
    if (view->parentWidget() != content) view->setParent(content);
    view->show();
}

void TableView::setTableHeaderView(QWidget* view) {
    // A replaced header is only hidden; it is neither deleted nor reparented.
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
    // Nothing happens while a reload is running, so a callback that queries the table sees what is
    // built so far instead of restarting the reload.
    if (needsReload_ && !reloading_) reloadData();
}

QWidget* TableView::titleView(const QString& title) {
    // The heights, 38 grouped and 22 plain, match the title defaults in resolvedHeaderHeight.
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

// The order is: an explicit delegate height; then, for a section with neither a view nor a title,
// the grouped gap or sectionHeaderHeight_ in grouped style and 0 in plain; then
// sectionHeaderHeight_; then a custom view's own height; then the title height. For example, a
// grouped section with no header view, no title and a negative sectionHeaderHeight_ gets 18.
double TableView::resolvedHeaderHeight(double asked, const QString& title, QWidget* view) const {
    if (asked >= 0) return asked;
    const bool grouped = style_ == TableViewStyle::Grouped;
    if (!view && title.isEmpty())
        return grouped ? (sectionHeaderHeight_ >= 0 ? sectionHeaderHeight_ : groupedGap) : 0;
    if (sectionHeaderHeight_ >= 0) return sectionHeaderHeight_;
    if (view && title.isEmpty()) return view->height();
    return grouped ? 38 : 22;
}

// Footers follow the same order, except that a footer with no view is 0 unless the table is
// grouped and sectionFooterHeight_ is set.
double TableView::resolvedFooterHeight(double asked, QWidget* view) const {
    if (asked >= 0) return asked;
    const bool grouped = style_ == TableViewStyle::Grouped;
    if (!view) return grouped ? (sectionFooterHeight_ >= 0 ? sectionFooterHeight_ : 0) : 0;
    if (sectionFooterHeight_ >= 0) return sectionFooterHeight_;
    return view->height();
}

void TableView::reloadData() {
    // Reentry from a callback is refused and logged. tiling_ covers calls made while tileRows asks
    // for cells.
    if (reloading_ || tiling_) {
        Log::platformError(
            QStringLiteral("TableView: reloadData called while the table asks its data source"));
        return;
    }
    reloading_ = true;
    needsReload_ = false;
    // The selection is dropped because an index path may mean a different row after a reload.
    selected_.reset();

    // Cells go back to the pool; header and footer views wait to see whether the delegate
    // hands them out again.
    for (auto& cell : live_) {
        if (cell) retireCell(cell);
    }
    live_.clear();
    // The old section views are set aside. A delegate that hands back the same view object keeps
    // it; the others are deleted at the end.
    QList<QPointer<QWidget>> previous;
    for (Section& section : sections_) {
        if (section.header) previous << section.header;
        if (section.footer) previous << section.footer;
    }
    sections_.clear();
    firstPlacedSection_ = endPlacedSection_ = 0;

    // Every height once, and the views of a section only where the table must see them to
    // size it; the cells come when their rows come into view.
    QPointer<TableView> self(this);
    // A negative count from the data source is treated as zero.
    const int sectionCount = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(this)) : 0;
    QList<Section> sections;
    sections.reserve(sectionCount);
    for (int s = 0; s < sectionCount && self; ++s) {
        Section section;
        section.title = dataSource_->titleForHeaderInSection(this, s);
        const double headerAsked =
            delegate_ ? delegate_->heightForHeaderInSection(this, s) : TableViewDelegate::automaticDimension;
        // An explicit height avoids asking for the view now; sectionHeader fetches it when the
        // section first comes into the window.
        if (headerAsked >= 0) {
            section.headerHeight = headerAsked;
        } else {
            QWidget* header = delegate_ ? delegate_->viewForHeaderInSection(this, s) : nullptr;
            if (!header && !section.title.isEmpty()) header = titleView(section.title);
            section.header = header;
            section.headerAsked = true;
            section.headerHeight = resolvedHeaderHeight(headerAsked, section.title, header);
        }
        const int rows = std::max(0, dataSource_->numberOfRowsInSection(this, s));
        // Every row starts at rowHeight_. The delegate overrides a row only with a non-negative
        // height, so a negative answer keeps the default.
        section.rowHeights.resize(rows, rowHeight_);
        if (delegate_) {
            double* heights = section.rowHeights.data();
            for (int r = 0; r < rows && self; ++r) {
                const double height = delegate_->heightForRowAtIndexPath(this, IndexPath{s, r});
                if (height >= 0) heights[r] = height;
            }
        }
        // The delegate may delete the table in any callback. Each loop stops on self, and the
        // method returns before touching members.
        if (!self) return;
        const double footerAsked =
            delegate_ ? delegate_->heightForFooterInSection(this, s) : TableViewDelegate::automaticDimension;
        if (footerAsked >= 0) {
            section.footerHeight = footerAsked;
        } else {
            QWidget* footer = delegate_ ? delegate_->viewForFooterInSection(this, s) : nullptr;
            section.footer = footer;
            section.footerAsked = true;
            section.footerHeight = resolvedFooterHeight(footerAsked, footer);
        }
        sections << section;
    }
    if (!self) return;
    // Sections are built in a local list and moved in only at the end.
    sections_ = std::move(sections);
    for (Section& section : sections_) {
        for (QWidget* view : {section.header.data(), section.footer.data()}) {
            if (view) {
                // The views are adopted but hidden; placeSectionViews shows them only for sections
                // in the window.
                adoptView(view);
                view->hide();
            }
        }
    }
    // The flag is cleared before layoutRows, which returns early while reloading_ is set.
    reloading_ = false;
    layoutRows();
    if (!self) return;

    // Views of the last reload that were not handed out again for the sections now placed
    // are no longer shown.
    QSet<QWidget*> kept;
    for (const Section& section : sections_) {
        if (section.header) kept.insert(section.header);
        if (section.footer) kept.insert(section.footer);
    }
    // A previous view that was not handed back is hidden and deleted later, so a delegate that
    // caches views must return the same object to keep it.
    for (auto& view : previous) {
        if (view && !kept.contains(view)) {
            view->hide();
            view->deleteLater();
        }
    }
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end()) return nullptr;
    // Entries for cells destroyed elsewhere are dropped as they surface. The cell returned has
    // left the pool and has been prepared for reuse.
    while (!it->isEmpty()) {
        QPointer<TableViewCell> cell = it->takeLast();
        if (!cell) continue;
        cell->prepareForReuse();
        return cell;
    }
    return nullptr;
}

void TableView::layoutRows() {
    if (reloading_) return;
    const double w = width();
    // Tops accumulate down from 0: the table header, then each section's header, rows and footer,
    // then the table footer. For example, a 40-high table header and one section with a 22 header,
    // rows of 44 and 44 and a 0 footer give row tops 62 and 106 and a section bottom of 150.
    double y = 0;
    if (tableHeader_) {
        tableHeader_->setGeometry(Rect{0, 0, w, double(tableHeader_->height())}.toQRect());
        y += tableHeader_->height();
    }
    for (Section& section : sections_) {
        section.top = y;
        y += section.headerHeight;
        const qsizetype rows = section.rowHeights.size();
        section.rowTops.resize(rows);
        double* tops = section.rowTops.data();
        const double* heights = section.rowHeights.constData();
        for (qsizetype r = 0; r < rows; ++r) {
            tops[r] = y;
            y += heights[r];
        }
        y += section.footerHeight;
        section.bottom = y;
    }
    if (tableFooter_) {
        tableFooter_->setGeometry(Rect{0, y, w, double(tableFooter_->height())}.toQRect());
        y += tableFooter_->height();
    }
    // A shorter content may move the offset back (and tile the rows there); tiling again
    // then only places what is already there.
    QPointer<TableView> self(this);
    // Setting the size can clamp the offset and trigger tiling through contentOffsetChanged, and
    // the table may not survive that.
    setContentSize({w, y});
    if (!self) return;
    // Live cells are given their new frames here because tiling skips rows that already have a
    // cell.
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
        if (it.value() && isValid(it.key())) placeCell(it.value(), it.key());
    }
    // Tiling places every section view in the window again, at its new place and width.
    tileRows();
}

int TableView::sectionAt(double y) const {
    const auto it = std::partition_point(sections_.cbegin(), sections_.cend(),
                                         [y](const Section& section) { return section.bottom < y; });
    return int(it - sections_.cbegin());
}

void TableView::tileRows() {
    if (reloading_ || tiling_) return;
    tiling_ = true;
    QPointer<TableView> self(this);
    // A data source that scrolls the table while it hands out cells gets its new rows too.
    for (int pass = 0; pass < 3 && self; ++pass) {
        const double offset = contentOffset().y;
        // Rows just outside the view have cells too, so a small scroll finds them ready.
        const double margin = std::max(44.0, height() / 4.0);
        const double top = offset - margin, bottom = offset + height() + margin;

        QList<IndexPath> wanted;
        const int firstSection = sectionAt(top);
        int endSection = firstSection;
        for (int s = firstSection; s < sections_.size() && sections_.at(s).top < bottom; ++s) {
            endSection = s + 1;
            const Section& section = sections_.at(s);
            const auto& tops = section.rowTops;
            const auto& heights = section.rowHeights;
            // The first row that ends below the top of the window.
            qsizetype r = std::partition_point(tops.cbegin(), tops.cend(),
                                               [&](const double& rowTop) {
                                                   // partition_point hands over only the value, so the
                                                   // index comes from the element's address; rowTops
                                                   // and rowHeights are parallel arrays.
                                                   const qsizetype i = &rowTop - tops.constData();
                                                   return rowTop + heights.at(i) <= top;
                                               }) -
                          tops.cbegin();
            // Rows are collected section by section and row by row, the order the binary_search
            // below relies on.
            for (; r < tops.size() && tops.at(r) < bottom; ++r)
                wanted << IndexPath{s, int(r)};
        }

        // Rows that left go back first, so their cells can serve the rows that came.
        for (auto it = live_.begin(); it != live_.end();) {
            if (std::binary_search(wanted.cbegin(), wanted.cend(), it.key())) {
                ++it;
                continue;
            }
            // Retiring before asking for new cells lets dequeueReusableCellWithIdentifier hand the
            // same cells out again in this pass.
            if (it.value()) retireCell(it.value());
            it = live_.erase(it);
        }
        for (const IndexPath& path : wanted) {
            if (live_.contains(path)) continue;
            // The data source may do anything here, including deleting the table.
            TableViewCell* cell = dataSource_ ? dataSource_->cellForRowAtIndexPath(this, path) : nullptr;
            if (!self) return;
            if (!cell) {
                Log::platformError(
                    QStringLiteral("TableView: the data source gave no cell for row %1 of section %2")
                        .arg(path.row)
                        .arg(path.section));
                // A missing cell is replaced by a blank one, marked so that retireCell deletes it
                // rather than leaving it when it has no reuse identifier.
                cell = new TableViewCell;
                cell->setProperty("tableMadeCell", true);
            }
            // A cell the data source made or took from the pool is out of the pool now.
            if (!cell->reuseIdentifier().isEmpty()) {
                auto pooled = pool_.find(cell->reuseIdentifier());
                // A cell still listed in the pool is removed from it, so the pool never hands out
                // a live cell.
                if (pooled != pool_.end()) pooled->removeAll(cell);
            }
            cell->setTableView(this);
            live_.insert(path, cell);
            placeCell(cell, path);
            cell->setSelected(selected_ == path);
            adoptView(cell);
        }

        // Section views: those of sections in the window are placed, the others hidden.
        for (int s = firstPlacedSection_; s < std::min<int>(endPlacedSection_, int(sections_.size())); ++s) {
            if (s >= firstSection && s < endSection) continue;
            for (QWidget* view : {sections_[s].header.data(), sections_[s].footer.data()}) {
                if (view) view->hide();
            }
        }
        firstPlacedSection_ = firstSection;
        endPlacedSection_ = endSection;
        placeSectionViews();
        if (!self) return;
        // The comparison is exact, so any change a callback makes to the offset costs another
        // pass.
        if (contentOffset().y == offset) break;
    }
    tiling_ = false;
}

void TableView::placeCell(TableViewCell* cell, IndexPath path) {
    const Section& section = sections_.at(path.section);
    // The frame comes straight from the cached tops and heights, so layoutRows must have run since
    // the last reload.
    cell->setFrame({0, section.rowTops.at(path.row), double(width()), section.rowHeights.at(path.row)});
    cell->separatorView()->setVisible(separatorStyle_ == TableViewCellSeparatorStyle::SingleLine);
    cell->setSeparatorColor(separatorColor_);
    // In grouped style, the last row of each section gets a full-width separator; every other row
    // is inset by 15.
    const bool lastOfGroup = style_ == TableViewStyle::Grouped && path.row == section.rowHeights.size() - 1;
    cell->setSeparatorInset(lastOfGroup ? 0 : 15);
}

// Cells with a reuse identifier go to the pool, hidden and reset. Table-made placeholders are
// deleted. Any other cell is only hidden and left to its maker.
void TableView::retireCell(TableViewCell* cell) {
    cell->hide();
    cell->setHighlighted(false);
    cell->setSelected(false);
    if (!cell->reuseIdentifier().isEmpty())
        pool_[cell->reuseIdentifier()] << cell;
    else if (cell->property("tableMadeCell").toBool())
        cell->deleteLater();
}

// Called while tiling, when no reload can change the sections under us.
QWidget* TableView::sectionHeader(int s) {
    // Each section is asked once per reload. headerAsked stays true even when the delegate returns
    // nothing, so a section without a header is not asked again.
    if (!sections_.at(s).headerAsked) {
        sections_[s].headerAsked = true;
        QPointer<TableView> self(this);
        QWidget* header = delegate_ ? delegate_->viewForHeaderInSection(this, s) : nullptr;
        if (!self) return nullptr;
        // A title with no custom view gets the table's own title header.
        if (!header && !sections_.at(s).title.isEmpty()) header = titleView(sections_.at(s).title);
        if (header) adoptView(header);
        sections_[s].header = header;
    }
    return sections_.at(s).header.data();
}

QWidget* TableView::sectionFooter(int s) {
    if (!sections_.at(s).footerAsked) {
        sections_[s].footerAsked = true;
        QPointer<TableView> self(this);
        QWidget* footer = delegate_ ? delegate_->viewForFooterInSection(this, s) : nullptr;
        if (!self) return nullptr;
        if (footer) adoptView(footer);
        sections_[s].footer = footer;
    }
    return sections_.at(s).footer.data();
}

void TableView::placeSectionViews() {
    const double w = width();
    QPointer<TableView> self(this);
    for (int s = firstPlacedSection_; s < endPlacedSection_ && s < sections_.size(); ++s) {
        QWidget* header = sectionHeader(s);
        // The check is repeated after each delegate call, returning if the table is gone or now
        // has fewer sections.
        if (!self || s >= sections_.size()) return;
        QWidget* footer = sectionFooter(s);
        if (!self || s >= sections_.size()) return;
        const Section& section = sections_.at(s);
        if (header) {
            header->setGeometry(Rect{0, section.top, w, section.headerHeight}.toQRect());
            // A view with zero height is hidden rather than left as a collapsed widget.
            header->setVisible(section.headerHeight > 0);
            // A title header made by the table stretches its label over the width.
            if (header->objectName() == QLatin1String("TableViewTitleHeader"))
                if (auto* label = header->findChild<Label*>(QString(), Qt::FindDirectChildrenOnly))
                    label->setFrame({15, 0, std::max(0.0, w - 30),
                                     section.headerHeight - (style_ == TableViewStyle::Grouped ? 6 : 0)});
        }
        if (footer) {
            footer->setGeometry(
                Rect{0, section.bottom - section.footerHeight, w, section.footerHeight}.toQRect());
            footer->setVisible(section.footerHeight > 0);
        }
    }
    placeHeaders();
}

void TableView::placeHeaders() {
    const double offset = contentOffset().y;
    for (int s = firstPlacedSection_; s < endPlacedSection_ && s < sections_.size(); ++s) {
        const Section& section = sections_.at(s);
        for (QWidget* view : {section.header.data(), section.footer.data()}) {
            // Raising puts section views above the cells, so a pinned header covers the rows that
            // scroll under it.
            if (view) view->raise();
        }
        if (!section.header || section.headerHeight <= 0) continue;
        double y = section.top;
        // Plain style pins the header to the top of the window while its section scrolls past,
        // stopping where it would overlap the section's footer. For example, a section top of 100,
        // bottom of 400, header of 22 and footer of 0 give y 250 at offset 250 and y 378 at offset
        // 390.
        if (style_ == TableViewStyle::Plain && offset > y)
            y = std::min(offset, section.bottom - section.footerHeight - section.headerHeight);
        // The max keeps the header from moving above its section's top.
        section.header->move(0, int(std::lround(std::max(y, section.top))));
    }
}

void TableView::contentOffsetChanged() {
    tileRows();
}

void TableView::resizeEvent(QResizeEvent* event) {
    ScrollView::resizeEvent(event);
    layoutRows();
}

void TableView::showEvent(QShowEvent* event) {
    ScrollView::showEvent(event);
    ensureLoaded();
}

bool TableView::isValid(IndexPath path) const {
    return path.section >= 0 && path.section < sections_.size() && path.row >= 0 &&
           path.row < sections_.at(path.section).rowHeights.size();
}

int TableView::numberOfSections() {
    ensureLoaded();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    return section >= 0 && section < sections_.size() ? int(sections_.at(section).rowHeights.size()) : 0;
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath path) {
    ensureLoaded();
    // Only a row with a live cell returns one; a valid row outside the window gives null.
    return live_.value(path).data();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) {
    ensureLoaded();
    if (!cell) return std::nullopt;
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
        if (it.value() == cell) return it.key();
    }
    return std::nullopt;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    const double top = contentOffset().y, bottom = top + height();
    QList<IndexPath> out;
    for (auto it = live_.cbegin(); it != live_.cend(); ++it) {
        const Rect r = rectForRowAtIndexPath(it.key());
        // A zero-height row counts as visible when its top lies inside the window, since its maxY
        // equals its top.
        if (it.value() && r.y < bottom && (r.maxY() > top || (r.height == 0 && r.y >= top))) out << it.key();
    }
    return out;
}

QList<TableViewCell*> TableView::visibleCells() {
    QList<TableViewCell*> out;
    for (const IndexPath& path : indexPathsForVisibleRows())
        out << live_.value(path).data();
    return out;
}

Rect TableView::rectForRowAtIndexPath(IndexPath path) {
    ensureLoaded();
    if (!isValid(path)) return {};
    const Section& section = sections_.at(path.section);
    return {0, section.rowTops.value(path.row), double(width()), section.rowHeights.at(path.row)};
}

void TableView::scrollToRowAtIndexPath(IndexPath path, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!isValid(path)) {
        Log::platformError(
            QStringLiteral("TableView: no row %1 in section %2 to scroll to").arg(path.row).arg(path.section));
        return;
    }
    const Rect row = rectForRowAtIndexPath(path);
    const double h = height();
    double y = contentOffset().y;
    switch (position) {
    case TableViewScrollPosition::Top:
        y = row.y;
        break;
    case TableViewScrollPosition::Middle:
        // For example, a 44-high row at 500 in a 600-high table gives 500 + 22 - 300 = 222. None
        // leaves the offset alone when the row is already fully inside the window.
        y = row.y + row.height / 2 - h / 2;
        break;
    case TableViewScrollPosition::Bottom:
        y = row.maxY() - h;
        break;
    case TableViewScrollPosition::None:
        if (row.y < y)
            y = row.y;
        else if (row.maxY() > y + h)
            y = row.maxY() - h;
        break;
    }
    // The offset is clamped to the scrollable range, so a row near either end may not reach the
    // requested position.
    y = std::clamp(y, 0.0, std::max(0.0, contentSize().height - h));
    setContentOffset({contentOffset().x, y}, animated);
}

QWidget* TableView::headerViewForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= sections_.size()) return nullptr;
    return sections_.at(section).header.data();
}

QWidget* TableView::footerViewForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= sections_.size()) return nullptr;
    return sections_.at(section).footer.data();
}

void TableView::selectRowAtIndexPath(IndexPath path, bool) {
    ensureLoaded();
    if (!isValid(path)) return;
    // Only the previous selection's cell, if it is live, is deselected. A row outside the window
    // gets its state when tileRows makes its cell from selected_.
    if (selected_ && *selected_ != path) {
        if (TableViewCell* old = cellForRowAtIndexPath(*selected_)) old->setSelected(false);
    }
    selected_ = path;
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(true);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool) {
    ensureLoaded();
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) cell->setSelected(false);
    if (selected_ == path) selected_.reset();
}

void TableView::simulateTapOnRow(IndexPath path) {
    TableViewCell* cell = cellForRowAtIndexPath(path);
    if (!cell) {
        Log::platformError(
            QStringLiteral("TableView: no row %1 in section %2 to tap").arg(path.row).arg(path.section));
        return;
    }
    // The tap lands at the centre of the live cell; a row outside the window has no cell and is
    // only logged.
    TouchTracker::simulateTap(cell, QPointF(cell->width() / 2.0, cell->height() / 2.0));
}

void TableView::cellTapped(TableViewCell* cell) {
    // With selection off, taps neither select a row nor reach the delegate.
    if (!allowsSelection_) return;
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (!path) return;
    // The row is selected before the delegate hears of it, so the delegate sees it already
    // selected and may deselect it.
    selectRowAtIndexPath(*path, false);
    if (delegate_) delegate_->didSelectRowAtIndexPath(this, *path);
}
