/*
 * Drives the app through AppHarness to the screens that hold a WebView and checks what the engine
 * loaded, by reading the page's own title and by running JavaScript in it. Resource pages load
 * bundled HTML whose pictures and stylesheets are named relatively. Activity news pages load
 * addresses kept in Settings, which the tests point at a loopback FirmService with fixed replies.
 * The helpers loaded and evaluate both run the harness's event loop until the engine reports back
 * or kPageTimeoutMs passes, so each check after them sees a finished load or a returned value.
 */
#include "AboutTorvaskViewController.h"
#include "ActiveNewsViewController.h"
#include "Bundle.h"
#include "FirmServices.h"
#include "ForbidSendViewController.h"
#include "HomeSupport.h"
#include "MyExpressViewController.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TableViewCell.h"
#include "TestEnv.h"
#include "ToolViewController.h"
#include "WebView.h"

#include <gtest/gtest.h>

using namespace HomeSupport;

namespace {

// The engine starts its own processes on the first page: give it time on a busy machine.
constexpr int kPageTimeoutMs = 60000;

// A null view gives false without waiting, so an ASSERT on it fails instead of dereferencing null.
// finishedLoads counts failed loads too: the closed-port case passes this wait and then sees
// lastLoadSucceeded false. Passing 2 waits for the load that follows a clicked link.
bool loaded(AppHarness& h, WebView* web, int loads = 1) {
    return web && h.waitFor([&] { return web->finishedLoads() >= loads; }, kPageTimeoutMs);
}

// What the engine says of the page, read from the page itself.
QVariant evaluate(AppHarness& h, WebView* web, const QString& script) {
    // On a timeout result stays an invalid QVariant, which toInt reads as 0 and toString as empty,
    // so the caller's check fails instead of hanging.
    QVariant result;
    bool done = false;
    // The engine answers later, from the event loop, so the callback only fills result and done,
    // and the wait below spins until done is set.
    web->evaluateJavaScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    h.waitFor([&] { return done; }, kPageTimeoutMs);
    return result;
}

// The title the app draws in its own bar, read from the label named "titleLabel"; the engine's
// title of the page is compared separately.
QString shownTitle(ViewController* screen) { return screen->view()->findChild<Label*>("titleLabel")->text(); }

// Only the screen height changes; with 480 the resource view is expected to fill 320 by 480 - 65 =
// 415 below a 65-high bar.
AppHarness::Options onScreen(double height) {
    AppHarness::Options options;
    options.screenHeight = height;
    return options;
}

// A minimal UTF-8 page whose title and body both hold the given text, so webView->title() tells
// which of the service's replies was loaded.
QByteArray page(const QString& title) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><p>%1</p></body></html>")
        .arg(title)
        .toUtf8();
}

} // namespace

TEST(WebPages, ResourcePagesShowTheirOwnHtmlWithPicturesAndStyle) {
    AppHarness h(onScreen(480));
    struct Case {
        int toolRow;
        QString title, resource;
    };
    const Case cases[] = {
        {2, "禁寄品", "fobbiden"}, // spelled so
        {3, "服务介绍", "serviceIntroduce"},
        {4, "增值服务", "addService"},
    };
    h.tap(home(h)->itemButtons.at(4));
    auto* tools = h.visible<ToolViewController>();
    ASSERT_NE(tools, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resource.toStdString());
        h.tap(tools->linkButtons.at(c.toolRow));
        // The pushed screen is read from the top of navOne, then its title, resource name and
        // frame are checked before the load ends.
        auto* screen = dynamic_cast<ResourcePageViewController*>(h.app()->navOne->topViewController());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(shownTitle(screen), c.title);
        EXPECT_EQ(screen->resourceName(), c.resource);
        EXPECT_EQ(screen->webView->frame(), (Rect{0, 65, 320, 480 - 65}));
        ASSERT_TRUE(loaded(h, screen->webView));
        EXPECT_TRUE(screen->webView->lastLoadSucceeded());
        EXPECT_EQ(screen->webView->title(), c.title) << "the page's own title, read from the engine";
        // The picture and the stylesheet are named relatively and found among the resources.
        EXPECT_GT(evaluate(h, screen->webView, "document.images[0].naturalWidth").toInt(), 0);
        EXPECT_EQ(evaluate(h, screen->webView, "getComputedStyle(document.querySelector('h1')).textAlign").toString(),
                  "center");
        // scrollWidth at most clientWidth means nothing overflows sideways, and clientWidth of at
        // least 315 means the page takes almost all of the 320-wide screen.
        EXPECT_TRUE(evaluate(h, screen->webView,
                             "const e = document.documentElement; e.scrollWidth <= e.clientWidth && e.clientWidth >= 315")
                        .toBool())
            << "laid out for the phone's width, nothing wider";
        // Screenshots are taken only when the variable names a folder; otherwise the loop just
        // checks.
        if (const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR"); !shots.isEmpty())
            h.screenshot(shots + "/web-" + c.resource + ".png");
        // Back to the tools screen, so the next case taps its link from the same list.
        h.tap(screen->view()->findChild<Button*>("leftBtn"));
    }
}

