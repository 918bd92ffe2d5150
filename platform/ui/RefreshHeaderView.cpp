/*
 * Creates the top-end pull-to-refresh control, passing true as atTop, and finds a scroll view's
 * header.
 */
#include "RefreshHeaderView.h"

#include "ScrollView.h"

RefreshHeaderView::RefreshHeaderView(ScrollView* scrollView, Action action)
    : RefreshBaseView(scrollView, true) {
    setObjectName(QStringLiteral("RefreshHeaderView"));
    setRefreshingAction(std::move(action));
}

RefreshHeaderView* RefreshHeaderView::of(const ScrollView* scrollView) {
    // Searches direct children only; a null scroll view gives nullptr.
    return scrollView ? scrollView->findChild<RefreshHeaderView*>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
}
