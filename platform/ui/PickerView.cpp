/*
 * Shows spinning columns of rows. Columns come from the data source and load lazily through
 * ensureLoaded; each Column keeps its row count, selected row, a fractional position the wheel is
 * turned to and, when the delegate gives views, the row views inside a clip widget plus a few
 * spares for reuse. Columns without views have the delegate's titles painted. Presses, drags and
 * the mouse wheel move the position and end in settle(), which snaps to a whole row and tells the
 * delegate of a new selection.
 */
#include "PickerView.h"

#include "Image.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
constexpr double sideMargin = 8;
constexpr double columnGap = 4;
// A finger must move this far before a press turns the wheel instead of picking a row.
constexpr double turnSlop = 4;
const QColor bandColor(242, 242, 245);
const QColor bandLineColor(200, 199, 204);
} // namespace

PickerView::PickerView(QWidget* parent) : View(parent) {
    init();
    resize(320, 216);
}

PickerView::PickerView(const Rect& frame, QWidget* parent) : View(parent) {
    init();
    setFrame(frame);
}

void PickerView::init() {
    // The wheels turn under the finger themselves; a scroll view around them stays put.
    setProperty("ownsDrags", true);
}

void PickerView::setDataSource(PickerViewDataSource* dataSource) {
    dataSource_ = dataSource;
    // Changing the source or delegate only marks the columns stale; they reload on next use.
    loaded_ = false;
    update();
}

void PickerView::setDelegate(PickerViewDelegate* delegate) {
    delegate_ = delegate;
    loaded_ = false;
    update();
}

void PickerView::ensureLoaded() {
    if (!loaded_) reloadAllComponents();
}

int PickerView::numberOfComponents() {
    ensureLoaded();
    return int(columns_.size());
}

int PickerView::numberOfRowsInComponent(int component) {
    ensureLoaded();
    return component >= 0 && component < columns_.size() ? columns_.at(component).rows : 0;
}

int PickerView::selectedRowInComponent(int component) {
    ensureLoaded();
    // -1 stands for no such component or a component without rows.
    return component >= 0 && component < columns_.size() ? columns_.at(component).selected : -1;
}

void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    if (component < 0 || component >= columns_.size() || columns_.at(component).rows == 0) return;
    // Out-of-range rows are clamped in settle; the delegate is not told.
    settle(component, row, false);
}

void PickerView::reloadAllComponents() {
    loaded_ = true;
    // A negative count from the data source counts as none.
    const int count = dataSource_ ? std::max(0, dataSource_->numberOfComponentsInPickerView(this)) : 0;
    while (columns_.size() > count) {
        Column gone = columns_.takeLast();
        // Deleting the clip also deletes the row views that are its children.
        delete gone.clip;
    }
    while (columns_.size() < count) {
        Column column;
        column.clip = new QWidget(this);
        // Clips let mouse events through, so presses reach the picker rather than row views.
        column.clip->setAttribute(Qt::WA_TransparentForMouseEvents);
        column.clip->show();
        columns_ << column;
    }
    for (int c = 0; c < count; ++c) {
        // -1 means not yet known, so updateRowViews asks the delegate for views again; 0 means it
        // declined, 1 that it gave one.
        columns_[c].usesViews = -1;
        columns_[c].rowHeight = defaultRowHeight;
        if (delegate_) {
            const double h = delegate_->rowHeightForComponent(this, c);
            if (h > 0) columns_[c].rowHeight = h;
        }
    }
    // Columns are laid out before rows load, since row views are placed by column width.
    layoutColumns();
    for (int c = 0; c < count; ++c)
        loadComponent(c);
    update();
}

void PickerView::reloadComponent(int component) {
    // Before the first load one component cannot load alone, so everything loads.
    if (!loaded_) {
        reloadAllComponents();
        return;
    }
    if (component < 0 || component >= columns_.size()) return;
    loadComponent(component);
    update();
}

