#include "SecureStore.h"
#include "Settings.h"
#include "TestEnv.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Under ./test a private Secret Service is running and secrets go to it; elsewhere the
// store falls back to memory. Either way the app sees the same values during a run.
TEST(SecureStore, KeepsReplacesAndRemovesSecrets) {
    EXPECT_EQ(SecureStore::value("test.absent"), std::nullopt);
    SecureStore::setValue("test.token", "first");
    SecureStore::setValue("test.token", "第二 token ✓");
    SecureStore::setValue("test.empty", "");
    EXPECT_EQ(SecureStore::value("test.token"), "第二 token ✓");
    EXPECT_EQ(SecureStore::value("test.empty"), "");

    SecureStore::forgetRemembered(); // as after a restart
    if (SecureStore::usesKeychain()) {
        EXPECT_EQ(SecureStore::value("test.token"), "第二 token ✓");
        EXPECT_EQ(SecureStore::value("test.empty"), "");
    } else {
        EXPECT_EQ(SecureStore::value("test.token"), std::nullopt);
    }

    SecureStore::removeValue("test.token");
    SecureStore::removeValue("test.never-set");
    SecureStore::removeValue("test.empty");
    EXPECT_EQ(SecureStore::value("test.token"), std::nullopt);
    SecureStore::forgetRemembered();
    EXPECT_EQ(SecureStore::value("test.token"), std::nullopt);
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
