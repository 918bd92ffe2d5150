/*
 * Tests the region lookup over the bundled Address database. Each row has a code, a name and its
 * parent's code, and selectAddressFromTable returns the rows whose parent is the given code.
 * Provinces hang under "0", and one test walks four levels down, checking that codes are unique
 * and point back to their parent. Other tests check that quote-laden inputs and absent, malformed
 * or table-less files give empty lists, that the file is not changed, and that rows keep their
 * stored order.
 */
#include "Bundle.h"
#include "Db.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Region = QMap<QString, QString>;

// The test below asserts on the empty result returned when the resource is not found.
QString regionFile() { return Bundle::pathForResource("Address", "db"); }

QStringList codesOf(const QList<Region>& rows) {
    QStringList codes;
    for (const Region& row : rows) codes << row.value("code");
    return codes;
}
} // namespace

TEST(Db, ProvincesAreTheRegionsUnderZeroInTheDataOrder) {
    ASSERT_FALSE(regionFile().isEmpty()) << "the build makes Address.db among the resources";
    Db store(regionFile());
    const QList<Region> provinces = store.selectAddressFromTable("0");
    ASSERT_EQ(provinces.size(), 31);
    EXPECT_EQ(provinces.first(), (Region{{"code", "11"}, {"name", "北京市"}, {"pcode", "0"}}));
    EXPECT_EQ(provinces.last(), (Region{{"code", "65"}, {"name", "新疆维吾尔自治区"}, {"pcode", "0"}}));
    const QStringList codes = codesOf(provinces);
    // A set built from the codes exposes duplicates: 31 rows must give 31 distinct codes.
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), 31);
}

// Walks the whole tree as the pickers do, level by level, from the provinces to the streets.
TEST(Db, EachLevelsCodesAreTheParentsOfTheNextDownToTheStreets) {
    Db store(regionFile());
    QList<Region> level = store.selectAddressFromTable("0");
    QSet<QString> seen;
    std::vector<qsizetype> counts;
    // Depth 0 holds provinces and depth 3 the streets. Each street must have no children, which
    // shows the tree ends there.
    for (int depth = 0; depth < 4; ++depth) {
        counts.push_back(level.size());
        QList<Region> below;
        for (const Region& region : level) {
            ASSERT_FALSE(region.value("name").isEmpty()) << region.value("code").toStdString();
            // seen spans all levels, so a code reused at any depth fails, and so would a cycle.
            ASSERT_FALSE(seen.contains(region.value("code"))) << region.value("code").toStdString();
            seen.insert(region.value("code"));
            const QList<Region> children = store.selectAddressFromTable(region.value("code"));
            for (const Region& child : children) ASSERT_EQ(child.value("pcode"), region.value("code"));
            if (depth == 3) {
                ASSERT_TRUE(children.isEmpty()) << "street " << region.value("code").toStdString();
            }
            below += children;
        }
        level = below;
    }
    // Sizes are recorded before each descent, so the vector lists the region count per level, top
    // to bottom.
    EXPECT_EQ(counts, (std::vector<qsizetype>{31, 342, 2978, 41352}));
}

TEST(Db, CodesThatNoRegionHasAsParentGiveEmptyListsAndHarmNothing) {
    Db store(regionFile());
    // Inputs with quotes and SQL fragments must match no parent. The final count of 31 for "0"
    // shows the table is still intact afterwards.
    for (const QString code : {"999999", "", " 0", "'", "0' or '1'='1", "0'; drop table CountryAddress; --",
                               "0\" or \"1\"=\"1"}) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_TRUE(store.selectAddressFromTable(code).isEmpty());
    }
    EXPECT_EQ(store.selectAddressFromTable("0").size(), 31);
}

TEST(Db, TheRegionFileIsOnlyEverRead) {
    const QDateTime modified = QFileInfo(regionFile()).lastModified();
    Db store(regionFile());
    ASSERT_TRUE(store.db().isOpen());
    // The insert is expected to fail. Together with the unchanged modification time, this shows
    // the store never writes the file.
    EXPECT_FALSE(store.db().exec("insert into CountryAddress values ('x','y','0')"));
    EXPECT_EQ(store.selectAddressFromTable("0").size(), 31);
    EXPECT_EQ(QFileInfo(regionFile()).lastModified(), modified);
}

TEST(Db, KeepsTheStoredOrderOfTheRows) {
    QTemporaryDir dir(TestEnv::homeDirectory() + "/case-XXXXXX");
    const QString path = dir.path() + "/Address.db";
    {
        SqliteDatabase file(path);
        // The rows go in as 3, 1, 2 under parent "0", so a result sorted by code would differ from
        // the stored order. "31" has parent "3" and must not appear.
        ASSERT_TRUE(file.exec("CREATE TABLE CountryAddress(code text,name text,pcode text);"
                              "CREATE INDEX CountryAddress_pcode ON CountryAddress(pcode);"
                              "INSERT INTO CountryAddress VALUES ('3','丙','0'),('31','丙一','3'),('1','甲','0'),"
                              "('2','乙','0')"));
    }
    Db store(path);
    EXPECT_EQ(codesOf(store.selectAddressFromTable("0")), (QStringList{"3", "1", "2"}));
}

TEST(Db, AMissingOrUnreadableFileGivesEmptyLists) {
    QTemporaryDir dir(TestEnv::homeDirectory() + "/case-XXXXXX");
    const QString notADatabase = dir.path() + "/text.db";
    // Comma-separated text that is not SQLite. Its bytes are compared afterwards to show that
    // opening it did not overwrite it.
    const QByteArray text = QByteArray("code,name,pcode\n11,北京市,0\n").repeated(100);
    {
        QFile file(notADatabase);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const QString withoutTable = dir.path() + "/other.db";
    ASSERT_TRUE(SqliteDatabase(withoutTable).exec("CREATE TABLE Other(x text)"));
    QDir(dir.path()).mkdir("folder.db");

    // The five cases are an absent file, an empty path, text that is not a database, a database
    // without the table, and a directory.
    for (const QString& path : {dir.path() + "/missing.db", QString(), notADatabase, withoutTable,
                                dir.path() + "/folder.db"}) {
        SCOPED_TRACE(path.toStdString());
        Db store(path);
        EXPECT_TRUE(store.selectAddressFromTable("0").isEmpty());
        EXPECT_TRUE(store.selectAddressFromTable("11").isEmpty());
    }
    // Opening a missing path must not create the file.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/missing.db"));
    QFile file(notADatabase);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
}
