/*
 * Tests, run at two screen heights, that the home screen's tools and extended-services buttons
 * open list pages whose link rows each open the page they name and come back, and that two of the
 * tools' pages show only a note. shownTitle reads a loaded screen's "titleLabel", linkTitles reads
 * each row's first direct label, and openFromHome taps a home item button by index and returns the
 * visible page of the asked type. followEachLink first checks the row titles in order. Then, for
 * each row, it scrolls the row into view, taps it, waits for any busy status to end, compares the
 * opened page's title and taps its back button. Each test builds its own AppHarness whose screen
 * height is the suite parameter.
 */
#include "ExtraServiceViewController.h"
#include "HomeSupport.h"
#include "IntegralRuleViewController.h"
#include "MyWalletViewController.h"
#include "ScrollView.h"
#include "ToolViewController.h"

#include <gtest/gtest.h>

using namespace HomeSupport;

namespace {

// A null or unloaded screen gives an empty title, because isViewLoaded is checked before view() is
// touched; a loaded view without a "titleLabel" child also gives an empty text.
QString shownTitle(ViewController* screen) {
    if (!screen || !screen->isViewLoaded()) return {};
    auto* label = screen->view()->findChild<Label*>("titleLabel");
    return label ? label->text() : QString();
}

QStringList linkTitles(InfoPageViewController* page) {
    QStringList out;
    for (Button* row : page->linkButtons) {
        // Only direct child labels of a row count, and the first is taken as its title. A row
        // without a label still adds an empty text, so the result stays aligned by index with
        // linkButtons.
        const QList<Label*> labels = row->findChildren<Label*>(QString(), Qt::FindDirectChildrenOnly);
        out << (labels.isEmpty() ? QString() : labels.first()->text());
    }
    return out;
}

// Opens the home screen's item button `tag` and returns the page it shows.
template <class Page> Page* openFromHome(AppHarness& h, int tag) {
    IndexViewController* screen = home(h);
    if (!screen) return nullptr;
    // The tag is an index into itemButtons (4 opens the tools page and 5 the extended services in
    // the tests below); callers must check the result for null.
    h.tap(screen->itemButtons.at(tag));
    return h.visible<Page>();
}

struct Link {
    QString title;
    QString destinationTitle;
};

// Taps each link of `page` in turn: it opens the page it names, whose back button returns.
void followEachLink(AppHarness& h, InfoPageViewController* page, const QList<Link>& links) {
    // The expected list is built in place from the links' titles, so the rows must match both in
    // count and in order before any row is tapped; a mismatch ends the helper.
    ASSERT_EQ(linkTitles(page), [&] {
        QStringList t;
        for (const Link& l : links) t << l.title;
        return t;
    }());
    NavigationController* nav = page->navigationController();
    ASSERT_NE(nav, nullptr);
    for (int i = 0; i < links.size(); ++i) {
        SCOPED_TRACE(links[i].title.toStdString());
        // Scrolling without animation and then settling fixes the row's frame before reachable
        // checks it; on the shorter screen the later rows can start out below the visible list.
        page->linkList->scrollRectToVisible(ViewGeometry::frame(page->linkButtons[i]), false);
        h.settle();
        ASSERT_TRUE(h.reachable(page->linkButtons[i])) << "a finger reaches every row";
        h.tap(page->linkButtons[i]);
        ViewController* opened = nav->topViewController();
        // The tap must have pushed a new page; otherwise the title check would be reading the list
        // page itself.
        ASSERT_NE(opened, page);
        // A page that asks the service for something shows its answer (here: none) first.
        ASSERT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
        h.advance(1.0);
        EXPECT_EQ(shownTitle(opened), links[i].destinationTitle);
        // The opened page's own "leftBtn" must pop back to exactly this page, so every pass of the
        // loop starts from the same list.
        h.tap(opened->view()->findChild<Button*>("leftBtn"));
        EXPECT_EQ(nav->topViewController(), page);
    }
}

// Only screenHeight is set; every other option keeps its default.
AppHarness::Options onScreen(double height) {
    AppHarness::Options options;
    options.screenHeight = height;
    return options;
}

// The parameter is the screen height, given as 568.0 and 480.0 by the instantiation at the end.
struct InfoPages : ::testing::TestWithParam<double> {};

} // namespace

