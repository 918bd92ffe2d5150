#pragma once
#include "Control.h"

// A row of dots, one per page, the current one brighter. A tap to the right of the middle
// moves to the next page, to the left to the previous one, and sends value-changed.
class PageControl : public Control {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    explicit PageControl(const Rect& frame, QWidget* parent = nullptr);

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    QColor pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    bool hidesForSinglePage_ = false;
    QColor tint_ = QColor(255, 255, 255, 90);
    QColor currentTint_ = Qt::white;
};
