/*
 * Turns a table cell into a sliding row: every child of the plain cell moves into a panel inside a
 * scroll view, and a strip of right utility buttons lies past the panel's right edge. Each drag
 * ends in one of three states, center, left or right, chosen in scrollViewWillEndDragging and
 * reported to the delegate, and layoutSubviews keeps sizes and offset in line with that state. A
 * tap closes an open row; on a closed row it selects the row through the table's delegate and
 * highlights the panel for kHighlightSeconds with the strip hidden. The name, phone and address
 * labels are added to the content view after it has moved into the panel, so they slide with it.
 */
#include "DravTableViewCell.h"

#include "DravUtilityButtonView.h"
#include "Image.h"

#include <QMouseEvent>

namespace {
const QColor hairline(227, 227, 229);
const QColor highlightColour(217, 217, 217);
} // namespace

DravTableViewCell::DravTableViewCell(TableViewCellStyle style, const QString& reuseIdentifier,
                                     TableView* containingTable, const QList<Button*>& left,
                                     const QList<Button*>& right)
    : TableViewCell(style, reuseIdentifier), leftUtilityButtons(left), rightUtilityButtons(right) {
    // Without a table the row is 44 high; the width stays whatever the cell already has.
    height = containingTable ? containingTable->rowHeight() : 44;
    containingTableView = containingTable;
    setHighlighted(false);
    resize(width(), int(height));
    // initializer runs first, so the content view is already inside the sliding panel when
    // buildAddressLabels fills it.
    initializer();
    buildAddressLabels();
}

DravTableViewCell::~DravTableViewCell() {
    if (highlightTimer_) highlightTimer_->invalidate();
    // Left buttons are never shown, so no view owns them.
    qDeleteAll(leftUtilityButtons);
}

void DravTableViewCell::initializer() {
    const double W = width(), H = height, L = leftUtilityButtonsWidth();

    // Take the plain cell's own views (its content view and separator) before adding ours.
    QList<QWidget*> taken;
    // These are collected before the scroll view is created, so the scroll view itself is not
    // among the views moved.
    for (QObject* child : children())
        if (auto* w = qobject_cast<QWidget*>(child)) taken << w;

    auto* scrollView = new ScrollView(Rect{0, 0, W, H});
    scrollView->setObjectName(QStringLiteral("cellScrollView"));
    // An offset of L, the left strip's width, is the center state: the panel, placed at x = L,
    // fills the visible width.
    scrollView->setContentOffset({L, 0});
    scrollView->setDelegate(this);
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    auto* tap =
        addTapGestureRecognizer(scrollView, [this](TapGestureRecognizer* r) { scrollViewPressed(r); });
    tap->setDelegate(this);
    cellScrollView = scrollView;

    scrollViewButtonViewRight = new DravUtilityButtonView(
        rightUtilityButtons, this, [this](Control* sender) { rightUtilityButtonHandler(sender); });
    scrollViewButtonViewRight->setObjectName(QStringLiteral("rightUtilityButtons"));
    // The strip starts at x = W, just past the visible width, so it shows only once the content is
    // dragged left.
    scrollViewButtonViewRight->setFrame(Rect{W, 0, rightUtilityButtonsWidth(), H});
    scrollView->addSubview(scrollViewButtonViewRight);
    scrollViewButtonViewRight->populateUtilityButtons();

    auto* panel = new View(Rect{L, 0, W, H});
    panel->setObjectName(QStringLiteral("scrollViewContentView"));
    panel->setBackgroundColor(panelColour_);
    scrollView->addSubview(panel);
    scrollViewContentView = panel;

    // Everything of the cell slides with the panel.
    // Straight into the cell, not into its content view (where addSubview would put it).
    scrollView->setParent(this);
    scrollView->lower();
    scrollView->show();
    for (QWidget* w : taken) {
        const QRect geometry = w->geometry();
        const bool hidden = w->isHidden();
        // Reparenting hides a widget in Qt, so each view's geometry and visibility are saved and
        // put back after the move.
        w->setParent(panel);
        w->setGeometry(geometry);
        w->setVisible(!hidden);
    }
}

