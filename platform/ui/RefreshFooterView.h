#pragma once
#include "RefreshBaseView.h"

// The pull-to-refresh control past the end of a scroll view's content (or of the view,
// for content shorter than the view): a pull up at the end.
class RefreshFooterView : public RefreshBaseView {
    Q_OBJECT
public:
    // Adds the footer to `scrollView` (which owns it) with its action.
    explicit RefreshFooterView(ScrollView* scrollView, Action action = {});
    // The footer a scroll view carries, or nullptr.
    static RefreshFooterView* of(const ScrollView* scrollView);
};
