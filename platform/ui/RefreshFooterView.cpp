/*
 * Creates the bottom-end pull-to-refresh control, passing false as atTop, and finds a scroll
 * view's footer.
 */
#include "RefreshFooterView.h"

#include "ScrollView.h"

RefreshFooterView::RefreshFooterView(ScrollView* scrollView, Action action)
    : RefreshBaseView(scrollView, false) {
    setObjectName(QStringLiteral("RefreshFooterView"));
    setRefreshingAction(std::move(action));
}

RefreshFooterView* RefreshFooterView::of(const ScrollView* scrollView) {
    // Searches direct children only; a null scroll view gives nullptr.
    return scrollView ? scrollView->findChild<RefreshFooterView*>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
}
