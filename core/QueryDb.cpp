#include "QueryDb.h"

#include "Log.h"

#include <QDir>
#include <QFileInfo>

QueryDb::QueryDb(const QString& path) {
    // On a fresh install the documents folder does not exist yet.
    if (!path.isEmpty()) QFileInfo(path).absoluteDir().mkpath(QStringLiteral("."));
    if (!queryBb_.open(path, SqliteDatabase::Access::ReadWriteCreate)) {
        Log::info(QStringLiteral("打开失败"));
        return;
    }
    Log::info(QStringLiteral("打开成功"));
    // Another program reading the file (a backup, a viewer) must never keep a query out of
    // the history: with a write-ahead log readers never block our writes, and a second
    // writer is waited for a moment instead of failing at once.
    queryBb_.setBusyTimeout(busyTimeoutMs);
    if (queryBb_.select(QStringLiteral("PRAGMA journal_mode=WAL"))
            .value(0)
            .value(QStringLiteral("journal_mode")) != QLatin1String("wal"))
        Log::info(QStringLiteral("query history: no write-ahead log (%1)").arg(queryBb_.lastError()));
}

void QueryDb::written(bool ok, const char* what) {
    if (!ok)
        Log::info(QStringLiteral("query history: could not %1 (%2)")
                      .arg(QLatin1String(what), queryBb_.lastError()));
}

void QueryDb::createCodeHistoryTable() {
    written(
        queryBb_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CodeHistory(code text,searchTime text)")),
        "create the table");
}

void QueryDb::insertIntoCodeHistoryTable(const QString& code, const QString& time) {
    written(
        queryBb_.exec(QStringLiteral("insert into CodeHistory (code,searchTime) values (?,?)"), {code, time}),
        "store a query");
}

QList<QMap<QString, QString>> QueryDb::selectCodeHistoryFromTable() {
    return queryBb_.select(QStringLiteral("select * from CodeHistory order by searchTime desc"));
}

void QueryDb::deleteCodeHistoryTable() {
    written(queryBb_.exec(QStringLiteral("delete from CodeHistory")), "clear the history");
}
