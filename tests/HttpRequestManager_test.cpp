/*
 * Exercises the app's HTTP layer end to end against loopback test servers. It covers DBMessage's
 * form-encoded POST to the main service and its byte-returning GET to the tracking service, both
 * carried by HttpRequestManager over HttpClient. Each request is given a success block and a
 * failure block. The post and get helpers record every call in a shared Outcome, and finish pumps
 * the event loop until one call arrives and then once more, so a duplicate answer would be
 * counted. The tests cover wire format, default headers, which answers count as successes, thread
 * delivery, time-outs on the manual Clock, redirects, dropped connections, form encoding and
 * default header values.
 */
#include "Clock.h"
#include "DBMessage.h"
#include "Dispatch.h"
#include "Envelope.h"
#include "FirmServices.h"
#include "FormEncoding.h"
#include "HttpRequestManager.h"
#include "RawLoopbackServer.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// What came back to a request's blocks.
struct Outcome {
    // The blocks count their calls rather than set a flag, so a test can tell a single answer from
    // a duplicate; every test expects the two counts to sum to exactly one.
    int successCalls = 0;
    int failureCalls = 0;
    // Each block ORs into this flag, so one call off the main thread keeps it true even if a later
    // call comes on it.
    bool offMainThread = false;
    QJsonValue answer;
    QByteArray data;
    HttpError error;
    // True once either block has run; finish waits on this.
    bool done() const { return successCalls + failureCalls > 0; }
};

// Issues a POST through DBMessage and returns the Outcome its blocks write into. Both blocks
// capture the shared_ptr, so the Outcome stays alive while either the test or the manager still
// holds one.
std::shared_ptr<Outcome> post(const QMap<QString, QString>& params, const QString& operation) {
    auto outcome = std::make_shared<Outcome>();
    DBMessage::shareInstance()->callInterfaceByType(
        params, operation,
        [outcome](const QJsonValue& answer) {
            outcome->offMainThread |= !Dispatch::isMainThread();
            ++outcome->successCalls;
            outcome->answer = answer;
        },
        [outcome](const HttpError& error) {
            outcome->offMainThread |= !Dispatch::isMainThread();
            ++outcome->failureCalls;
            outcome->error = error;
        });
    return outcome;
}

// Same as post but through the GET path, whose success block receives the raw answer bytes instead
// of decoded JSON.
std::shared_ptr<Outcome> get(const QMap<QString, QString>& params, const QString& operation) {
    auto outcome = std::make_shared<Outcome>();
    DBMessage::shareInstance()->getCallInterfaceByType(
        params, operation,
        [outcome](const QByteArray& data) {
            outcome->offMainThread |= !Dispatch::isMainThread();
            ++outcome->successCalls;
            outcome->data = data;
        },
        [outcome](const HttpError& error) {
            outcome->offMainThread |= !Dispatch::isMainThread();
            ++outcome->failureCalls;
            outcome->error = error;
        });
    return outcome;
}

// Returns false when waitUntil gives up before any block ran. Callers assert on it, so a hang
// shows as a test failure instead of as checks on unset fields.
bool finish(const std::shared_ptr<Outcome>& outcome) {
    const bool done = TestEnv::waitUntil([&] { return outcome->done(); });
    // Give a second answer every chance to show up.
    QCoreApplication::processEvents();
    return done;
}

class HttpRequestManagerTest : public ::testing::Test {
protected:
    // Brings up the main and tracking loopback services for each test; reply, lastRequest and the
    // like script and inspect them.
    FirmServices services;

    // The app keeps working after a bad answer: the next request goes through.
    void expectStillUsable() {
        // Uses an operation name of its own, so an answer scripted earlier for another path cannot
        // be what comes back.
        services.main.replyJson("Still.ashx", QJsonObject{{"IsSuccess", true}});
        auto next = post({}, "Still.ashx");
        ASSERT_TRUE(finish(next));
        EXPECT_EQ(next->successCalls, 1);
        EXPECT_TRUE(Envelope::isSuccess(next->answer));
    }
};

