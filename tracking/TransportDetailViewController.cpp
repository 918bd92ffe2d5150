/*
 * Builds the freight result screen as four caption-and-value rows stacked from y 85. viewDidLoad
 * fills them once from the four string fields, so those fields must be set before the view loads;
 * later changes to the fields are not shown.
 */
#include "TransportDetailViewController.h"

#include "CaptionedRow.h"
#include "Image.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(TransportDetailViewController)

namespace {
constexpr double rowHeight = captionedRowHeight;

// Wraps captionedRow with a grey caption and a 210-wide value, then recolours only the value text.
Label* resultRow(View* parent, double y, const QString& caption, const char* name, const QColor& colour) {
    Label* value = captionedRow(parent, y, caption, QColor(142, 142, 147), name, 210);
    value->setTextColor(colour);
    return value;
}
} // namespace

TransportDetailViewController::TransportDetailViewController() {
    setHidesBottomBarWhenPushed(true);
}

void TransportDetailViewController::viewDidLoad() {
    BaseNavBarViewController::viewDidLoad();
    titleLabel->setText(QStringLiteral("运费详情"));
    View* root = view();
    root->setBackgroundColor(QColor(239, 239, 244));
    const QColor text(51, 51, 51);
    sendPlaceLabel = resultRow(root, 85, QStringLiteral("寄件地区"), "sendPlaceLabel", text);
    receivePlaceLabel = resultRow(root, 85 + rowHeight, QStringLiteral("收件地区"), "receivePlaceLabel", text);
    weightLabel = resultRow(root, 85 + 2 * rowHeight, QStringLiteral("物品重量"), "weightLabel", text);
    // The amount row is pushed 15 below the regular spacing, at 85 + 3 × rowHeight + 15, to set it
    // apart from the three details above.
    expenseLabel = resultRow(root, 85 + 3 * rowHeight + 15, QStringLiteral("运费"), "expenseLabel",
                             QColor(230, 80, 30));
    expenseLabel->setFont(Font::boldSystemFontOfSize(18));

    sendPlaceLabel->setText(sendCity);
    receivePlaceLabel->setText(receiveCity);
    weightLabel->setText(weight);
    // The amount gets 元 appended, so an empty expense still shows 元 on its own.
    expenseLabel->setText(QStringLiteral("%1元").arg(expense));
}
