#pragma once
#include "Button.h"
#include "Clock.h"
#include "Label.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TapGestureRecognizer.h"

#include <QList>
#include <QPointer>
#include <memory>

class DravTableViewCell;
class DravUtilityButtonView;

// What a swipeable cell tells the screen that shows it.
class DravTableViewCellDelegate {
public:
    virtual ~DravTableViewCellDelegate() = default;
    // A strip button was touched down; `index` is its place in the strip.
    virtual void didTriggerRightUtilityButtonWithIndex(DravTableViewCell*, qint64 /*index*/) {}
    // The content settled in a slide state (also when it came back to the state it had).
    virtual void scrollingToState(DravTableViewCell*, qint32 /*state*/) {}
};

// A table cell whose content slides left under a horizontal drag and uncovers a strip of
// buttons beneath it at the right edge; a vertical drag still scrolls the table. A sideways
// wheel or trackpad stroke slides it as well and, once the wheel rests, it settles open or
// closed as after a drag; a plain wheel over it scrolls the table. A tap on a
// closed cell selects its row through the table's delegate; a tap that lands while the
// buttons are uncovered closes them and selects nothing. It also carries the labels of an
// address entry, which the address book fills.
//
// Everything the cell shows sits on a white panel inside a horizontal scroll view that
// fills the cell; the strip lies in the same scroll view, under the panel, and follows the
// visible right edge while the content slides.
class DravTableViewCell : public TableViewCell,
                          public ScrollViewDelegate,
                          public TapGestureRecognizerDelegate {
    Q_OBJECT
public:
    enum CellState : qint32 { kCellStateCenter = 0, kCellStateLeft = 1, kCellStateRight = 2 };

    // The cell takes the buttons: the right ones go into its strip, the left ones are only kept.
    DravTableViewCell(TableViewCellStyle style, const QString& reuseIdentifier,
                      TableView* containingTableView, const QList<Button*>& leftUtilityButtons,
                      const QList<Button*>& rightUtilityButtons);
    ~DravTableViewCell() override;

    qint32 cellState() const { return _cellState; }

    // The address entry's labels.
    Label* nameLabel = nullptr;
    Label* phoneLabel = nullptr;
    View* belowView = nullptr;
    View* upView = nullptr;
    Label* contentLabel = nullptr;

    QPointer<View> scrollViewContentView;
    QList<Button*> leftUtilityButtons;
    QList<Button*> rightUtilityButtons;
    DravTableViewCellDelegate* delegate = nullptr;
    QPointer<ScrollView> cellScrollView;
    double height = 0;
    DravUtilityButtonView* scrollViewButtonViewRight = nullptr;
    QPointer<TableView> containingTableView;

    // Slides the content back over the strip and reports the centre state.
    void hideUtilityButtonsAnimated(bool animated);
    // Colours the sliding panel (the cell itself never shows).
    void setBackgroundColor(const QColor& color);
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;
    void prepareForReuse() override;

    void scrollViewDidScroll(ScrollView* scrollView) override;
    void scrollViewWillEndDragging(ScrollView* scrollView, Point velocity,
                                   Point* targetContentOffset) override;
    bool gestureRecognizerShouldReceiveTouch(TapGestureRecognizer* recognizer, QWidget* touchedView) override;

    void scrollViewPressed(TapGestureRecognizer* sender);
    void timerEndCellHighlight();
    void rightUtilityButtonHandler(Control* sender);

    double leftUtilityButtonsWidth() const { return 0; }
    double rightUtilityButtonsWidth() const;
    double utilityButtonsPadding() const { return leftUtilityButtonsWidth() + rightUtilityButtonsWidth(); }
    Point scrollViewContentOffset() const { return {leftUtilityButtonsWidth(), 0}; }

    void scrollToRight(Point* targetContentOffset);
    void scrollToCenter(Point* targetContentOffset);
    void scrollToLeft(Point* targetContentOffset);

    static constexpr double kHighlightSeconds = 0.15;

protected:
    // Touches are the scroll view's and its tap recognizer's: the plain cell's own tap
    // handling (highlight and table selection) must not run as well.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void initializer();
    void buildAddressLabels();
    void reportState();
    void updatePanelColour();

    qint32 _cellState = kCellStateCenter;
    // The state when the current touch began: a tap that found the buttons uncovered only
    // closes them, even when the screen closed them already as the touch began.
    qint32 stateAtTouchBegin_ = kCellStateCenter;
    QColor panelColour_ = Qt::white;
    std::shared_ptr<Timer> highlightTimer_;
    bool layingOut_ = false;
};