void PickerView::loadComponent(int c) {
    Column& column = columns_[c];
    column.rows = dataSource_ ? std::max(0, dataSource_->numberOfRowsInComponent(this, c)) : 0;
    // The selection survives a reload, clamped into the new row count: selected 7 with 5 rows
    // becomes 4, with no rows -1.
    if (column.rows == 0)
        column.selected = -1;
    else
        column.selected = std::clamp(column.selected, 0, column.rows - 1);
    // The wheel jumps to the selection; with no rows it rests at 0.
    column.position = std::max(0, column.selected);
    // Every row is asked for again: the views shown so far become spares.
    for (auto& view : column.views) {
        if (view) {
            view->hide();
            column.spare << view;
        }
    }
    column.views.clear();
    updateRowViews(c);
}

void PickerView::layoutColumns() {
    const int n = int(columns_.size());
    if (n == 0) return;
    QList<double> widths;
    double given = 0;
    bool allGiven = delegate_ != nullptr;
    for (int c = 0; c < n; ++c) {
        const double w =
            delegate_ ? delegate_->widthForComponent(this, c) : PickerViewDelegate::automaticDimension;
        widths << w;
        // A negative width asks for an automatic share.
        if (w < 0)
            allGiven = false;
        else
            given += w;
    }
    const double usable = std::max(0.0, width() - 2 * sideMargin - (n - 1) * columnGap);
    double x = sideMargin;
    if (allGiven) {
        // With every width given the block is centred: width 320 with two 100-point columns and a
        // 4-point gap starts at x 58.
        x = std::max(0.0, (width() - given - (n - 1) * columnGap) / 2);
    } else {
        // Columns without a width share what the others leave.
        int automatic = 0;
        double fixed = 0;
        for (double w : widths) {
            if (w < 0)
                ++automatic;
            else
                fixed += w;
        }
        // Width 320, three columns with one fixed at 100: usable is 320 - 16 - 8 = 296, and the
        // two others get 98 each.
        const double share = automatic ? std::max(0.0, usable - fixed) / automatic : 0;
        for (double& w : widths) {
            if (w < 0) w = share;
        }
    }
    for (int c = 0; c < n; ++c) {
        Column& column = columns_[c];
        column.x = x;
        column.width = widths.at(c);
        // Each clip covers its column's full height, so row views are cut at the column edges.
        column.clip->setGeometry(QRectF(column.x, 0, column.width, height()).toAlignedRect());
        x += column.width + columnGap;
    }
    for (int c = 0; c < n; ++c)
        updateRowViews(c);
}

double PickerView::rowCentre(const Column& column, int row) const {
    // Height 216, row height 32, position 2.5: row 3 is centred at 108 + 16 = 124 and row 2 at 92.
    return height() / 2.0 + (row - column.position) * column.rowHeight;
}

void PickerView::updateRowViews(int c) {
    Column& column = columns_[c];
    // No delegate, or the delegate declined views for this column: its titles are painted instead.
    if (!delegate_ || column.usesViews == 0) return;
    // Rows within half the height plus one row of the centre are kept, so a row sliding in is
    // ready; height 216, row height 36, position 5 gives rows 1 to 9.
    const double reach = height() / 2.0 + column.rowHeight;
    const int first = std::max(0, int(std::floor(column.position - reach / column.rowHeight)));
    const int last = std::min(column.rows - 1, int(std::ceil(column.position + reach / column.rowHeight)));
    // Rows that went out of sight give their views up for reuse.
    for (auto it = column.views.begin(); it != column.views.end();) {
        if (it.key() < first || it.key() > last || !it.value()) {
            if (it.value()) {
                it.value()->hide();
                column.spare << it.value();
            }
            it = column.views.erase(it);
        } else {
            ++it;
        }
    }
    QPointer<PickerView> self(this);
    for (int row = first; row <= last; ++row) {
        QPointer<QWidget> view = column.views.value(row);
        if (!view) {
            QPointer<QWidget> offered;
            // Spares may have been deleted elsewhere; dead pointers are skipped until a live one
            // or none is found.
            while (!column.spare.isEmpty() && !offered)
                offered = column.spare.takeLast();
            QWidget* made = delegate_->viewForRow(this, row, c, offered);
            // The delegate may destroy the picker; nothing of it is touched after that.
            if (!self) return;
            // A spare the delegate did not return is thrown away rather than kept.
            if (offered && offered != made) offered->deleteLater();
            if (!made) {
                // A null view switches the column to painted titles until reloadAllComponents asks
                // again.
                column.usesViews = 0;
                return;
            }
            column.usesViews = 1;
            if (made->parentWidget() != column.clip) made->setParent(column.clip);
            // Made views let mouse events through so drags reach the picker.
            made->setAttribute(Qt::WA_TransparentForMouseEvents);
            column.views.insert(row, made);
            view = made;
        }
        const double w = view->width(), h = view->height();
        // Each view keeps its own size and is centred in its column on its row's centre.
        view->setGeometry(
            QRectF((column.width - w) / 2, rowCentre(column, row) - h / 2, w, h).toAlignedRect());
        view->show();
    }
    // Spares beyond what a turn of the wheel could use are let go.
    while (column.spare.size() > 4) {
        QPointer<QWidget> extra = column.spare.takeFirst();
        if (extra) extra->deleteLater();
    }
}