TEST_F(HttpRequestManagerTest, PostsTheFormInKeyOrderWithTheDefaultHeaders) {
    ASSERT_TRUE(services.started());
    services.main.reply("Register.ashx", 200, "application/json", R"({"IsSuccess":true,"Msg":"注册成功"})");
    // Built in the order a screen fills them: mobile, pwd, code.
    QMap<QString, QString> params;
    // QMap keeps its keys sorted, so inserting mobile, pwd, code still puts them on the wire as
    // code, mobile, pwd.
    params.insert("mobile", "13800138000");
    params.insert("pwd", "a&b=c+d e");
    params.insert("code", "汐垣");
    auto outcome = post(params, "Register.ashx");
    ASSERT_TRUE(finish(outcome));

    const WireRequest request = services.main.lastRequest("Register.ashx");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/Invoke/Register.ashx");
    // Space goes out as %20, never +, and &, = and + become %26, %3D and %2B, so the server's form
    // parser recovers the exact pwd; the Chinese code goes out as its UTF-8 bytes.
    EXPECT_EQ(request.body, "code=%E6%B1%90%E5%9E%A3&mobile=13800138000&pwd=a%26b%3Dc%2Bd%20e");
    EXPECT_EQ(request.form.value("pwd"), "a&b=c+d e");
    EXPECT_EQ(request.form.value("code"), "汐垣");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.header("Accept-Language"), "zh-Hans;q=1, en;q=0.9");
    EXPECT_EQ(request.header("User-Agent"), "torvask/1.0 (iPhone; iOS 8.0; Scale/2.00)");
    // No cookie state is carried into a request.
    EXPECT_FALSE(request.hasHeader("Cookie"));

    EXPECT_EQ(outcome->successCalls, 1);
    EXPECT_EQ(outcome->failureCalls, 0);
    // The blocks run on the main thread, wherever the transfer itself happened.
    EXPECT_FALSE(outcome->offMainThread);
    EXPECT_EQ(Envelope::msg(outcome->answer), "注册成功");
}

TEST_F(HttpRequestManagerTest, AnOperationWithoutParametersSendsAnEmptyBody) {
    services.main.replyJson("Complain/TypeList.ashx", QJsonObject{{"IsSuccess", true}, {"data", QJsonArray{}}});
    auto outcome = post({}, "Complain/TypeList.ashx");
    ASSERT_TRUE(finish(outcome));
    const WireRequest request = services.main.lastRequest();
    EXPECT_EQ(request.target, "/Invoke/Complain/TypeList.ashx");
    EXPECT_TRUE(request.body.isEmpty());
    // An empty body still carries an explicit Content-Length of zero and the form Content-Type.
    EXPECT_EQ(request.header("Content-Length"), "0");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(outcome->successCalls, 1);
}

