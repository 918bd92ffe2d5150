#include "Image.h"
#include "Label.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

// A label sized with heightForText must show every line it draws: both wrap the same way
// (at word boundaries, anywhere inside a word too long for a line, as Chinese text needs).
TEST(Label, MeasuresTextAsItWrapsIt) {
    const QFont font = Font::systemFontOfSize(15);
    const double line = QFontMetricsF(font).lineSpacing();
    struct Case {
        QString text;
        int lines;
    } cases[] = {
        {"", 1},
        {"北京市朝阳区", 1},
        {"浙江省杭州市西湖区文三路 478 号华星时代广场 A 座十二楼汐垣快递西湖营业部收发室", 3},
        // Word wrapping moves whole Latin words down; anywhere-wrapping would count one line less.
        {"广州市天河区 Guangzhou International Finance Center 汐垣营业部", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Label::heightForText(c.text, font, 230), std::ceil(line * c.lines)) << c.text.toStdString();
        EXPECT_EQ(Label::sizeForText(c.text, font, 230, line * 2).height, std::ceil(line * std::min(c.lines, 2)))
            << "whole lines within the height: " << c.text.toStdString();
    }
}
