/*
 * Tests the push client's bind of a device token against a local push service. SetUp puts the
 * platform clock on manual time, sets an API key, starts a fresh service, resets the shared
 * client, makes a Recorder its delegate and registers a fixed token. bindBesult is not a name
 * here; bindResult waits for the one report, then pumps events and advances the clock past the
 * time-out, so that a late second report would show. TearDown resets the shared client again,
 * because it is one object shared by every test.
 */
#include "AppHarness.h"
#include "Application.h"
#include "Clock.h"
#include "Dispatch.h"
#include "PushClient.h"
#include "PushService.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {
// What the client reported to its delegate, and on which thread.
struct Recorder : PushClientDelegate {
    // Each report in the order it arrived, as the method name and its response.
    QList<QPair<QString, QVariantMap>> calls;
    // Stays true only while every report ran on the main thread; SetUp sets it back for each test.
    bool allOnMainThread = true;
    void onMethod(const QString& method, const QVariantMap& response) override {
        allOnMainThread = allOnMainThread && Dispatch::isMainThread();
        calls.append({method, response});
    }
};

// The phone's log form of bytes: "<0a1b2c3d 4e5f6071 ...>".
QString describeToken(const QByteArray& bytes) {
    // Hex in groups of four bytes, so the 32-byte token gives eight groups of eight digits; a last
    // group of fewer bytes is kept shorter.
    QStringList groups;
    for (qsizetype i = 0; i < bytes.size(); i += 4)
        groups << QString::fromLatin1(bytes.mid(i, 4).toHex());
    return "<" + groups.join(' ') + ">";
}

// Five rounds of up to 10 ms each let queued work, including work posted from other threads, run
// before the next check.
void pumpEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// 32 bytes, the same size the in-app test expects of the token the platform hands over.
const QByteArray token =
    QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5c6d7e8f90a1b2c3d4e5f60718293a4b5c6d7e8f9");

class PushClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a manual clock a time-out fires only when a test advances it, never by itself.
        Clock::setManual(QDateTime(QDate(2026, 12, 14), QTime(9, 30), QTimeZone("Asia/Shanghai")));
        Settings::set("push_api_key", "test-push-key");
        recorder.calls.clear();
        recorder.allOnMainThread = true;
        service = std::make_unique<PushService>();
        // Resetting clears any held token, as the relaunch test shows, so it must come before the
        // token is registered.
        PushClient::shared().setupWithOptions({});
        PushClient::shared().setDelegate(&recorder);
        PushClient::shared().registerDeviceToken(token);
    }
    void TearDown() override {
        PushClient::shared().setDelegate(nullptr);
        PushClient::shared().setupWithOptions({}); // nothing of this test stays under way
        service.reset();
    }
    // Waits for the one result of a bind; then lets queued work and a forgotten time-out
    // run, either of which would report a second time.
    QVariantMap bindResult() {
        // The one report must come from the service's answer (or the time-out), never from inside
        // bindChannel().
        EXPECT_TRUE(TestEnv::waitUntil([&] { return !recorder.calls.isEmpty(); }));
        // No timer may still run once the result is in; otherwise the advance below would fire it.
        EXPECT_EQ(Clock::activeTimerCount(), 0) << "the time-out ends with the bind";
        pumpEvents();
        // One second past the interval, so a time-out left running would report a second time and
        // be counted below.
        Clock::advanceSeconds(PushClient::shared().timeoutInterval() + 1);
        pumpEvents();
        EXPECT_EQ(recorder.calls.size(), 1) << "a bind reports exactly once";
        // Returns an empty map rather than reading first() of an empty list.
        if (recorder.calls.isEmpty()) return {};
        EXPECT_EQ(recorder.calls.first().first, "bind");
        EXPECT_TRUE(recorder.allOnMainThread);
        return recorder.calls.first().second;
    }
    // Every failure reports empty ids and the code alone.
    static QVariantMap failure(int code) {
        return {{"app_id", ""}, {"user_id", ""}, {"channel_id", ""}, {"error_code", code}};
    }

    Recorder recorder;
    std::unique_ptr<PushService> service;
};
} // namespace

TEST_F(PushClientTest, BindPostsKeyTokenAndAppNameAndReportsTheIds) {
    PushClient::shared().bindChannel();
    // The result is delivered later, so nothing has arrived when the call returns.
    EXPECT_TRUE(recorder.calls.isEmpty()) << "the result never comes from within bindChannel()";

    // The ids the service binds with when a test has not set its own.
    const PushService::Ids ids = PushService::defaultIds();
    EXPECT_EQ(bindResult(), (QVariantMap{{"app_id", ids.appId},
                                         {"user_id", ids.userId},
                                         {"channel_id", ids.channelId},
                                         {"error_code", 0}}));
    ASSERT_EQ(service->requests().size(), 1);
    const WireRequest request = service->requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, PushService::bindPath);
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // The form sends the token as lowercase hex, as toHex() writes it.
    EXPECT_EQ(request.form, (QMap<QString, QString>{{"api_key", "test-push-key"},
                                                    {"app_name", Device::appName()},
                                                    {"device_token", QString::fromLatin1(token.toHex())}}));
    EXPECT_EQ(PushClient::shared().bindsUnderWay(), 0);
    for (const QString& line : TestEnv::logLines())
        EXPECT_FALSE(line.contains("test-push-key")) << "the key is never logged: " << line.toStdString();
}