TEST_F(HttpRequestManagerTest, OnlyJsonOrHtmlAnswersWithStatus2xxThatDecodeAreSuccesses) {
    struct Case {
        const char* name;
        int status;
        QString contentType;
        QByteArray body;
        bool success;
        HttpError::Kind failure;
    };
    // A success needs all three of these: a 2xx status (201 counts), a JSON or HTML content type
    // with any parameters ignored, and a body that decodes to an object or array in the declared
    // charset. A bare number, a truncated document, non-UTF-8 bytes with no charset, or an unknown
    // charset each fail as CannotDecode.
    const QList<Case> cases = {
        {"json", 200, "application/json", R"({"IsSuccess":true,"Code":0})", true, {}},
        {"html with json", 200, "text/html", R"({"IsSuccess":false,"Msg":"x"})", true, {}},
        {"charset parameter", 200, "application/json; charset=utf-8", R"({"IsSuccess":1})", true, {}},
        {"latin-1 declared", 200, "application/json; charset=ISO-8859-1", "{\"Msg\":\"caf\xe9\"}", true, {}},
        {"array", 201, "application/json", R"([{"a":1}])", true, {}},
        {"plain text", 200, "text/plain", R"({"IsSuccess":true})", false, HttpError::Kind::UnacceptableContentType},
        {"no content type", 200, "", R"({"IsSuccess":true})", false, HttpError::Kind::UnacceptableContentType},
        {"server error with json", 500, "application/json", R"({"IsSuccess":false})", false, HttpError::Kind::BadStatus},
        {"not found with json", 404, "application/json", "{}", false, HttpError::Kind::BadStatus},
        {"malformed json", 200, "application/json", R"({"IsSuccess":tru)", false, HttpError::Kind::CannotDecode},
        {"not utf-8", 200, "application/json", "{\"Msg\":\"\xff\xfe\xfd\"}", false, HttpError::Kind::CannotDecode},
        {"bare number", 200, "application/json", "42", false, HttpError::Kind::CannotDecode},
        {"unknown charset", 200, "application/json; charset=x-nonesuch", "{}", false, HttpError::Kind::CannotDecode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripting the same path again each round replaces the previous answer.
        services.main.reply("Case.ashx", c.status, c.contentType, c.body);
        auto outcome = post({{"k", "v"}}, "Case.ashx");
        ASSERT_TRUE(finish(outcome));
        EXPECT_EQ(outcome->successCalls + outcome->failureCalls, 1);
        EXPECT_EQ(outcome->successCalls == 1, c.success);
        if (!c.success) {
            EXPECT_EQ(outcome->error.kind(), c.failure) << outcome->error.description().toStdString();
            // Every failure carries a readable description, so error reports are never blank.
            EXPECT_FALSE(outcome->error.description().isEmpty());
        }
    }
}

TEST_F(HttpRequestManagerTest, DecodedAnswersKeepNullsNumbersAndTheirCharacterSet) {
    // The body holds é as the single byte E9, which decodes to "café" only when the declared
    // ISO-8859-1 charset is honoured.
    services.main.reply("Data.ashx", 200, "application/json; charset=ISO-8859-1",
                        "{\"IsSuccess\":true,\"Code\":0,\"Data\":null,\"Msg\":\"caf\xe9\",\"count\":12.5}");
    auto outcome = post({}, "Data.ashx");
    ASSERT_TRUE(finish(outcome));
    ASSERT_EQ(outcome->successCalls, 1);
    // A JSON null stays null while an absent key reads as undefined, so callers can tell the two
    // apart.
    EXPECT_TRUE(Envelope::data(outcome->answer).isNull());
    EXPECT_TRUE(Envelope::list(outcome->answer).isUndefined());
    EXPECT_EQ(Envelope::msg(outcome->answer), QString::fromUtf8("café"));
    // A number keeps its fraction when read back as text: 12.5, not 12 or 13.
    EXPECT_EQ(Envelope::text(outcome->answer, "count"), "12.5");
}

TEST_F(HttpRequestManagerTest, AnEmptyOrSpaceBodyIsASuccessWithNoValue) {
    // An empty body and a single space both succeed with an undefined answer rather than failing
    // as CannotDecode; Envelope reads that answer as not successful, with code 0.
    for (const QByteArray& body : {QByteArray(), QByteArray(" ")}) {
        services.main.reply("Empty.ashx", 200, "application/json", body);
        auto outcome = post({}, "Empty.ashx");
        ASSERT_TRUE(finish(outcome));
        ASSERT_EQ(outcome->successCalls, 1) << outcome->error.description().toStdString();
        EXPECT_TRUE(outcome->answer.isUndefined());
        EXPECT_FALSE(Envelope::isSuccess(outcome->answer));
        EXPECT_EQ(Envelope::code(outcome->answer), 0);
    }
}

TEST_F(HttpRequestManagerTest, TheTrackingQueryIsAGetWhoseAnswerComesBackAsBytes) {
    // The bytes pass through untouched whatever encoding the XML declares, so the caller decodes
    // them itself.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"GBK\"?><QueryResponse>\xb2\xe9</QueryResponse>";
    // The GET path skips the content-type check: even an image type, or no type at all, yields the
    // bytes.
    for (const char* contentType : {"text/plain", "application/xml", "image/png", ""}) {
        SCOPED_TRACE(contentType);
        services.tracking.reply("billQuery.do", 200, contentType, xml);
        auto outcome = get({{"billCode", "TV 1&2=3"}}, "billQuery.do");
        ASSERT_TRUE(finish(outcome));
        ASSERT_EQ(outcome->successCalls, 1) << outcome->error.description().toStdString();
        EXPECT_EQ(outcome->data, xml);
        EXPECT_FALSE(outcome->offMainThread);
    }
    const WireRequest request = services.tracking.lastRequest("billQuery.do");
    EXPECT_EQ(request.method, "GET");
    // The query value is escaped like a form value, with space as %20 and & and = escaped, so "TV
    // 1&2=3" arrives as one parameter.
    EXPECT_EQ(request.target, "/TaoBaoInterfaceCod/billQuery.do?billCode=TV%201%262%3D3");
    EXPECT_EQ(request.queryItems.value("billCode"), "TV 1&2=3");
    // The GET sends its own Content-Type even though the body is empty.
    EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(request.header("User-Agent"), "torvask/1.0 (iPhone; iOS 8.0; Scale/2.00)");
    EXPECT_TRUE(request.body.isEmpty());

    services.tracking.reply("billQuery.do", 500, "text/xml", "<error/>");
    auto failed = get({{"billCode", "1"}}, "billQuery.do");
    ASSERT_TRUE(finish(failed));
    EXPECT_EQ(failed->failureCalls, 1);
    // A non-2xx status still fails on the GET path, and the error reports the status code.
    EXPECT_EQ(failed->error.statusCode(), 500);
    EXPECT_EQ(failed->error.kind(), HttpError::Kind::BadStatus);

    // The GET's own header never leaks into the main service's POSTs.
    services.main.replyJson("After.ashx", QJsonObject{});
    ASSERT_TRUE(finish(post({}, "After.ashx")));
    EXPECT_EQ(services.main.lastRequest().header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpRequestManagerTest, AnswersArriveOnTheMainThreadWhateverThreadAsked) {
    services.main.replyJson("Captcha.ashx", QJsonObject{{"IsSuccess", true}});
    // Each thread posts once. The blocks must still run on the main thread, which handles them
    // after the joins, inside finish.
    std::shared_ptr<Outcome> outcomes[2];
    std::atomic<HttpRequestManager*> managers[2] = {nullptr, nullptr};
    std::atomic<DBMessage*> messages[2] = {nullptr, nullptr};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            managers[i] = HttpRequestManager::shareInstance();
            messages[i] = DBMessage::shareInstance();
            outcomes[i] = post({{"mobile", QString::number(i)}}, "Captcha.ashx");
        });
    }
    for (auto& t : threads) t.join();
    // Both shared instances are process-wide: two threads racing for them get the same pointer.
    EXPECT_EQ(managers[0].load(), managers[1].load());
    EXPECT_EQ(messages[0].load(), messages[1].load());
    for (auto& outcome : outcomes) {
        ASSERT_TRUE(finish(outcome));
        EXPECT_EQ(outcome->successCalls, 1);
        EXPECT_FALSE(outcome->offMainThread);
    }
    // Two separate requests reached the server, so neither thread's call was merged or lost.
    EXPECT_EQ(services.main.requestCount("Captcha.ashx"), 2);
}

