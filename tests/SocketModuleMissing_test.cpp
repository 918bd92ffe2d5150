// An installation whose network module is missing: every request fails as a connection
// failure that says why, and the loader says it once. (A process of its own: a module that
// could not be loaded stays so for the life of the process.)
#include "FirmServices.h"
#include "HttpClient.h"
#include "Settings.h"
#include "TestEnv.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

TEST(SocketModuleMissing, EveryRequestFailsAsNoConnectionAndTheLoaderSaysWhyOnce) {
    FirmService server{QStringLiteral("/"), TestEnv::loopbackAddress(), 0};
    ASSERT_TRUE(server.start());
    server.reply("ping", 200, "application/json", R"({"ok":true})");
    const QString missing = TestEnv::homeDirectory() + "/nowhere/libtorvask_socket.so";
    Settings::set("socket_module", missing);
    ExpectPlatformError expected;
    TestEnv::clearLog();

    HttpClient client;
    struct Outcome {
        bool answered = false;
        std::optional<HttpError> error;
    };
    std::vector<std::shared_ptr<Outcome>> outcomes;
    for (const bool post : {false, true, false}) {
        auto outcome = std::make_shared<Outcome>();
        const auto ok = [outcome](const HttpAnswer&) { outcome->answered = true; };
        const auto failed = [outcome](const HttpError& e) { outcome->error = e; };
        const QString url = "http://" + server.hostAndPort() + "/ping";
        if (post)
            client.POST(url, {{"k", "v"}}, ok, failed);
        else
            client.GET(url, {}, ok, failed);
        EXPECT_FALSE(outcome->error) << "never from inside the call";
        outcomes.push_back(outcome);
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        for (const auto& o : outcomes)
            if (!o->answered && !o->error) return false;
        return true;
    }));
    for (const auto& o : outcomes) {
        EXPECT_FALSE(o->answered);
        ASSERT_TRUE(o->error);
        EXPECT_EQ(o->error->kind(), HttpError::Kind::NoConnection);
        EXPECT_TRUE(o->error->description().contains("the network module cannot be loaded"))
            << o->error->description().toStdString();
    }
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(TestEnv::libraryMapped("libQt6Network"));

    const QStringList said = TestEnv::logLines().filter("libtorvask_socket.so cannot be loaded");
    ASSERT_EQ(said.size(), 1) << TestEnv::logLines().join('\n').toStdString();
    EXPECT_TRUE(said.first().contains(missing)) << said.first().toStdString();
}

} // namespace