TEST(WebPages, AboutPageFromTheMembersPageFollowsItsLinksInside) {
    AppHarness h;
    // A saved sign-in record comes first, so the member tab opens MyExpressViewController, whose
    // third row opens the about screen.
    SignInRecord::save({{"Id", "42"}, {"Mobile", "13800138000"}, {"NickName", ""}});
    h.tap(h.tabs()->buttons().at(1));
    auto* member = h.visible<MyExpressViewController>();
    ASSERT_NE(member, nullptr);
    h.tap(member->myExpressTableView->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
    auto* about = h.visible<AboutTorvaskViewController>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(shownTitle(about), "关于汐垣");
    ASSERT_TRUE(loaded(h, about->webView));
    EXPECT_EQ(about->webView->title(), "关于汐垣");
    // The page's address is the bundle file turned into an address by resourcesBaseUrl, the base
    // its relative links resolve against.
    EXPECT_EQ(about->webView->url(), ResourcePageViewController::resourcesBaseUrl(Bundle::pathForResource("aboutUs", "html")));

    // A link of the page opens the other page in the same view, with its picture and style.
    evaluate(h, about->webView, "document.querySelector('a[href=\"serviceIntroduce.html\"]').click(); true");
    // Two finished loads: the about page, then the page its link led to.
    ASSERT_TRUE(loaded(h, about->webView, 2));
    EXPECT_EQ(about->webView->title(), "服务介绍");
    EXPECT_GT(evaluate(h, about->webView, "document.images[0].naturalWidth").toInt(), 0);
    EXPECT_EQ(evaluate(h, about->webView, "getComputedStyle(document.querySelector('h1')).textAlign").toString(),
              "center");
    // The link opened inside the same view: no other screen was pushed.
    EXPECT_EQ(h.visible<AboutTorvaskViewController>(), about);
}

TEST(WebPages, AMissingPageLeavesTheViewEmpty) {
    AppHarness h;
    // A resource name with no bundled file, pushed straight onto navOne without going through the
    // tools screen.
    auto screen = std::make_shared<ResourcePageViewController>("无", "noSuchPage");
    h.app()->navOne->pushViewController(screen, false);
    h.settle();
    // The load still finishes, and the document has neither body text nor a title.
    ASSERT_TRUE(loaded(h, screen->webView));
    EXPECT_EQ(evaluate(h, screen->webView, "document.body ? document.body.innerText.length : 0").toInt(), 0);
    EXPECT_EQ(evaluate(h, screen->webView, "document.title").toString(), "");
}

TEST(WebPages, ActivityNewsOpensThePageOfItsType) {
    // Port 0 lets the service take any free port; hostAndPort reports the one it got.
    FirmService site("/", TestEnv::loopbackAddress(), 0);
    ASSERT_TRUE(site.start());
    const QString root = "http://" + site.hostAndPort() + "/";
    site.reply("", 200, "text/html; charset=utf-8", page("汐垣首页"));
    site.reply("weibo/torvask", 200, "text/html; charset=utf-8", page("汐垣微博"));
    site.reply("gushi/815.aspx", 200, "text/html; charset=utf-8", page("汐垣故事"));
    // Each news type reads its own address from Settings, so all three point at the loopback
    // service.
    Settings::set("news_home_url", root);
    Settings::set("news_post_url", root + "weibo/torvask");
    Settings::set("news_story_url", root + "gushi/815.aspx");

    AppHarness h;
    // The home screen's activity buttons hand their tags over.
    struct Tap {
        int button;
        QString title;
    };
    // Activity buttons 0, 1 and 2 lead to the home, post and story pages.
    for (const Tap& t : {Tap{0, "汐垣首页"}, Tap{1, "汐垣微博"}, Tap{2, "汐垣故事"}}) {
        SCOPED_TRACE(t.title.toStdString());
        h.tap(home(h)->activityButtons.at(t.button));
        auto* news = h.visible<ActiveNewsViewController>();
        ASSERT_NE(news, nullptr);
        EXPECT_EQ(shownTitle(news), "活动信息");
        ASSERT_TRUE(loaded(h, news->webView));
        EXPECT_EQ(news->webView->title(), t.title);
        h.tap(news->view()->findChild<Button*>("leftBtn"));
    }

    // Any type the screen may be handed.
    struct Case {
        // An invalid QVariant stands for a type that was never set.
        QVariant type; // invalid: never set
        QString title;
    };
    // Only "2" and values read as 1 pick another page: " 1" and "1.9" open the home page, "2" the
    // post page, and empty, non-numeric, 0, -1, unset and the overflowing twenty-digit value all
    // fall back to the story page.
    const Case cases[] = {
        {QVariant(), "汐垣故事"},     {QString(""), "汐垣故事"},   {QString("abc"), "汐垣故事"},
        {QString("0"), "汐垣故事"},   {QString("-1"), "汐垣故事"}, {QString("2"), "汐垣微博"},
        {QString(" 1"), "汐垣首页"},  {QString("1.9"), "汐垣首页"}, {QString("99999999999999999999"), "汐垣故事"},
    };
    auto storyboard = Storyboard::storyboardWithName("Main");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toString().toStdString());
        auto news = std::dynamic_pointer_cast<ActiveNewsViewController>(
            storyboard->instantiateViewControllerWithIdentifier("activeNewsVC"));
        ASSERT_NE(news, nullptr);
        // The first case leaves the property unset, so the screen's own default is what gets
        // checked.
        if (c.type.isValid()) news->setProperty("type", c.type);
        h.app()->navOne->pushViewController(news, false);
        h.settle();
        ASSERT_TRUE(loaded(h, news->webView));
        EXPECT_EQ(news->webView->title(), c.title);
        // Each screen is popped before the next is pushed, so every case starts a fresh view and
        // loaded waits for its first load.
        h.app()->navOne->popViewControllerAnimated(false);
        h.settle();
    }
}