void DravTableViewCell::buildAddressLabels() {
    View* content = contentView();
    nameLabel = new Label(Rect{20, 14, 71, 24}, content);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameLabel->setFont(Font::systemFontOfSize(18));
    phoneLabel = new Label(Rect{100, 14, 155, 24}, content);
    phoneLabel->setObjectName(QStringLiteral("phoneLabel"));
    phoneLabel->setFont(Font::systemFontOfSize(18));
    contentLabel = new Label(Rect{20, 43, 268, 41}, content);
    contentLabel->setObjectName(QStringLiteral("contentLabel"));
    contentLabel->setFont(Font::systemFontOfSize(17));
    contentLabel->setBackgroundColor(Qt::transparent);
    contentLabel->setNumberOfLines(0);
    // Hairlines at the top and at y = 99 frame a 100-high row.
    upView = new View(Rect{0, 0, 320, 1}, content);
    upView->setObjectName(QStringLiteral("upView"));
    upView->setBackgroundColor(hairline);
    belowView = new View(Rect{0, 99, 320, 1}, content);
    belowView->setObjectName(QStringLiteral("belowView"));
    belowView->setBackgroundColor(hairline);
    for (QWidget* w : {static_cast<QWidget*>(nameLabel), static_cast<QWidget*>(phoneLabel),
                       static_cast<QWidget*>(contentLabel), static_cast<QWidget*>(upView),
                       static_cast<QWidget*>(belowView)})
        w->show();
}

double DravTableViewCell::rightUtilityButtonsWidth() const {
    // This is 0 until the strip exists.
    return scrollViewButtonViewRight ? scrollViewButtonViewRight->utilityButtonsWidth() : 0;
}

void DravTableViewCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // layingOut_ stops re-entry while the frames below are set, and nothing is done before
    // initializer has built the scroll view.
    if (!cellScrollView || layingOut_) return;
    layingOut_ = true;
    const double W = width(), H = height, L = leftUtilityButtonsWidth(), R = rightUtilityButtonsWidth();
    cellScrollView->setFrame(Rect{0, 0, W, H});
    // Worked numbers: W = 320, L = 0 and R = 120 give a 440-wide content, with the center at
    // offset 0 and the right state at 120.
    cellScrollView->setContentSize({W + L + R, H});
    cellScrollView->setContentOffset(scrollViewContentOffset());
    scrollViewButtonViewRight->setFrame(Rect{W, 0, R, H});
    if (scrollViewContentView) scrollViewContentView->setFrame(Rect{L, 0, W, H});
    layingOut_ = false;
}

void DravTableViewCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // A cell handed out for another row starts closed: its strip belonged to the old row.
    if (highlightTimer_) highlightTimer_->invalidate();
    highlightTimer_.reset();
    _cellState = kCellStateCenter;
    if (scrollViewButtonViewRight) scrollViewButtonViewRight->setHidden(false);
    layoutSubviews();
}

// The colour goes to the panel, which covers the cell, and is remembered for when a highlight
// ends.
void DravTableViewCell::setBackgroundColor(const QColor& color) {
    panelColour_ = color;
    updatePanelColour();
}

void DravTableViewCell::setHighlighted(bool highlighted, bool animated) {
    TableViewCell::setHighlighted(highlighted, animated);
    updatePanelColour();
}

void DravTableViewCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    updatePanelColour();
}

void DravTableViewCell::updatePanelColour() {
    if (!scrollViewContentView) return;
    const bool shows =
        (isHighlighted() || isSelected()) && selectionStyle() != TableViewCellSelectionStyle::None;
    scrollViewContentView->setBackgroundColor(shows ? highlightColour : panelColour_);
}

void DravTableViewCell::scrollViewDidScroll(ScrollView* scrollView) {
    const double x = scrollView->contentOffset().x;
    // While the content is dragged left past L, the strip follows it: with W = 320, R = 120 and x
    // = 60 it sits at 260 and ends at the visible edge, 380.
    if (x > leftUtilityButtonsWidth()) {
        // The strip stays at the visible right edge, under the sliding content.
        const double R = rightUtilityButtonsWidth();
        scrollViewButtonViewRight->setFrame(Rect{x + width() - R, 0, R, height});
    } else if (x != 0 || scrollView->contentOffset().y != 0) {
        // The content never slides to the right.
        scrollView->setContentOffset({0, 0});
    }
}