QWidget* PickerView::viewForRow(int row, int component) {
    ensureLoaded();
    if (component < 0 || component >= columns_.size()) return nullptr;
    // Only rows currently within reach have a view; others give null.
    return columns_.at(component).views.value(row).data();
}

Rect PickerView::rectForRow(int row, int component) {
    ensureLoaded();
    if (component < 0 || component >= columns_.size()) return {};
    const Column& column = columns_.at(component);
    // In picker coordinates, at the row's place for the wheel's current position.
    return {column.x, rowCentre(column, row) - column.rowHeight / 2, column.width, column.rowHeight};
}

void PickerView::settle(int c, int row, bool tellDelegate) {
    Column& column = columns_[c];
    if (column.rows == 0) return;
    // Clamped, so selectRow(99) with 5 rows picks row 4; the delegate hears only of a real change.
    row = std::clamp(row, 0, column.rows - 1);
    const int before = column.selected;
    column.selected = row;
    // The position snaps to the whole row, ending any partial turn.
    column.position = row;
    updateRowViews(c);
    update();
    if (tellDelegate && row != before && delegate_) delegate_->didSelectRow(this, row, c);
}

int PickerView::columnAt(double x) const {
    for (int c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_.at(c);
        // Half the gap on each side belongs to a column, so a point between columns picks the
        // nearer one; the side margins pick none.
        if (x >= column.x - columnGap / 2 && x < column.x + column.width + columnGap / 2) return c;
    }
    return -1;
}

void PickerView::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // Before the first load, layout is left to the load itself.
    if (loaded_) layoutColumns();
}

void PickerView::showEvent(QShowEvent* event) {
    View::showEvent(event);
    ensureLoaded();
}