TEST_F(HttpRequestManagerTest, AnAnswerAfterItsScreenClosedStillRunsTheBlockAndThenLetsGo) {
    services.main.replyJson("MA/List.ashx", QJsonObject{{"IsSuccess", true}});
    struct Screen {
        int answers = 0;
    };
    auto screen = std::make_shared<Screen>();
    std::weak_ptr<Screen> watch = screen;
    DBMessage::shareInstance()->callInterfaceByType({{"mid", "1"}}, "MA/List.ashx",
                                                    [screen](const QJsonValue&) { ++screen->answers; }, {});
    screen.reset(); // the screen is closed; only the block holds it
    // Only the block's capture keeps the Screen alive while the request is in flight.
    ASSERT_FALSE(watch.expired());
    // Waits for the block to run. The expired branch keeps the wait from dereferencing a freed
    // Screen if the block was dropped without running.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return watch.expired() || watch.lock()->answers == 1; }));
    // After the block runs, the manager must release it, and with it the captured Screen, instead
    // of holding it for its own lifetime.
    EXPECT_TRUE(TestEnv::waitUntil([&] { return watch.expired(); })) << "the block was kept after it ran";
}

TEST_F(HttpRequestManagerTest, MissingBlocksAreFine) {
    services.main.replyJson("Quiet.ashx", QJsonObject{{"IsSuccess", true}});
    services.main.reply("Loud.ashx", 500, "text/plain", "boom");
    // Every block here is empty, including those for a failing 500 and for the GET; the manager
    // must not call through them.
    DBMessage::shareInstance()->callInterfaceByType({}, "Quiet.ashx", {}, {});
    DBMessage::shareInstance()->callInterfaceByType({}, "Loud.ashx", {}, {});
    DBMessage::shareInstance()->getCallInterfaceByType({{"billCode", "1"}}, "billQuery.do", {}, {});
    // With no blocks to wait on, the test waits for the servers to see the requests instead.
    ASSERT_TRUE(services.main.waitForRequests("Loud.ashx"));
    ASSERT_TRUE(services.tracking.waitForRequests("billQuery.do"));
    expectStillUsable();
}

