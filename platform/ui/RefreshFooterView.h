#pragma once
#include "RefreshBaseView.h"

// The pull-to-refresh control right below the last of a scroll view's content, also when
// the content is shorter than the view: a pull up at the end.
class RefreshFooterView : public RefreshBaseView {
    Q_OBJECT
public:
    // Adds the footer to `scrollView` (which owns it) with its action.
    explicit RefreshFooterView(ScrollView* scrollView, Action action = {});
    // The footer a scroll view carries, or nullptr.
    static RefreshFooterView* of(const ScrollView* scrollView);
};
