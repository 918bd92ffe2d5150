#include "AppHarness.h"
#include "Image.h"
#include "ProgressHUD.h"
#include "ViewController.h"

#include <QFontMetricsF>
#include <cmath>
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

// The HUD and the short notice are drawn above every screen, also above one that comes up
// after them, whichever way it comes to the front: presented, raised, or put on the window.
TEST(ProgressHUD, StaysAboveScreensThatComeUpAfterIt) {
    AppHarness h;
    ProgressHUD::showWithStatus("退出中...");
    ProgressHUD::showShortError("请输入手机号");
    ASSERT_TRUE(h.hudSeen());
    ASSERT_TRUE(h.noticeSeen());

    auto screen = std::make_shared<ViewController>();
    h.tabs()->presentViewController(screen, true);
    h.settle();
    ASSERT_EQ(h.visibleScreen(), screen.get());
    ProgressHUD::showErrorWithStatus("登录已过期");
    EXPECT_TRUE(h.hudSeen());
    EXPECT_TRUE(h.noticeSeen());

    screen->view()->raise();
    EXPECT_TRUE(h.hudSeen()) << "a screen raised over the HUD";
    EXPECT_TRUE(h.noticeSeen());

    auto* cover = new QWidget(h.window());
    cover->setGeometry(h.window()->rect());
    cover->show();
    EXPECT_TRUE(h.hudSeen()) << "a view put on the window over the HUD";
    EXPECT_TRUE(h.noticeSeen());
    delete cover;

    // Once gone they cover nothing: the screen is what the user sees.
    h.advance(1.0);
    EXPECT_FALSE(h.hudSeen());
    EXPECT_FALSE(h.noticeSeen());
    EXPECT_TRUE(screen->view()->isAncestorOf(h.drawnAt(h.window()->rect().center())) ||
                h.drawnAt(h.window()->rect().center()) == screen->view());
    screen->dismissViewControllerAnimated(false);
}

// A panel is as wide as its text: the text wraps only where it is wider than the panel can
// be, and then on as few lines as at full width, none of them a lone character.
TEST(ProgressHUD, PanelsSizeToTheirTextAndNeverLeaveACharacterAlone) {
    AppHarness h;
    // Just one character more than a full line, in the HUD's font and in the notice's.
    auto oneMoreThanALine = [](double fontSize) {
        const QFontMetricsF fm(Font::systemFontOfSize(fontSize));
        QString text;
        while (fm.horizontalAdvance(text + QStringLiteral("汐")) <= 220) text += QStringLiteral("汐");
        return text + QStringLiteral("！");
    };
    const struct {
        QString text;
        int hudLines, noticeLines;
    } cases[] = {
        {"您使用的是最新版本!", 1, 1},
        {"短", 1, 1},
        {oneMoreThanALine(16), 2, 1}, // the notice's smaller font fits it on one line
        {oneMoreThanALine(14), 2, 2},
        {"请在收到短信后十分钟内完成验证，过期请重新获取验证码!", 2, 2},
        {"登录已过期\n请重新登录", 2, 2}, // a line break in the text is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ProgressHUD::showWithStatus("检查中...");
        ProgressHUD::showSuccessWithStatus(c.text);
        ProgressHUD::showShortError(c.text);
        const struct {
            QStringList lines;
            QRect box;
            int expected;
            double fontSize;
        } panels[] = {{ProgressHUD::shownLines(), ProgressHUD::hudBox(), c.hudLines, 16},
                      {ProgressHUD::noticeLines(), ProgressHUD::noticeBox(), c.noticeLines, 14}};
        for (const auto& p : panels) {
            EXPECT_EQ(p.lines.join(QString()), QString(c.text).remove('\n'));
            EXPECT_EQ(p.lines.size(), p.expected) << p.lines.join('|').toStdString();
            const QFontMetricsF fm(Font::systemFontOfSize(p.fontSize));
            qreal widest = 0;
            for (const QString& line : p.lines) {
                if (p.lines.size() > 1) {
                    EXPECT_GT(line.size(), 1) << "a lone character: " << p.lines.join('|').toStdString();
                }
                widest = qMax(widest, fm.horizontalAdvance(line));
            }
            // The box holds its widest line with its margins, and no more unless the text is tiny.
            EXPECT_GE(p.box.width(), widest + 32);
            EXPECT_LE(p.box.width(), qMax(std::ceil(widest), p.fontSize == 16 ? 80.0 : 40.0) + 32 + 1);
        }
        h.advance(1.0);
    }
}