TEST_F(HttpRequestManagerTest, AConnectionClosedMidAnswerFails) {
    // closeMidAnswer sends the status and headers, then closes before the body is complete; the
    // partial JSON must not reach the success block.
    services.main.closeMidAnswer("Login.ashx", 200, "application/json",
                                 R"({"IsSuccess":true,"Data":{"Id":"1","Token":"abc","Mobile":"13800138000"}})");
    auto outcome = post({{"mobile", "13800138000"}}, "Login.ashx");
    ASSERT_TRUE(finish(outcome));
    EXPECT_EQ(outcome->successCalls, 0);
    EXPECT_EQ(outcome->failureCalls, 1);
    // A truncated transfer is reported as NoConnection, not as CannotDecode.
    EXPECT_EQ(outcome->error.kind(), HttpError::Kind::NoConnection) << outcome->error.description().toStdString();
    expectStillUsable();
}

TEST_F(HttpRequestManagerTest, AHugeAnswerIsDroppedAsAFailure) {
    QByteArray huge = "{\"Msg\":\"";
    // The filler alone exceeds the limit by 1024 bytes, before the JSON wrapper is even counted.
    huge += QByteArray(HttpClient::defaultMaximumAnswerSize + 1024, 'x');
    huge += "\"}";
    // With a charset parameter the test server sends JSON uncompressed: every byte crosses.
    services.main.reply("Huge.ashx", 200, "application/json; charset=utf-8", huge);
    auto outcome = post({}, "Huge.ashx");
    ASSERT_TRUE(finish(outcome));
    EXPECT_EQ(outcome->successCalls, 0);
    EXPECT_EQ(outcome->failureCalls, 1);
    // The answer is rejected as TooLarge rather than buffered, and expectStillUsable then shows
    // the manager carries on.
    EXPECT_EQ(outcome->error.kind(), HttpError::Kind::TooLarge) << outcome->error.description().toStdString();
    expectStillUsable();
}

