/*
 * Tests the store version check in layers: compareVersions on version strings, readAnswer on a
 * lookup body, and the whole flow started from the member page's fourth row or the settings
 * screen's third row. The flow ends in one of three outcomes: an update alert that opens the store
 * address, a success notice, or an error. The MemberTest fixture provides the harness h, the page
 * and the services, and SetUp sets the installed version to 1.9. expectOutcome waits for one
 * outcome and checks the HUD history that belongs to it.
 */
#include "AlertView.h"
#include "Application.h"
#include "Dispatch.h"
#include "MemberSupport.h"
#include "MyExpressViewController.h"
#include "SettingViewController.h"
#include "Settings.h"
#include "TestEnv.h"
#include "VersionCheck.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace AccountSupport;
using namespace MemberSupport;

namespace {

// Two distinct addresses show which list item's address was taken.
const QString kStoreA = QStringLiteral("https://store.example/app/torvask/id958123402?mt=8");
const QString kStoreB = QStringLiteral("http://store.example/app/torvask-2");

// resultCount matches the number of items. The version is a QJsonValue, so a number can be sent as
// well as a text.
QByteArray storeAnswer(const QList<QPair<QJsonValue, QString>>& items) {
    QJsonArray results;
    for (const auto& [version, url] : items)
        results.append(QJsonObject{{"version", version}, {"trackViewUrl", url}});
    return QJsonDocument(QJsonObject{{"resultCount", int(results.size())}, {"results", results}}).toJson();
}

// Returns the most recently shown visible alert, or null if none is showing.
std::shared_ptr<AlertView> shownAlert() {
    const auto alerts = AlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

// The list only grows within a test, so tests compare its size before and after a check.
QList<QUrl> opened() {
    return Application::shared()->openedURLs();
}

enum class Outcome { Update, Latest, Failed };

struct VersionCheckTest : MemberTest {
    void SetUp() override {
        MemberTest::SetUp();
        Settings::set("app_version", "1.9");
    }
    void checkFromThePage() { tapRow(h, page->myExpressTableView, 3); }

    // Waits for what the check ends with; for an update, the alert as the screen shows it.
    void expectOutcome(Outcome outcome) {
        switch (outcome) {
        // An update shows no notice: the status is the only history entry, and it is taken down
        // before the alert appears. Button 0 cancels and button 1 confirms.
        case Outcome::Update: {
            ASSERT_TRUE(h.waitFor([] { return shownAlert() != nullptr; }));
            const auto alert = shownAlert();
            EXPECT_EQ(alert->title(), "发现新版本,是否更新?");
            EXPECT_EQ(alert->message(), "");
            EXPECT_EQ(alert->buttonTitles(), (QStringList{"取消", "确定"}));
            EXPECT_EQ(alert->cancelButtonIndex(), 0);
            EXPECT_EQ(h.hudHistory(), QStringList{"status:检查中..."});
            EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None) << "the status is taken down for the alert";
            break;
        }
        case Outcome::Latest:
            ASSERT_TRUE(waitForHud(h, "success:您使用的是最新版本!"));
            EXPECT_EQ(h.hudHistory(), (QStringList{"status:检查中...", "success:您使用的是最新版本!"}));
            break;
        case Outcome::Failed:
            ASSERT_TRUE(waitForHud(h, "error:检查失败"));
            EXPECT_EQ(h.hudHistory(), (QStringList{"status:检查中...", "error:检查失败"}));
            break;
        }
    }
};

} // namespace

// Each part is read as its leading digits and compared as a whole number, and a missing part
// counts as 0. "1.10" beats "1.9" because 10 > 9, and "1.2.3" beats "1.2" because 3 > 0. "abc"
// reads as 0 against "0.1", so it loses at the second part.
TEST(VersionCompare, PartByPartAsWholeNumbers) {
    struct Case {
        QString a, b;
        int expected;
    };
    const Case cases[] = {
        {"2.0", "1.9", 1},
        {"1.10", "1.9", 1},  // not 1.1
        {"1.2.3", "1.2", 1}, // not 1.2
        {"1.2.0", "1.2", 0},
        {"1.02", "1.2", 0},
        {" 2.0", "1.9", 1},    // leading blanks skipped
        {"2.0beta", "2.0", 0}, // reading stops at the first non-digit
        {"2.", "2.0", 0},
        {"v2.0", "0", 0}, // no number at the start: 0
        {"", "0.0", 0},
        {"abc", "0.1", -1},
        {"-3", "0", 0},                                                // a sign is not a number here
        {"１.0", "0", 0},                                              // full-width digits are not digits
        {"99999999999999999999999.1", "99999999999999999999998.9", 1}, // beyond any integer type
        {"1.9", "1.10", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.a + " vs " + c.b).toStdString());
        EXPECT_EQ(VersionCheck::compareVersions(c.a, c.b), c.expected);
        // Swapping the arguments must negate the result.
        EXPECT_EQ(VersionCheck::compareVersions(c.b, c.a), -c.expected);
    }
}

