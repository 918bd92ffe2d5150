/*
 * Tests the SqliteDatabase wrapper: opening read-only never creates a file and refuses writes,
 * texts bind to ? placeholders, and rows come back keyed by column name. Each case works in its
 * own temporary folder under the test home.
 */
#include "SqliteDatabase.h"
#include "TestEnv.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Folder {
    // QTemporaryDir removes the folder and its database files when the Folder goes out of scope.
    QTemporaryDir dir{TestEnv::homeDirectory() + "/case-XXXXXX"};
    QString file(const QString& name) const { return dir.path() + "/" + name; }
};
} // namespace

TEST(SqliteDatabase, ReadOnlyNeverCreatesAFileAndRefusesWrites) {
    Folder folder;
    SqliteDatabase missing(folder.file("missing.db"), SqliteDatabase::Access::ReadOnly);
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(QFileInfo::exists(folder.file("missing.db")));
    EXPECT_FALSE(missing.exec("CREATE TABLE t(a text)"));
    EXPECT_TRUE(missing.select("SELECT 1").isEmpty());

    {
        // The inner scope closes the writable handle before the same file is reopened read-only.
        SqliteDatabase created(folder.file("made.db"));
        ASSERT_TRUE(created.isOpen());
        ASSERT_TRUE(created.exec("CREATE TABLE t(a text)"));
    }
    SqliteDatabase readOnly(folder.file("made.db"), SqliteDatabase::Access::ReadOnly);
    ASSERT_TRUE(readOnly.isOpen());
    EXPECT_FALSE(readOnly.exec("INSERT INTO t VALUES (?)", {"x"}));
    EXPECT_TRUE(readOnly.select("SELECT * FROM t").isEmpty());
}

TEST(SqliteDatabase, BindsTextsToPlaceholdersAndReadsRowsByColumnName) {
    Folder folder;
    SqliteDatabase db(folder.file("rows.db"));
    ASSERT_TRUE(db.exec("CREATE TABLE t(a text, b text)"));
    ASSERT_TRUE(db.exec("INSERT INTO t (a,b) VALUES (?,?)", {"甲'\"", "1"}));
    ASSERT_TRUE(db.exec("INSERT INTO t (a) VALUES (?)", {"乙"}));

    using Row = SqliteDatabase::Row;
    // Quotes in the value reach the row unchanged because they are bound, not spliced into the
    // SQL.
    EXPECT_EQ(db.select("SELECT * FROM t WHERE a=?", {"甲'\""}), QList<Row>{(Row{{"a", "甲'\""}, {"b", "1"}})});
    // The unset column b is NULL and reads back as an empty text.
    EXPECT_EQ(db.select("SELECT * FROM t WHERE a=?", {"乙"}), QList<Row>{(Row{{"a", "乙"}, {"b", ""}})}); // NULL

    // A placeholder left unbound, or a second statement, would otherwise pass silently.
    EXPECT_FALSE(db.exec("INSERT INTO t (a,b) VALUES (?,?)", {"only one"}));
    // Two values for one placeholder are rejected, like one value for two.
    EXPECT_FALSE(db.exec("INSERT INTO t (a) VALUES (?)", {"x", "y"}));
    EXPECT_FALSE(db.exec("INSERT INTO t (a) VALUES (?); DELETE FROM t", {"x"}));
    // The count stays 2, showing that none of the three rejected statements ran.
    EXPECT_EQ(db.select("SELECT count(*) AS n FROM t"), QList<Row>{(Row{{"n", "2"}})});

    // After the move the source reports closed and the new object keeps the open database.
    SqliteDatabase moved = std::move(db);
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(moved.select("SELECT count(*) AS n FROM t").size(), 1);
}