TEST_F(HttpRequestManagerTest, AServerThatNeverAnswersFailsAfterSixtySecondsOnTheClock) {
    // Switches the Clock to manual time, so the time-out fires only when the test advances it.
    Clock::setManual(QDateTime(QDate(2014, 6, 1), QTime(9, 0)));
    services.main.neverAnswer("Site/Query.ashx");
    services.tracking.neverAnswer("billQuery.do");
    auto posted = post({{"mid", "1"}}, "Site/Query.ashx");
    auto queried = get({{"billCode", "1"}}, "billQuery.do");
    ASSERT_TRUE(services.main.waitForRequests("Site/Query.ashx"));
    ASSERT_TRUE(services.tracking.waitForRequests("billQuery.do"));

    // At 59.9 seconds neither request has reached the limit.
    Clock::advanceSeconds(59.9);
    QCoreApplication::processEvents();
    EXPECT_FALSE(posted->done());
    EXPECT_FALSE(queried->done());

    // Reaching exactly 60.0 seconds fires the time-out for the POST and the GET alike.
    Clock::advanceSeconds(0.1);
    ASSERT_TRUE(finish(posted));
    ASSERT_TRUE(finish(queried));
    for (const auto& outcome : {posted, queried}) {
        EXPECT_EQ(outcome->successCalls, 0);
        EXPECT_EQ(outcome->failureCalls, 1);
        EXPECT_EQ(outcome->error.kind(), HttpError::Kind::TimedOut);
        EXPECT_FALSE(outcome->offMainThread);
    }
    // Lets the held connections go, so the servers are free for the next request.
    services.main.releaseHeld();
    services.tracking.releaseHeld();
    expectStillUsable();
}

TEST_F(HttpRequestManagerTest, NoConnectionReachesTheFailureBlock) {
    // Nothing listens on the main port any more, so the connection is refused.
    services.main.stop();
    auto outcome = post({}, "Login.ashx");
    ASSERT_TRUE(finish(outcome));
    EXPECT_EQ(outcome->failureCalls, 1);
    EXPECT_EQ(outcome->error.kind(), HttpError::Kind::NoConnection);
    // The error keeps the full request URL, including the base path.
    EXPECT_TRUE(outcome->error.url().endsWith("/Invoke/Login.ashx"));
}

TEST_F(HttpRequestManagerTest, ARedirectIsAFailureAndNothingReachesTheOtherHost) {
    // Another host that would gladly sign the member in.
    FirmService elsewhere(QStringLiteral("/"), TestEnv::loopbackAddress(), 0);
    ASSERT_TRUE(elsewhere.start());
    elsewhere.replyBy("Invoke/Login.ashx", [](const WireRequest&) {
        return FirmService::Answer{200, "application/json", R"({"IsSuccess":true,"Data":{"Id":"1"}})", {}};
    });
    const QString away = "http://" + elsewhere.hostAndPort() + "/Invoke/Login.ashx";
    // Every redirect status, including 307 and 308, which would resend the body, must stop at the
    // first answer.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const auto redirect = [&](const WireRequest&) {
            return FirmService::Answer{status, "text/html", "moved", {{"Location", away}}};
        };
        services.main.replyBy("Login.ashx", redirect);
        services.tracking.replyBy("billQuery.do", redirect);
        auto posted = post({{"mobile", "13800138000"}, {"pwd", "e10adc3949ba59abbe56e057f20f883e"}}, "Login.ashx");
        auto queried = get({{"billCode", "7700123456"}}, "billQuery.do");
        ASSERT_TRUE(finish(posted));
        ASSERT_TRUE(finish(queried));
        for (const auto& outcome : {posted, queried}) {
            EXPECT_EQ(outcome->successCalls, 0);
            EXPECT_EQ(outcome->failureCalls, 1);
            EXPECT_EQ(outcome->error.kind(), HttpError::Kind::BadStatus);
            // The error reports the redirect status itself, not the status of the page it points
            // to.
            EXPECT_EQ(outcome->error.statusCode(), status);
        }
    }
    // Five rounds of one request per service each, and none was followed to the other host, even
    // though that host would answer with success.
    EXPECT_EQ(elsewhere.requestCount(), 0);
    EXPECT_EQ(services.main.requestCount("Login.ashx"), 5);
    EXPECT_EQ(services.tracking.requestCount("billQuery.do"), 5);
}

