#include "AppHarness.h"
#include "ProgressHUD.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
using Kind = ProgressHUD::Kind;

QWidget* homeButton(AppHarness& h) {
    return h.tabs()->buttons().at(0);
}
} // namespace

TEST(ProgressHUD, AStatusBlocksTouchesUntilItsTextHasShownForNineTenths) {
    AppHarness h;
    ProgressHUD::clearHistory();
    ProgressHUD::showWithStatus("正在加载...");
    EXPECT_EQ(h.hudKind(), Kind::Status);
    EXPECT_FALSE(h.reachable(homeButton(h)));

    ProgressHUD::showSuccessWithStatus("成功");
    EXPECT_EQ(h.hudKind(), Kind::Success);
    EXPECT_EQ(h.hudText(), "成功");
    EXPECT_FALSE(h.reachable(homeButton(h)));
    h.advance(0.89);
    EXPECT_EQ(h.hudKind(), Kind::Success);
    h.advance(0.01);
    EXPECT_EQ(h.hudKind(), Kind::None);
    EXPECT_TRUE(h.reachable(homeButton(h)));
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:正在加载...", "success:成功"}));
}

TEST(ProgressHUD, AnEndingTextShowsOnlyWhileTheIndicatorIsOnShow) {
    AppHarness h;
    ProgressHUD::clearHistory();
    // Nothing on show: nothing to end, nothing appears.
    ProgressHUD::showErrorWithStatus("网络错误");
    EXPECT_EQ(h.hudKind(), Kind::None);

    // A text still on show is replaced, and the new one gets its own 0.9 s.
    ProgressHUD::showWithStatus("提交中");
    ProgressHUD::showSuccessWithStatus("已提交");
    h.advance(0.5);
    ProgressHUD::showErrorWithStatus("登录已过期");
    EXPECT_EQ(h.hudKind(), Kind::Error);
    EXPECT_EQ(h.hudText(), "登录已过期");
    h.advance(0.5);
    EXPECT_EQ(h.hudKind(), Kind::Error) << "the first text's fade no longer applies";
    h.advance(0.4);
    EXPECT_EQ(h.hudKind(), Kind::None);

    // Once faded, an ending text finds nothing to end.
    ProgressHUD::showSuccessWithStatus("迟到的答复");
    EXPECT_EQ(h.hudKind(), Kind::None);
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:提交中", "success:已提交", "error:登录已过期"}));
}

TEST(ProgressHUD, TheShortNoticeLeavesTouchesFreeForOneSecondAndAnyThreadMayCall) {
    AppHarness h;
    std::thread([] { ProgressHUD::showShortError("请输入运单号"); }).join();
    h.settle();
    EXPECT_EQ(ProgressHUD::shortNotice(), "请输入运单号");
    EXPECT_TRUE(h.reachable(homeButton(h)));
    h.advance(0.99);
    EXPECT_EQ(ProgressHUD::shortNotice(), "请输入运单号");
    h.advance(0.01);
    EXPECT_EQ(ProgressHUD::shortNotice(), "");
}

// A service's message may be megabytes long: the panels draw a few lines of it, elided,
// and the window keeps painting.
TEST(ProgressHUD, ALongTextShowsAFewLinesEndingInAnEllipsis) {
    AppHarness h;
    const QString huge = QString(QStringLiteral("很长的消息")).repeated(1024 * 1024); // 5 M characters
    ProgressHUD::showWithStatus("提交中...");
    EXPECT_EQ(ProgressHUD::shownText(), "提交中...");
    ProgressHUD::showErrorWithStatus(huge);
    ProgressHUD::showShortError(huge);
    EXPECT_EQ(h.hudText(), huge) << "the whole text is what was shown";
    for (const QString& shown : {ProgressHUD::shownText(), ProgressHUD::shownNotice()}) {
        EXPECT_LT(shown.size(), 4 * 30);
        EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
        EXPECT_TRUE(huge.startsWith(shown.chopped(1).left(10)));
    }
    QImage frame = h.window()->grab().toImage();
    EXPECT_FALSE(frame.isNull());
    ProgressHUD::showShortError("短");
    EXPECT_EQ(ProgressHUD::shownNotice(), "短");
}
