#include "SecureStore.h"
#include "Settings.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// With no keychain to use, secrets live in memory for the run, and the log says so once.
TEST(SecureStoreFallback, KeepsSecretsInMemoryForTheRunAndSaysSoOnce) {
    Settings::set("secure_store", "memory");
    TestEnv::clearLog();
    EXPECT_FALSE(SecureStore::usesKeychain());
    SecureStore::setValue("test.token", "memory-only-secret");
    SecureStore::setValue("test.pwd", "another");
    EXPECT_EQ(SecureStore::value("test.token"), "memory-only-secret");
    SecureStore::removeValue("test.pwd");
    EXPECT_EQ(SecureStore::value("test.pwd"), std::nullopt);

    const QStringList log = TestEnv::logLines();
    EXPECT_EQ(log.filter("secrets are kept for this run only").size(), 1) << log.join('\n').toStdString();
    EXPECT_FALSE(log.join('\n').contains("memory-only-secret"));

    SecureStore::forgetRemembered(); // the end of the run
    EXPECT_EQ(SecureStore::value("test.token"), std::nullopt);
    std::optional<SecureStore::Loaded> loaded;
    SecureStore::load({"test.token"}, [&](const SecureStore::Loaded& l) { loaded = l; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(loaded->readable) << "nothing outlives the run";
    EXPECT_FALSE(SecureStore::isKnown("test.token"));
}

} // namespace