TEST(WebPages, AnAddressThatNeverAnswersHangsNothing) {
    FirmService site("/", TestEnv::loopbackAddress(), 0);
    ASSERT_TRUE(site.start());
    // Requests for this path are held without a reply until releaseHeld.
    site.neverAnswer("gushi/815.aspx");
    Settings::set("news_story_url", "http://" + site.hostAndPort() + "/gushi/815.aspx");

    AppHarness h;
    h.tap(home(h)->activityButtons.at(2));
    auto* news = h.visible<ActiveNewsViewController>();
    ASSERT_NE(news, nullptr);
    // Waits until the request has reached the service, so isLoading is checked while the reply is
    // still held.
    ASSERT_TRUE(site.waitForRequests("gushi/815.aspx", 1, kPageTimeoutMs));
    EXPECT_TRUE(news->webView->isLoading());
    // The window goes on: the back button works while the page is still out.
    h.tap(news->view()->findChild<Button*>("leftBtn"));
    // Back leaves only the first screen on navOne even though the page never finished.
    EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
    // The held request is let go before the closed-port part begins.
    site.releaseHeld();

    // A closed port: the engine shows its own error page, and nothing is reported.
    Settings::set("news_story_url", "http://127.0.0.1:9/gushi/815.aspx");
    h.tap(home(h)->activityButtons.at(2));
    news = h.visible<ActiveNewsViewController>();
    ASSERT_NE(news, nullptr);
    // The refused load still counts as finished, and it ends unsucceeded; hudHistory being empty
    // means the app showed no HUD message for it.
    ASSERT_TRUE(loaded(h, news->webView));
    EXPECT_FALSE(news->webView->lastLoadSucceeded());
    EXPECT_TRUE(h.hudHistory().isEmpty());
}