void PickerView::paintEvent(QPaintEvent* event) {
    View::paintEvent(event);
    if (!loaded_) {
        // Rows are made outside painting.
        QMetaObject::invokeMethod(
            this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
        return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The selection band uses the first column's row height for every column.
    const double bandHeight = columns_.isEmpty() ? defaultRowHeight : columns_.first().rowHeight;
    const QRectF band(0, (height() - bandHeight) / 2, width(), bandHeight);
    p.fillRect(band, bandColor);
    p.fillRect(QRectF(0, band.top(), width(), 1), bandLineColor);
    p.fillRect(QRectF(0, band.bottom() - 1, width(), 1), bandLineColor);
    if (!delegate_) return;
    for (int c = 0; c < columns_.size(); ++c) {
        const Column& column = columns_.at(c);
        // Columns showing views, or without rows, draw no titles.
        if (column.usesViews == 1 || column.rows == 0) continue;
        QFont font = Font::systemFontOfSize(std::clamp(column.rowHeight * 0.6, 13.0, 21.0));
        p.setFont(font);
        const QFontMetricsF metrics(font);
        const double reach = height() / 2.0 + column.rowHeight;
        const int first = std::max(0, int(std::floor(column.position - reach / column.rowHeight)));
        const int last =
            std::min(column.rows - 1, int(std::ceil(column.position + reach / column.rowHeight)));
        p.save();
        p.setClipRect(QRectF(column.x, 0, column.width, height()));
        for (int row = first; row <= last; ++row) {
            const QString title = delegate_->titleForRow(this, row, c);
            if (title.isEmpty()) continue;
            // Rows fade as they turn away from the band.
            const double distance = std::abs(row - column.position);
            QColor color = distance < 0.5 ? QColor(Qt::black) : QColor(80, 80, 85);
            // A row 1 away draws at alpha 0.65, 2 away at 0.45; from 3.25 away the floor of 0.2
            // holds.
            color.setAlphaF(float(distance < 0.5 ? 1.0 : std::max(0.2, 0.85 - 0.2 * distance)));
            p.setPen(color);
            const QRectF rowRect(column.x + 2, rowCentre(column, row) - column.rowHeight / 2,
                                 column.width - 4, column.rowHeight);
            p.drawText(rowRect, Qt::AlignCenter, metrics.elidedText(title, Qt::ElideRight, rowRect.width()));
        }
        p.restore();
    }
}

void PickerView::mousePressEvent(QMouseEvent* event) {
    ensureLoaded();
    touchColumn_ = event->button() == Qt::LeftButton ? columnAt(event->position().x()) : -1;
    // A press outside every column, on an empty column, or with any button but the left starts
    // nothing.
    if (touchColumn_ < 0 || columns_.at(touchColumn_).rows == 0) {
        touchColumn_ = -1;
        return;
    }
    turning_ = false;
    pressY_ = event->position().y();
    // The drag works from where the wheel stood at the press, not from the selected row.
    pressPosition_ = columns_.at(touchColumn_).position;
}

void PickerView::mouseMoveEvent(QMouseEvent* event) {
    if (touchColumn_ < 0) return;
    const double dy = event->position().y() - pressY_;
    if (!turning_ && std::abs(dy) <= turnSlop) return;
    turning_ = true;
    Column& column = columns_[touchColumn_];
    // Dragging up moves to later rows and may overshoot either end by 0.4 of a row; row height 32,
    // press at position 3, drag up 48 points gives 4.5.
    column.position = std::clamp(pressPosition_ - dy / column.rowHeight, -0.4, column.rows - 1 + 0.4);
    updateRowViews(touchColumn_);
    update();
}

void PickerView::mouseReleaseEvent(QMouseEvent* event) {
    if (touchColumn_ < 0) return;
    const int c = touchColumn_;
    touchColumn_ = -1;
    Column& column = columns_[c];
    if (turning_) {
        turning_ = false;
        // A turn ends on the nearest row; lround takes halves away from zero, so 4.5 settles on 5.
        settle(c, int(std::lround(column.position)), true);
        return;
    }
    // A click picks the row under it; a click beside the rows changes nothing.
    const int row =
        int(std::lround(column.position + (event->position().y() - height() / 2.0) / column.rowHeight));
    if (row < 0 || row >= column.rows || !rect().contains(event->position().toPoint())) {
        // Settling on the current selection puts the wheel back without telling the delegate.
        settle(c, column.selected, false);
        return;
    }
    settle(c, row, true);
}

void PickerView::wheelEvent(QWheelEvent* event) {
    ensureLoaded();
    const int c = columnAt(event->position().x());
    if (c < 0 || columns_.at(c).rows == 0) {
        event->ignore();
        return;
    }
    // Angle deltas are eighths of a degree, 120 per notch; pixel deltas are scaled by 3 toward
    // that unit, and small moves add up until they reach a notch.
    wheelRemainder_ += event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y() * 3;
    const int steps = wheelRemainder_ / 120;
    if (steps == 0) return;
    // Integer division truncates toward zero, so 250 gives 2 steps and leaves 10, and -250 gives
    // -2 and leaves -10.
    wheelRemainder_ -= steps * 120;
    // Scrolling up (positive delta) moves to earlier rows: one notch up from row 5 selects row 4.
    settle(c, columns_.at(c).selected - steps, true);
}