// A server that reads a request and then drops the connection without a word may well have
// acted on it: the request is never sent again, and the caller hears of the failure.
TEST_F(HttpRequestManagerTest, ARequestTheServerDropsAfterReadingItGoesOutOnceAndFails) {
    services.tracking.stop(); // its fixed port is the dropping server's now
    for (const auto behaviour :
         {RawLoopbackServer::Behaviour::CloseAfterRequest, RawLoopbackServer::Behaviour::ResetAfterRequest}) {
        SCOPED_TRACE(behaviour == RawLoopbackServer::Behaviour::CloseAfterRequest ? "close" : "reset");
        RawLoopbackServer mainService(TestEnv::loopbackAddress(), 0, behaviour);
        // Binds the fixed port the tracking GET uses, which is why the tracking service was
        // stopped first.
        RawLoopbackServer trackingService(TestEnv::loopbackAddress(), 7989, behaviour);
        ASSERT_TRUE(mainService.isListening() && trackingService.isListening());
        // Points the main host at the dropping server; the test restores it at the end so that
        // later tests reach the real main service.
        Settings::set("main_host", mainService.hostAndPort());

        std::shared_ptr<Outcome> outcomes[] = {
            post({{"mobile", "13800138000"}, {"type", "1"}}, "Captcha.ashx"),
            post({{"mobile", "13800138000"}, {"pwd", "x"}}, "Login.ashx"),
            get({{"billCode", "7700123456"}}, "billQuery.do"),
        };
        for (const auto& outcome : outcomes) {
            ASSERT_TRUE(finish(outcome));
            EXPECT_EQ(outcome->successCalls, 0);
            EXPECT_EQ(outcome->failureCalls, 1);
            EXPECT_EQ(outcome->error.kind(), HttpError::Kind::NoConnection) << outcome->error.description().toStdString();
        }
        // A resend would have gone out before the failure was reported.
        EXPECT_EQ(mainService.requestCount(), 2) << mainService.requestLines().join('\n').toStdString();
        // One connection per request: no second connection was opened to retry.
        EXPECT_EQ(mainService.connectionCount(), 2);
        EXPECT_EQ(trackingService.requestCount(), 1) << trackingService.requestLines().join('\n').toStdString();
        EXPECT_EQ(trackingService.connectionCount(), 1);
    }
    Settings::set("main_host", services.main.hostAndPort());
    expectStillUsable();
}

// Real servers close kept-alive connections that lie idle (the firm's after a minute or
// two). A request after such a spell still goes out once and gets its answer.
TEST_F(HttpRequestManagerTest, ARequestAfterTheServerClosedIdleConnectionsGoesOnceAndSucceeds) {
    // With 1000 as its last argument, the server closes kept-alive connections after one second
    // idle.
    RawLoopbackServer server(TestEnv::loopbackAddress(), 0, RawLoopbackServer::Behaviour::AnswerKeepAlive, 1000);
    ASSERT_TRUE(server.isListening());
    Settings::set("main_host", server.hostAndPort());
    auto first = post({{"mobile", "13800138000"}}, "Captcha.ashx");
    ASSERT_TRUE(finish(first));
    EXPECT_EQ(first->successCalls, 1);

    // Two seconds of real time: the server closes what it kept open after one.
    TestEnv::waitUntil([] { return false; }, 2000);
    auto second = post({{"mobile", "13800138000"}}, "Captcha.ashx");
    ASSERT_TRUE(finish(second));
    // The stale pooled connection must not turn into a failure.
    EXPECT_EQ(second->successCalls, 1) << second->error.description().toStdString();
    EXPECT_TRUE(Envelope::isSuccess(second->answer));
    // Exactly two requests: the second was not sent once on the dead connection and then again.
    EXPECT_EQ(server.requestCount(), 2);
    Settings::set("main_host", services.main.hostAndPort());
}

