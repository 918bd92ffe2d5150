/*
 * Tests for the query-history store. Each test builds a QueryDb on a path inside a fresh temporary
 * folder and calls createCodeHistoryTable first. It then inserts, selects or clears rows and
 * compares the result with lists of maps keyed "code" and "searchTime". Failure cases are checked
 * through the log that TestEnv captures. Concurrency is checked with a second SqliteDatabase
 * connection open on the same file.
 */
#include "QueryDb.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Entry = QMap<QString, QString>;

// Builds one expected row in the same shape that selectCodeHistoryFromTable returns, so a
// QList<Entry> compares directly with its result.
Entry entry(const QString& code, const QString& time) { return {{"code", code}, {"searchTime", time}}; }

// Each test keeps its history in a folder of its own inside the process's home folder.
struct Folder {
    // QTemporaryDir replaces the XXXXXX with random characters, so every Folder gets a distinct
    // directory, and by default it removes the directory when the Folder is destroyed.
    QTemporaryDir dir{TestEnv::homeDirectory() + "/case-XXXXXX"};
    // The Documents subfolder does not exist when the Folder is made, so the store's open must
    // create it.
    QString historyPath() const { return dir.path() + "/Documents/historyQuery.db"; }
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable path gives an empty array, which then fails the comparison at the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(QueryDb, KeepsEveryQueryNewestFirst) {
    Folder folder;
    QueryDb store(folder.historyPath());
    store.createCodeHistoryTable();
    EXPECT_TRUE(store.selectCodeHistoryFromTable().isEmpty());

    store.insertIntoCodeHistoryTable("880012345678", "2026-12-14 08:00");
    store.insertIntoCodeHistoryTable("880099999999", "2026-12-14 09:30");
    // A duplicate is kept as a row of its own, not merged: the expected list holds it twice.
    store.insertIntoCodeHistoryTable("880012345678", "2026-12-14 08:00"); // the same number again
    store.insertIntoCodeHistoryTable("770000000001", "2026-12-13 23:59");

    // Rows come back ordered by searchTime, not by insertion. "770000000001" was inserted last but
    // sorts last because the 13th, 23:59 is older than the other times.
    const QList<Entry> expected = {entry("880099999999", "2026-12-14 09:30"), entry("880012345678", "2026-12-14 08:00"),
                                   entry("880012345678", "2026-12-14 08:00"), entry("770000000001", "2026-12-13 23:59")};
    EXPECT_EQ(store.selectCodeHistoryFromTable(), expected);
}

TEST(QueryDb, ClearingEmptiesTheHistoryWhichThenTakesNewQueries) {
    Folder folder;
    QueryDb store(folder.historyPath());
    store.createCodeHistoryTable();
    store.insertIntoCodeHistoryTable("1001", "2026-12-14 08:00");
    store.insertIntoCodeHistoryTable("1002", "2026-12-14 08:01");

    // Clearing keeps the table usable: the insert at 54 works without calling
    // createCodeHistoryTable again.
    store.deleteCodeHistoryTable();
    EXPECT_TRUE(store.selectCodeHistoryFromTable().isEmpty());

    store.insertIntoCodeHistoryTable("1003", "2026-12-14 08:02");
    EXPECT_EQ(store.selectCodeHistoryFromTable(), QList<Entry>{entry("1003", "2026-12-14 08:02")});
}

TEST(QueryDb, CreatesItsFolderOnFirstLaunchAndKeepsTheHistoryAcrossRestarts) {
    Folder folder;
    // This precondition makes the test prove that the store itself creates the Documents folder.
    ASSERT_FALSE(QFileInfo::exists(folder.dir.path() + "/Documents"));
    // The log is cleared before the open, so the open-success line checked at 67 comes from this
    // store and not from an earlier test.
    TestEnv::clearLog();
    {
        QueryDb store(folder.historyPath());
        store.createCodeHistoryTable();
        store.insertIntoCodeHistoryTable("1001", "2026-12-14 08:00");
    }
    EXPECT_TRUE(TestEnv::logLines().contains("打开成功"));
    EXPECT_TRUE(QFileInfo(folder.historyPath()).isFile());

    // The next launch opens the same file and creates the table again, which keeps the rows.
    QueryDb relaunched(folder.historyPath());
    // Creating the table on a file that already holds it must leave the earlier row in place.
    relaunched.createCodeHistoryTable();
    EXPECT_EQ(relaunched.selectCodeHistoryFromTable(), QList<Entry>{entry("1001", "2026-12-14 08:00")});
}

TEST(QueryDb, StoresWhatWasTypedVerbatimNeverAsStatementText) {
    Folder folder;
    QueryDb store(folder.historyPath());
    store.createCodeHistoryTable();
    // The text holds a quote, a statement end and a comment marker. If it were pasted into SQL,
    // the delete would empty the table and "1001" would be missing from the result.
    const QString hostile = "1'); delete from CodeHistory; --";
    store.insertIntoCodeHistoryTable("1001", "2026-12-14 08:00");
    store.insertIntoCodeHistoryTable(hostile, "2026-12-14 08:05");
    // An embedded double quote and non-ASCII characters must also come back unchanged.
    store.insertIntoCodeHistoryTable("单号\"2", "2026-12-14 08:10");

    const QList<Entry> expected = {entry("单号\"2", "2026-12-14 08:10"), entry(hostile, "2026-12-14 08:05"),
                                   entry("1001", "2026-12-14 08:00")};
    EXPECT_EQ(store.selectCodeHistoryFromTable(), expected);
}

TEST(QueryDb, AHistoryFileThatCannotBeOpenedIsLoggedStaysEmptyAndIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<QString(const QString& root)> prepare; // returns the history path
    };
    // Content that is not a database file, used to check that a foreign file keeps its bytes.
    const QByteArray notADatabase = QByteArray("code,searchTime\n880012345678,2026-12-14 08:00\n").repeated(60);
    const std::vector<Case> cases = {
        {"a file that is not a database",
         [&](const QString& root) {
             QDir(root).mkpath("Documents");
             QFile file(root + "/Documents/historyQuery.db");
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(notADatabase);
             return file.fileName();
         }},
        {"a folder where the file should be",
         [](const QString& root) {
             // A directory sits at the history file's own path, so the path cannot be opened as a
             // file.
             QDir(root).mkpath("Documents/historyQuery.db");
             return root + "/Documents/historyQuery.db";
         }},
        {"a file where the documents folder should be",
         [](const QString& root) {
             // Opening WriteOnly creates an empty file named Documents, so no Documents folder can
             // be made there.
             QFile file(root + "/Documents");
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             return root + "/Documents/historyQuery.db";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const QString path = c.prepare(folder.dir.path());
        // The folder is listed before the store runs, so any file the store leaves behind, such as
        // a journal, shows up as a difference at 134.
        const QStringList before = QDir(folder.dir.path() + "/Documents").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        TestEnv::clearLog();

        QueryDb store(path);
        store.createCodeHistoryTable();
        store.insertIntoCodeHistoryTable("1001", "2026-12-14 08:00");
        // The insert just made must not appear, because no database was opened.
        EXPECT_TRUE(store.selectCodeHistoryFromTable().isEmpty());
        store.deleteCodeHistoryTable();

        EXPECT_TRUE(TestEnv::logLines().contains("打开失败"));
        EXPECT_FALSE(TestEnv::logLines().contains("打开成功"));
        EXPECT_FALSE(store.queryBb().isOpen());
        // Nothing was written: no journal beside it, and a foreign file keeps its bytes.
        EXPECT_EQ(QDir(folder.dir.path() + "/Documents").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // Only the first case leaves a regular file at the path; the other two have a directory
        // there or nothing.
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(readFile(path), notADatabase);
        }
    }
}

// Another program with the file open (a backup, a viewer, a second writer) never makes a
// query vanish without a word: readers do not block our writes, and a write that still
// cannot go through is logged.
TEST(QueryDb, AnotherProgramsReadNeverKeepsAQueryOutAndAFailedWriteIsLogged) {
    Folder folder;
    QueryDb store(folder.historyPath());
    store.createCodeHistoryTable();
    store.insertIntoCodeHistoryTable("770000000000", "2026-12-14 07:00");

    SqliteDatabase other(folder.historyPath());
    // A deferred BEGIN followed by the select at 152 gives this connection a read snapshot that it
    // keeps until COMMIT.
    ASSERT_TRUE(other.exec("BEGIN"));
    ASSERT_EQ(other.select("SELECT count(*) AS n FROM CodeHistory").value(0).value("n"), "1"); // holds a read
    // These four inserts must succeed while the other connection still holds its read: 1 + 4 = 5
    // rows.
    for (int i = 1; i <= 4; ++i) store.insertIntoCodeHistoryTable(QString::number(770000000000 + i), "2026-12-14 08:00");
    EXPECT_EQ(store.selectCodeHistoryFromTable().size(), 5);
    // The reader's snapshot still counts 1 row after the store has written 4 more.
    EXPECT_EQ(other.select("SELECT count(*) AS n FROM CodeHistory").value(0).value("n"), "1") << "the reader's view";
    ASSERT_TRUE(other.exec("COMMIT"));

    // A writer that never lets go: the insert waits its bound, fails, and says so.
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    TestEnv::clearLog();
    store.insertIntoCodeHistoryTable("880000000000", "2026-12-14 09:00");
    EXPECT_FALSE(TestEnv::logLines().filter("query history: could not store a query").isEmpty())
        << TestEnv::logLines().join('\n').toStdString();
    ASSERT_TRUE(other.exec("ROLLBACK"));
    store.insertIntoCodeHistoryTable("880000000000", "2026-12-14 09:00");
    // 6 = 1 + 4 + this one. The insert that failed at 161 left no row.
    EXPECT_EQ(store.selectCodeHistoryFromTable().size(), 6);
}
