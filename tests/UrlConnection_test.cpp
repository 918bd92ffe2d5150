/*
 * Tests UrlConnection::sendSynchronousRequest against the lookup service. Run on the background
 * queue, it returns a Result that holds either a response (its body, and the charset taken from
 * the content type) or an HttpError for a bad status or an oversized answer. Run on the main
 * thread, it returns no response, logs a line about the main thread and sends nothing.
 */
#include "AppHarness.h"
#include "Dispatch.h"
#include "FirmServices.h"
#include "TestEnv.h"
#include "UrlConnection.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the request on the background queue and pumps the main thread until it returns.
std::optional<UrlConnection::Result> fromBackground(const QString& url, UrlConnection::Options options = {}) {
    // Both values are shared with the background lambda, so its writes stay valid even if the wait
    // below gives up and this function returns first. The atomic flag is written on the background
    // thread and read on the main one.
    auto result = std::make_shared<std::optional<UrlConnection::Result>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    Dispatch::backgroundAsync([=] {
        *result = UrlConnection::sendSynchronousRequest(url, options);
        *done = true;
    });
    // waitUntil keeps the main thread running while it waits. On a time-out the result is nullopt,
    // and the callers then fail their ASSERT.
    if (!TestEnv::waitUntil([&] { return done->load(); })) return std::nullopt;
    return *result;
}

} // namespace

TEST(UrlConnection, WaitsOnABackgroundQueueForAnyKindOfAnswer) {
    AppHarness h;
    FirmServices services;
    ASSERT_TRUE(services.started());
    const QString base = "http://" + services.lookup.hostAndPort();
    // The charset is taken from the content type's "charset=utf-8" parameter.
    services.lookup.reply("lookup", 200, "text/javascript; charset=utf-8", "{\"results\":[]}");
    services.lookup.reply("big", 200, "text/plain", QByteArray(4096, 'x'));
    // A 404 gives no response even though it carries a body, only a BadStatus error with the code.
    services.lookup.reply("gone", 404, "text/html", "<h1>no</h1>");

    const auto answer = fromBackground(base + "/lookup?id=1");
    ASSERT_TRUE(answer && answer->response);
    EXPECT_EQ(answer->response->body, "{\"results\":[]}");
    EXPECT_EQ(answer->response->charset, "utf-8");

    const auto gone = fromBackground(base + "/gone");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->response);
    EXPECT_EQ(gone->error.kind(), HttpError::Kind::BadStatus);
    EXPECT_EQ(gone->error.statusCode(), 404);

    UrlConnection::Options small;
    // The 4096-byte body is over this 1024-byte limit, so TooLarge is expected in place of a
    // response.
    small.maximumAnswerSize = 1024;
    const auto big = fromBackground(base + "/big", small);
    ASSERT_TRUE(big);
    EXPECT_FALSE(big->response);
    EXPECT_EQ(big->error.kind(), HttpError::Kind::TooLarge);
}

TEST(UrlConnection, OnTheMainThreadItFailsAtOnceAndLoudly) {
    AppHarness h;
    FirmServices services;
    ASSERT_TRUE(services.started());
    ExpectPlatformError expected;
    TestEnv::clearLog();
    const UrlConnection::Result result =
        UrlConnection::sendSynchronousRequest("http://" + services.lookup.hostAndPort() + "/lookup");
    EXPECT_FALSE(result.response);
    EXPECT_TRUE(TestEnv::logLines().join("\n").contains("main thread"));
    // Settling first makes sure the request was not sent later, after the call returned.
    h.settle();
    EXPECT_EQ(services.lookup.requestCount(), 0);
}