// The version and address come from the last list item, and a numeric version is turned into text
// (2.5 becomes "2.5"). trackViewUrl is nullopt when the answer yields no list item to read, but an
// empty string when the last item lacks an address or is not an object.
TEST(VersionLookup, TheLastItemCounts) {
    struct Case {
        const char* name;
        QByteArray body;
        QString version;
        std::optional<QString> url;
    };
    const Case cases[] = {
        {"one item", storeAnswer({{"2.0", kStoreA}}), "2.0", kStoreA},
        {"two items", storeAnswer({{"3.0", kStoreA}, {"2.1", kStoreB}}), "2.1", kStoreB},
        {"a numeric version", R"({"results":[{"version":2.5,"trackViewUrl":"http://a"}]})", "2.5",
         "http://a"},
        {"last item without an address",
         R"({"results":[{"version":"2","trackViewUrl":"http://a"},{"version":"3"}]})", "3", ""},
        {"last item not an object", R"({"results":[{"version":"2","trackViewUrl":"http://a"},7]})", "", ""},
        {"no results", R"({"resultCount":0})", "", std::nullopt},
        {"empty results", R"({"results":[]})", "", std::nullopt},
        {"results not a list", R"({"results":{"version":"9"}})", "", std::nullopt},
        {"a list at the top", R"([{"results":[{"version":"9"}]}])", "", std::nullopt},
        {"not JSON", "<html>busy</html>", "", std::nullopt},
        {"empty", "", "", std::nullopt},
        {"deeply nested", "{\"results\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", "",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VersionCheck::Lookup lookup = VersionCheck::readAnswer(c.body);
        EXPECT_EQ(lookup.version, c.version);
        EXPECT_EQ(lookup.trackViewUrl, c.url);
    }
}

TEST_F(VersionCheckTest, ComparesTheStoreVersionWithTheInstalledOne) {
    QByteArray padded = storeAnswer({{"9.0", kStoreB}});
    // The 10 MB string is inserted just after the opening brace, so the body stays valid JSON and
    // fails only on its size.
    padded.insert(1, "\"pad\":\"" + QByteArray(10 * 1024 * 1024, 'x') + "\",");
    struct Case {
        const char* name;
        QString installed;
        int status;
        QByteArray body;
        Outcome outcome;
        QString url; // opened by "确定"
    };
    // An answer that cannot be read, or that lists no items, counts as Latest and not as Failed. A
    // 503 fails even with a valid body.
    const Case cases[] = {
        {"2.0 over 1.9", "1.9", 200, storeAnswer({{"2.0", kStoreA}}), Outcome::Update, kStoreA},
        {"1.10 over 1.9", "1.9", 200, storeAnswer({{"1.10", kStoreA}}), Outcome::Update, kStoreA},
        {"1.9 under 2.0", "2.0", 200, storeAnswer({{"1.9", kStoreA}}), Outcome::Latest, ""},
        {"the same", "1.9", 200, storeAnswer({{"1.9.0", kStoreA}}), Outcome::Latest, ""},
        {"two items: the second counts", "1.9", 200, storeAnswer({{"1.0", kStoreA}, {"2.0", kStoreB}}),
         Outcome::Update, kStoreB},
        {"two items: the second is older", "1.9", 200, storeAnswer({{"5.0", kStoreA}, {"1.0", kStoreB}}),
         Outcome::Latest, ""},
        {"no results", "1.9", 200, R"({"resultCount":0})", Outcome::Latest, ""},
        {"not JSON", "1.9", 200, "<html>", Outcome::Latest, ""},
        {"deeply nested", "1.9", 200, QByteArray(50000, '[') + QByteArray(50000, ']'), Outcome::Latest, ""},
        {"server error", "1.9", 503, storeAnswer({{"2.0", kStoreA}}), Outcome::Failed, ""},
        {"10 MB", "1.9", 200, padded, Outcome::Failed, ""},
    };
    // Each check must send exactly one more lookup request, a GET, than the case before it.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::set("app_version", c.installed);
        services.lookup.reply("lookup", c.status, "text/javascript; charset=utf-8", c.body);
        ProgressHUD::clearHistory();
        const qsizetype openedBefore = opened().size();
        checkFromThePage();
        expectOutcome(c.outcome);
        ASSERT_EQ(services.lookup.requestCount("lookup"), ++sent);
        const WireRequest r = services.lookup.lastRequest("lookup");
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, "/lookup?id=958123402") << "the member's page's own store id";
        // The page keeps the answer's address, and confirming with button 1 opens exactly that
        // address.
        if (c.outcome == Outcome::Update) {
            EXPECT_EQ(page->downloadUrl(), c.url);
            shownAlert()->clickButtonAtIndex(1);
            ASSERT_EQ(opened().size(), openedBefore + 1);
            EXPECT_EQ(opened().last(), QUrl(c.url));
        }
        EXPECT_EQ(opened().size(), openedBefore + (c.outcome == Outcome::Update ? 1 : 0));
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        // Moving the clock on lets the HUD finish, so the next case starts with touches unblocked.
        h.advance(1.0);
        EXPECT_FALSE(ProgressHUD::blocksTouches()) << "the page is usable again";
    }
    // Failed answers and answers without items leave downloadUrl as it was. The last read answer
    // with items was "two items: the second is older", and its last item holds kStoreB.
    EXPECT_EQ(page->downloadUrl(), kStoreB) << "kept from the last answer that listed items";
}

TEST_F(VersionCheckTest, CancelLeavesThePageAsItWasAndAStrangeAddressIsNeverOpened) {
    services.lookup.reply("lookup", 200, "application/json", storeAnswer({{"2.0", kStoreA}}));
    checkFromThePage();
    expectOutcome(Outcome::Update);
    // Cancelling opens nothing and adds nothing to the history.
    shownAlert()->clickButtonAtIndex(0);
    h.settle();
    EXPECT_TRUE(opened().isEmpty());
    EXPECT_EQ(h.visibleScreen(), page);
    EXPECT_EQ(h.hudHistory(), QStringList{"status:检查中..."});

    for (const QString& url :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("javascript:alert(1)"),
          QStringLiteral("itms-apps://store/app"), QString(), QStringLiteral("http://")}) {
        SCOPED_TRACE(url.toStdString());
        ProgressHUD::clearHistory();
        services.lookup.reply("lookup", 200, "application/json", storeAnswer({{"2.0", url}}));
        checkFromThePage();
        expectOutcome(Outcome::Update);
        shownAlert()->clickButtonAtIndex(1);
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:检查中...", "notice:更新地址无效"}));
        EXPECT_TRUE(opened().isEmpty());
        h.advance(1.0);
    }
}