TEST_P(InfoPages, ToolsListTheAppsToolsAsLinks) {
    AppHarness h(onScreen(GetParam()));
    auto* tools = openFromHome<ToolViewController>(h, 4);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(shownTitle(tools), "工具");
    EXPECT_FALSE(tools->view()->findChild<Button*>("leftBtn")->isHidden());
    // The tools page has no note, unlike the two pages in the last test. The list frame checked
    // below works out to {0, 65, 320, 503} at height 568 and to {0, 65, 320, 415} at 480.
    EXPECT_EQ(tools->noteLabel, nullptr);
    // The list takes the screen below the bar (the tab bar stays behind) and scrolls when
    // it is longer than the screen.
    EXPECT_EQ(tools->linkList->frame(), (Rect{0, 65, 320, GetParam() - 65}));
    EXPECT_FALSE(h.reachable(h.tabs()->buttons().at(0)));
    // The history row is the only one whose page title ("历史") differs from the row's own title.
    followEachLink(h, tools,
                   {{"运费查询", "运费查询"},
                    {"投诉与建议", "投诉与建议"},
                    {"禁寄品", "禁寄品"},
                    {"服务介绍", "服务介绍"},
                    {"增值服务", "增值服务"},
                    {"积分规则", "积分规则"},
                    {"我的红包", "我的红包"},
                    {"查询历史", "历史"},
                    {"运单资料", "运单资料"},
                    {"收送范围", "收送范围"}});
}

TEST_P(InfoPages, ExtendedServicesLinkTheServicePages) {
    AppHarness h(onScreen(GetParam()));
    auto* extra = openFromHome<ExtraServiceViewController>(h, 5);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(shownTitle(extra), "扩展服务");
    followEachLink(h, extra, {{"服务介绍", "服务介绍"}, {"增值服务", "增值服务"}, {"禁寄品", "禁寄品"}});
}

TEST_P(InfoPages, PointsRulesAndWalletSayThereIsNothingYet) {
    AppHarness h(onScreen(GetParam()));
    auto* tools = openFromHome<ToolViewController>(h, 4);
    ASSERT_NE(tools, nullptr);
    struct Case {
        int row;
        QString title;
        QString note;
    };
    // Rows 5 and 6 are the sixth and seventh entries of the tools list checked in the first test.
    // Each note is compared by prefix only, so the label may carry more text after it.
    const Case cases[] = {{5, "积分规则", "积分功能还没有开放"}, {6, "我的红包", "您的钱包里还没有红包"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        tools->linkList->scrollRectToVisible(ViewGeometry::frame(tools->linkButtons[c.row]), false);
        h.tap(tools->linkButtons[c.row]);
        // The page must be an InfoPageViewController so that its noteLabel and linkButtons can be
        // read; a page of another type fails here.
        auto* page = dynamic_cast<InfoPageViewController*>(tools->navigationController()->topViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(shownTitle(page), c.title);
        ASSERT_NE(page->noteLabel, nullptr);
        EXPECT_TRUE(page->noteLabel->text().startsWith(c.note));
        EXPECT_TRUE(page->linkButtons.isEmpty());
        // The whole note shows: its label is as tall as its wrapped lines.
        EXPECT_EQ(page->noteLabel->frame().height,
                  Label::heightForText(page->noteLabel->text(), page->noteLabel->font(), 290));
        // The note must also lie where a finger can reach it, at both screen heights.
        EXPECT_TRUE(h.reachable(page->noteLabel));
        // Going back to the tools list lets the next case scroll to and tap its own row.
        h.tap(page->view()->findChild<Button*>("leftBtn"));
    }
}

// Every TEST_P in the suite runs twice, once at each height.
INSTANTIATE_TEST_SUITE_P(BothScreens, InfoPages, ::testing::Values(568.0, 480.0));
