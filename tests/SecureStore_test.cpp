#include "SecureStore.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// What the keychain holds for `keys`, read back as a fresh run would (memory forgotten).
SecureStore::Loaded readBack(const QStringList& keys) {
    SecureStore::forgetRemembered();
    std::optional<SecureStore::Loaded> loaded;
    SecureStore::load(keys, [&](const SecureStore::Loaded& l) { loaded = l; });
    EXPECT_TRUE(TestEnv::waitUntil([&] { return loaded.has_value(); }));
    return loaded.value_or(SecureStore::Loaded{});
}

// Under ./test a private Secret Service is running and secrets go to it; elsewhere the
// keychain refuses and the values live in memory. Either way the app sees the same values
// during a run, at once: nothing waits for the keychain.
TEST(SecureStore, KeepsReplacesAndRemovesSecrets) {
    EXPECT_EQ(SecureStore::value("test.absent"), std::nullopt);
    EXPECT_FALSE(SecureStore::isKnown("test.absent"));
    SecureStore::setValue("test.token", "first");
    SecureStore::setValue("test.token", "第二 token ✓");
    SecureStore::setValue("test.empty", "");
    EXPECT_EQ(SecureStore::value("test.token"), "第二 token ✓");
    EXPECT_EQ(SecureStore::value("test.empty"), "");
    EXPECT_TRUE(SecureStore::isKnown("test.empty"));

    const QStringList keys{"test.token", "test.empty", "test.absent"};
    SecureStore::Loaded loaded = readBack(keys); // as after a restart
    if (loaded.readable) {
        EXPECT_EQ(loaded.found, (QMap<QString, QString>{{"test.token", "第二 token ✓"}, {"test.empty", ""}}));
        EXPECT_EQ(SecureStore::value("test.token"), "第二 token ✓");
        EXPECT_TRUE(SecureStore::isKnown("test.absent")) << "known to be absent";
    } else {
        EXPECT_FALSE(SecureStore::isKnown("test.token"));
    }

    SecureStore::removeValue("test.token");
    SecureStore::removeValue("test.never-set");
    SecureStore::removeValue("test.empty");
    EXPECT_EQ(SecureStore::value("test.token"), std::nullopt);
    loaded = readBack(keys);
    EXPECT_TRUE(loaded.found.isEmpty());
    EXPECT_EQ(SecureStore::value("test.token"), std::nullopt);
}

// Jobs run in the order asked: a removal asked after a write wins, and a read asked after
// both sees the removal; what memory learnt meanwhile is newer than what a read finds.
TEST(SecureStore, JobsRunInTheOrderAskedAndMemoryStaysNewest) {
    SecureStore::setValue("test.order", "one");
    SecureStore::removeValue("test.order");
    SecureStore::setValue("test.order", "two");
    SecureStore::removeValue("test.order");
    SecureStore::forgetRemembered();
    std::optional<SecureStore::Loaded> loaded;
    SecureStore::load({"test.order"}, [&](const SecureStore::Loaded& l) { loaded = l; });
    SecureStore::setValue("test.order", "newer"); // asked while the read is out
    ASSERT_TRUE(TestEnv::waitUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(loaded->found.contains("test.order"));
    EXPECT_EQ(SecureStore::value("test.order"), "newer");
    bool settled = false;
    SecureStore::whenSettled([&] { settled = true; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settled; }));
    EXPECT_EQ(SecureStore::pendingJobs(), 0);
    if (readBack({"test.order"}).readable) {
        EXPECT_EQ(SecureStore::value("test.order"), "newer");
    }
    SecureStore::removeValue("test.order");
}

TEST(SecureStore, WritesNothingUnderTheHomeFolderAndNothingToTheLog) {
    SecureStore::setValue("test.leak", "never-in-a-file-4711");
    EXPECT_EQ(SecureStore::value("test.leak"), "never-in-a-file-4711");
    QDirIterator it(TestEnv::homeDirectory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("never-in-a-file-4711")) << f.fileName().toStdString();
    }
    EXPECT_FALSE(TestEnv::logLines().join('\n').contains("never-in-a-file-4711"));
    EXPECT_TRUE(SecureStore::serviceName().contains(Settings::homeDirectory()));
    SecureStore::removeValue("test.leak");
}

} // namespace
