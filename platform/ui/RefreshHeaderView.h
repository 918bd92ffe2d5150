#pragma once
#include "RefreshBaseView.h"

// The pull-to-refresh control above a scroll view's content: a pull down at the top.
class RefreshHeaderView : public RefreshBaseView {
    Q_OBJECT
public:
    // Adds the header to `scrollView` (which owns it) with its action.
    explicit RefreshHeaderView(ScrollView* scrollView, Action action = {});
    // The header a scroll view carries, or nullptr.
    static RefreshHeaderView* of(const ScrollView* scrollView);
};