// escapeKey differs from escapeValue only in leaving square brackets alone, as in "list[0]".
// Anything else outside letters, digits and -._~ is percent-escaped, % itself as %25, and
// non-ASCII text as its UTF-8 bytes.
TEST(FormEncoding, EscapesEverythingButUnreservedCharacters) {
    struct Case {
        QString text;
        QByteArray asValue;
        QByteArray asKey;
    };
    const QList<Case> cases = {
        {"AZaz09-._~", "AZaz09-._~", "AZaz09-._~"},
        {":/?&=;+!@#$()',*", "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A", "%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%27%2C%2A"},
        {"a b", "a%20b", "a%20b"},
        {"list[0]", "list%5B0%5D", "list[0]"},
        {"%", "%25", "%25"},
        {"汐", "%E6%B1%90", "%E6%B1%90"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormEncoding::escapeValue(c.text), c.asValue) << c.text.toStdString();
        EXPECT_EQ(FormEncoding::escapeKey(c.text), c.asKey) << c.text.toStdString();
    }
    // Capitals sort before small letters.
    EXPECT_EQ(FormEncoding::encode({{"b", "1"}, {"a", "2"}, {"B", "3"}}), "B=3&a=2&b=1");
    // appendQuery adds ? to a URL without a query and & to one that already has one.
    EXPECT_EQ(FormEncoding::appendQuery("http://h/p", {{"a", "1"}}), "http://h/p?a=1");
    EXPECT_EQ(FormEncoding::appendQuery("http://h/p?x=0", {{"a", "1"}}), "http://h/p?x=0&a=1");
}

TEST(DefaultHeaders, FollowTheDevice) {
    // Eight languages go in and six come out: q drops by 0.1 per entry and the list stops at the
    // sixth.
    Settings::set("languages", "zh-Hans,en,fr,de,ja,ko,es,it");
    EXPECT_EQ(HttpClient::defaultAcceptLanguage(),
              "zh-Hans;q=1, en;q=0.9, fr;q=0.8, de;q=0.7, ja;q=0.6, ko;q=0.5");
    Settings::set("languages", "en");
    // A lone language still gets q=1.
    EXPECT_EQ(HttpClient::defaultAcceptLanguage(), "en;q=1");
    // Restores the language list that the other tests expect in Accept-Language.
    Settings::set("languages", "zh-Hans,en");

    Settings::set("device_model", "iPhone 5s");
    Settings::set("system_version", "7.1");
    Settings::set("screen_scale", "3");
    // The scale is printed with two decimals, so 3 becomes 3.00.
    EXPECT_EQ(HttpClient::defaultUserAgent(), "torvask/1.0 (iPhone 5s; iOS 7.1; Scale/3.00)");
    // Not plain ASCII: every script in Latin letters, accents off.
    Settings::set("device_model", "Ïphøné 汐");
    // "Ïphøné 汐" comes out as "Iphone xi".
    EXPECT_EQ(HttpClient::defaultUserAgent(), "torvask/1.0 (Iphone xi; iOS 7.1; Scale/3.00)");
    // Puts back the device values behind the User-Agent checked in the earlier tests.
    Settings::set("device_model", "iPhone");
    Settings::set("system_version", "8.0");
    Settings::set("screen_scale", "2");
}

} // namespace