// Each case fails in its own way; the shape of the report is the same, only the code differs.
TEST_F(PushClientTest, EveryFailureIsReportedOnceWithANonZeroCodeAndNoIds) {
    struct Case {
        const char* why;
        std::function<void(PushService&)> script;
        int errorCode;
    };
    const Case cases[] = {
        {"wrong key: refused with 401 and the service's code",
         [](PushService&) { Settings::set("push_api_key", "not-the-key"); }, 30603},
        {"refused with 200 and the service's code",
         [](PushService& s) {
             s.answerJson({{"error_code", 30607}, {"error_msg", "channel quota"}});
         },
         30607},
        {"an answer that is not JSON",
         [](PushService& s) { s.answer(200, "text/html", "<html>bound</html>"); },
         PushClient::AnswerUnreadable},
        {"JSON but not an object", [](PushService& s) { s.answer(200, "application/json", "[0]"); },
         PushClient::AnswerUnreadable},
        {"success without the ids",
         [](PushService& s) {
             s.answerJson({{"error_code", 0}});
         },
         PushClient::AnswerUnreadable},
        {"error code as a text",
         [](PushService& s) {
             // The code must be a number; the text "0" makes the whole answer unreadable.
             s.answerJson({{"app_id", "1"}, {"user_id", "2"}, {"channel_id", "3"}, {"error_code", "0"}});
         },
         PushClient::AnswerUnreadable},
        {"a server error without a code", [](PushService& s) { s.answer(500, "text/plain", "oops"); },
         PushClient::BadStatus},
        {"a server error whose body claims success",
         [](PushService& s) {
             // A 503 status outweighs a body that claims success.
             s.answerJson({{"app_id", "1"}, {"user_id", "2"}, {"channel_id", "3"}, {"error_code", 0}}, 503);
         },
         PushClient::BadStatus},
        {"a redirect is not followed", [](PushService& s) { s.redirect(307, "/moved"); },
         PushClient::BadStatus},
        {"an answer too big to be a bind result",
         [](PushService& s) {
             // Twice the limit in padding alone, so the body is over it whatever the other fields
             // add.
             s.answerJson({{"error_code", 0}, {"padding", QString(PushClient::maximumAnswerSize * 2, 'x')}});
         },
         PushClient::AnswerUnreadable},
        {"nobody listens any more", [](PushService& s) { s.stop(); }, PushClient::NetworkFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // TearDown then SetUp give each case a fresh service, client and key, so no case's script
        // or reply carries into the next.
        TearDown();
        SetUp();
        // The script runs after SetUp, so a Settings change in it overrides the key SetUp just
        // set.
        c.script(*service);
        // Cleared just before the bind, so the filter below counts only this case's log line.
        TestEnv::clearLog();
        PushClient::shared().bindChannel();
        EXPECT_EQ(bindResult(), failure(c.errorCode));
        EXPECT_TRUE(TestEnv::logLines().filter("push: bind failed, error_code").size() == 1);
        EXPECT_EQ(PushClient::shared().bindsUnderWay(), 0);
        // After a stop the service's record is not checked.
        if (service->isRunning()) {
            EXPECT_EQ(service->requests().size(), 1) << "nothing is sent twice or elsewhere";
        }
    }
}

// Each case leaves one part of the configuration missing or unusable; the client must fail without
// any request.
TEST_F(PushClientTest, WithoutTokenOrUsableAddressNothingIsSentAndTheBindFails) {
    struct Case {
        const char* why;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"no device token", [] { PushClient::shared().registerDeviceToken({}); }},
        {"no push host", [] { Settings::set("push_host", ""); }},
        {"no key", [] { Settings::set("push_api_key", ""); }},
        {"a host that carries a path",
         [this] { Settings::set("push_host", service->hostAndPort() + "/other"); }},
        {"a host that carries a user",
         [this] { Settings::set("push_host", "me@" + service->hostAndPort()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        c.prepare();
        PushClient::shared().bindChannel();
        // Even a bind that cannot start reports later, never from inside the call.
        EXPECT_TRUE(recorder.calls.isEmpty());
        EXPECT_EQ(bindResult(), failure(PushClient::NotConfigured));
        EXPECT_TRUE(service->requests().isEmpty());
    }
}

TEST_F(PushClientTest, ABindWithoutAnswerTimesOutOnThePlatformClock) {
    service->neverAnswer();
    PushClient::shared().bindChannel();
    ASSERT_TRUE(service->waitForRequests(1));
    // The time-out is 60 s of the platform clock.
    EXPECT_EQ(PushClient::shared().timeoutInterval(), 60.0);

    // 59.9 s is still short of 60, so the bind stays under way.
    Clock::advanceSeconds(59.9);
    pumpEvents();
    EXPECT_TRUE(recorder.calls.isEmpty());
    EXPECT_EQ(PushClient::shared().bindsUnderWay(), 1);

    // The remaining 0.1 s reaches exactly 60.0, which ends the bind with TimedOut.
    Clock::advanceSeconds(0.1);
    EXPECT_EQ(bindResult(), failure(PushClient::TimedOut));
    EXPECT_EQ(PushClient::shared().bindsUnderWay(), 0);

    // A real end of the held request after the time-out must not report a second time.
    service->stop(); // the held request now ends; the bind reported already
    pumpEvents();
    EXPECT_EQ(recorder.calls.size(), 1);
}

TEST_F(PushClientTest, ANewLaunchForgetsTheBindsOfThePreviousOne) {
    service->neverAnswer();
    PushClient::shared().bindChannel();
    ASSERT_TRUE(service->waitForRequests(1));

    // A relaunch while the bind is held forgets the bind and the token.
    PushClient::shared().setupWithOptions({});
    EXPECT_EQ(PushClient::shared().bindsUnderWay(), 0);
    EXPECT_TRUE(PushClient::shared().deviceToken().isEmpty());
    // 120 s is well past the 60 s time-out, so a timer left from the old bind would fire here.
    Clock::advanceSeconds(120);
    service->stop();
    pumpEvents();
    // Neither the time-out nor the late end of the request reaches the delegate.
    EXPECT_TRUE(recorder.calls.isEmpty());
}

TEST_F(PushClientTest, ReceivedPayloadsAreKeptAndLogged) {
    const QVariantMap payload{
        {"aps", QVariantMap{{"alert", QString::fromUtf8("您有新的通知")}, {"badge", 1}}}};
    TestEnv::clearLog();
    PushClient::shared().handleNotification(payload);
    // The payload is kept as given, and logged once as JSON beginning with its "aps" object.
    EXPECT_EQ(PushClient::shared().handledNotifications(), QList<QVariantMap>{payload});
    EXPECT_EQ(TestEnv::logLines()
                  .filter(QString::fromUtf8("push: notification {\"aps\":{\"alert\":\"您有新的通知\""))
                  .size(),
              1);
}

// The whole road: the app registers, gets its token, hands it to the client, which binds,
// and the ids land on the shared delegate.
TEST(PushClientInTheApp, TheLaunchBindsTheDeviceAndTheIdsReachTheDelegate) {
    PushService service;
    const PushService::Ids ids{"app-77", "user-42", "channel-9001"};
    // Every bind on this service answers with these ids.
    service.bindsAs(ids);
    // Two launches, one per system version, share one service so their requests are counted
    // together.
    for (const QString version : {"8.0", "7.1"}) {
        SCOPED_TRACE(version.toStdString());
        AppHarness::Options options;
        options.systemVersion = version;
        AppHarness h(options);
        // The channel id is the last of the three to check; waiting for it means the bind has
        // answered.
        ASSERT_TRUE(h.waitFor([&] { return !h.app()->channelId.isEmpty(); }));
        EXPECT_EQ(h.app()->appId, ids.appId);
        EXPECT_EQ(h.app()->userId, ids.userId);
        EXPECT_EQ(h.app()->channelId, ids.channelId);
        // The token the platform handed the delegate (logged as it came) is the one bound.
        const QByteArray deviceToken = PushClient::shared().deviceToken();
        EXPECT_EQ(deviceToken.size(), 32);
        // The app logs the token it was handed, in describeToken's form after "test:".
        EXPECT_TRUE(TestEnv::logLines().contains("test:" + describeToken(deviceToken)));
        ASSERT_FALSE(service.requests().isEmpty());
        EXPECT_EQ(service.requests().last().form.value("device_token"),
                  QString::fromLatin1(deviceToken.toHex()));
    }
    // The service lived through both launches, so two requests mean one bind each.
    EXPECT_EQ(service.requests().size(), 2) << "one bind per launch";
}

TEST(PushClientInTheApp, ARefusedBindLeavesTheIdsEmpty) {
    PushService service;
    // A refusal with 401 and the service's own code.
    service.answerJson({{"error_code", 30603}, {"error_msg", "wrong api key"}}, 401);
    AppHarness h;
    ASSERT_TRUE(service.waitForRequests(1));
    // Waits for the bind to end so the ids below are read after the refusal was handled.
    ASSERT_TRUE(h.waitFor([] { return PushClient::shared().bindsUnderWay() == 0; }));
    EXPECT_TRUE(h.app()->appId.isEmpty());
    EXPECT_TRUE(h.app()->userId.isEmpty());
    EXPECT_TRUE(h.app()->channelId.isEmpty());
}