void DravTableViewCell::scrollViewWillEndDragging(ScrollView*, Point velocity, Point* target) {
    const double L = leftUtilityButtonsWidth(), R = rightUtilityButtonsWidth();
    // A horizontal velocity of at least 0.5 either way counts as a flick and decides alone;
    // otherwise the target offset is compared with L / 2 and with L + R / 2, half of each strip.
    const double v = velocity.x, t = target->x;
    switch (_cellState) {
    case kCellStateCenter:
        if (v >= 0.5)
            scrollToRight(target);
        else if (v <= -0.5)
            scrollToLeft(target);
        else if (t > L + R - R / 2)
            scrollToRight(target);
        else if (t < L / 2)
            scrollToLeft(target);
        else
            scrollToCenter(target);
        break;
    // A leftward flick from the left state, like a rightward one from the right state, leaves the
    // target as the scroll view chose it and the state unchanged.
    case kCellStateLeft:
        if (v >= 0.5)
            scrollToCenter(target);
        else if (v <= -0.5)
            break;
        else if (t >= L + R - R / 2)
            scrollToRight(target);
        else if (t <= L / 2)
            scrollToLeft(target);
        else
            scrollToCenter(target);
        break;
    case kCellStateRight:
        if (v >= 0.5)
            break;
        else if (v <= -0.5)
            scrollToCenter(target);
        else if (t <= L / 2)
            scrollToLeft(target);
        else if (t < L + R - R / 2)
            scrollToCenter(target);
        else
            scrollToRight(target);
        break;
    default:
        break;
    }
}

void DravTableViewCell::scrollToRight(Point* target) {
    // Each scrollTo sets the final offset and the state and tells the delegate; the right state's
    // L + R shows the whole right strip, the left state's 0 the whole left one.
    target->x = leftUtilityButtonsWidth() + rightUtilityButtonsWidth();
    _cellState = kCellStateRight;
    reportState();
}

void DravTableViewCell::scrollToCenter(Point* target) {
    target->x = leftUtilityButtonsWidth();
    _cellState = kCellStateCenter;
    reportState();
}

void DravTableViewCell::scrollToLeft(Point* target) {
    target->x = 0;
    _cellState = kCellStateLeft;
    reportState();
}

void DravTableViewCell::reportState() {
    if (delegate) delegate->scrollingToState(this, _cellState);
}

void DravTableViewCell::hideUtilityButtonsAnimated(bool animated) {
    // Reports center even when the row was already closed.
    if (cellScrollView) cellScrollView->setContentOffset(scrollViewContentOffset(), animated);
    _cellState = kCellStateCenter;
    reportState();
}

bool DravTableViewCell::gestureRecognizerShouldReceiveTouch(TapGestureRecognizer*, QWidget*) {
    // Asked as the touch begins, before any screen around the cell can close it.
    stateAtTouchBegin_ = _cellState;
    return true;
}

void DravTableViewCell::scrollViewPressed(TapGestureRecognizer*) {
    // The touch-begin state is used up here, so the next tap starts from the current state.
    const qint32 began = stateAtTouchBegin_;
    stateAtTouchBegin_ = _cellState;
    if (_cellState != kCellStateCenter) {
        hideUtilityButtonsAnimated(true);
        return;
    }
    // Closed for this very tap by the screen as the touch began: the tap was meant to close it.
    if (began != kCellStateCenter) return;

    // The pointer is guarded because the delegate's selection may delete this cell.
    QPointer<DravTableViewCell> self(this);
    TableView* table = containingTableView;
    if (table && table->delegate()) {
        if (const std::optional<IndexPath> path = table->indexPathForCell(this))
            table->delegate()->didSelectRowAtIndexPath(table, *path);
    }
    // Selecting may close the screen and with it the table and this cell.
    if (!self) return;
    // A second tap during the highlight selects again but does not restart the timer.
    if (!isHighlighted()) {
        scrollViewButtonViewRight->setHidden(true);
        // The timer holds only a guarded pointer, so it leaves alone a cell that was deleted
        // before it fired.
        highlightTimer_ = Timer::after(kHighlightSeconds, [self] {
            if (self) self->timerEndCellHighlight();
        });
        setHighlighted(true);
    }
}

void DravTableViewCell::timerEndCellHighlight() {
    highlightTimer_.reset();
    // The highlight ends only if nothing else has ended it already; the strip comes back with it.
    if (!isHighlighted()) return;
    scrollViewButtonViewRight->setHidden(false);
    setHighlighted(false);
}

void DravTableViewCell::rightUtilityButtonHandler(Control* sender) {
    if (!sender || !delegate) return;
    // The button's tag is passed as its index.
    delegate->didTriggerRightUtilityButtonWithIndex(this, sender->tag());
}

void DravTableViewCell::mousePressEvent(QMouseEvent* event) {
    // Accepting presses and releases keeps them from passing on to the widgets beneath the cell.
    event->accept();
}
void DravTableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