TEST_F(VersionCheckTest, NoAnswerAtAllEndsTheStatusWithAnError) {
    // Held past the time-out: the window keeps painting and the clock moves while it waits.
    services.lookup.neverAnswer("lookup");
    checkFromThePage();
    ASSERT_TRUE(services.lookup.waitForRequests("lookup"));
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::Status);
    // While waiting, the status blocks touches, yet the main queue still runs.
    EXPECT_TRUE(ProgressHUD::blocksTouches());
    bool mainQueueRan = false;
    Dispatch::mainAsync([&] { mainQueueRan = true; });
    EXPECT_TRUE(h.waitFor([&] { return mainQueueRan; })) << "the main thread is not the one waiting";
    // After 59 seconds the status is still up, and after 60.5 seconds it has turned into the
    // error. The time-out therefore falls in that interval of the harness clock.
    h.advance(59.0);
    h.settle();
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::Status);
    h.advance(1.5);
    expectOutcome(Outcome::Failed);
    // Lets go of the held connection so the stop below is not delayed.
    services.lookup.releaseHeld();

    // Nobody listening at all.
    h.advance(1.0);
    ProgressHUD::clearHistory();
    // With the service stopped, the connection fails and the check ends in the same error.
    services.lookup.stop();
    checkFromThePage();
    expectOutcome(Outcome::Failed);
    h.advance(1.0);
    EXPECT_FALSE(ProgressHUD::blocksTouches());
    EXPECT_TRUE(opened().isEmpty());
}

// The settings screen's check sends its own store id and keeps its address apart from the page's.
// Its address is kept even when the answer is Latest (1.0 under 1.9).
TEST_F(VersionCheckTest, SettingsUseTheirOwnStoreIdAndAnAnswerAfterLeavingStillLands) {
    h.tap(page->settingBtn);
    auto* settings = h.visible<SettingViewController>();
    ASSERT_NE(settings, nullptr);
    services.lookup.reply("lookup", 200, "application/json", storeAnswer({{"1.0", kStoreA}}));
    tapRow(h, settings->settingTableView, 2);
    expectOutcome(Outcome::Latest);
    EXPECT_EQ(services.lookup.lastRequest("lookup").target, "/lookup?id=958123401");
    EXPECT_EQ(settings->downloadUrl(), kStoreA);
    EXPECT_EQ(page->downloadUrl(), "") << "each screen keeps its own";
    h.advance(1.0);

    // A slow answer that comes after the member went back to the page.
    ProgressHUD::clearHistory();
    // A delayed reply, so the screen can be left before the answer arrives.
    services.lookup.reply("lookup", 200, "application/json", storeAnswer({{"3.0", kStoreB}}), 300);
    tapRow(h, settings->settingTableView, 2);
    ASSERT_TRUE(services.lookup.waitForRequests("lookup", 2));
    // The weak pointer tests whether the pending check keeps the popped settings screen alive.
    std::weak_ptr<ViewController> left = settings->sharedFromThis();
    h.app()->navTwo->popViewControllerAnimated(false);
    settings = nullptr;
    h.settle();
    EXPECT_FALSE(left.expired()) << "the check holds its screen";
    expectOutcome(Outcome::Update);
    // The update alert still works after leaving: confirming opens kStoreB, and then the screen is
    // released.
    shownAlert()->clickButtonAtIndex(1);
    ASSERT_EQ(opened().size(), 1);
    EXPECT_EQ(opened().last(), QUrl(kStoreB));
    h.settle();
    EXPECT_TRUE(left.expired()) << "and lets it go once the alert is answered";
    EXPECT_EQ(h.visibleScreen(), page);
}
