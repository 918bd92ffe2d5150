#include "TransportDetailViewController.h"

#include "Image.h"
#include "Storyboard.h"

REGISTER_VIEW_CONTROLLER(TransportDetailViewController)

namespace {
const QColor lineColor(231, 232, 233);
constexpr double rowHeight = 50;

Label* resultRow(View* parent, double y, const QString& caption, const char* name, const QColor& colour) {
    auto* row = new View(Rect{0, y, 320, rowHeight});
    row->setBackgroundColor(Qt::white);
    parent->addSubview(row);
    auto* line = new View(Rect{15, rowHeight - 1, 305, 1}, row);
    line->setBackgroundColor(lineColor);
    auto* captionLabel = new Label(Rect{15, 0, 80, rowHeight}, row);
    captionLabel->setFont(Font::systemFontOfSize(15));
    captionLabel->setTextColor(QColor(142, 142, 147));
    captionLabel->setText(caption);
    auto* value = new Label(Rect{95, 0, 210, rowHeight}, row);
    value->setObjectName(name);
    value->setFont(Font::systemFontOfSize(15));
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
    expenseLabel = resultRow(root, 85 + 3 * rowHeight + 15, QStringLiteral("运费"), "expenseLabel",
                             QColor(230, 80, 30));
    expenseLabel->setFont(Font::boldSystemFontOfSize(18));

    sendPlaceLabel->setText(sendCity);
    receivePlaceLabel->setText(receiveCity);
    weightLabel->setText(weight);
    expenseLabel->setText(QStringLiteral("%1元").arg(expense));
}
