#include "QueryDb.h"

#include "Log.h"

#include <QDir>
#include <QFileInfo>

QueryDb::QueryDb(const QString& path) {
    // On a fresh install the documents folder does not exist yet.
    if (!path.isEmpty()) QFileInfo(path).absoluteDir().mkpath(QStringLiteral("."));
    if (queryBb_.open(path, SqliteDatabase::Access::ReadWriteCreate))
        Log::info(QStringLiteral("打开成功"));
    else
        Log::info(QStringLiteral("打开失败"));
}

void QueryDb::createCodeHistoryTable() {
    queryBb_.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CodeHistory(code text,searchTime text)"));
}

void QueryDb::insertIntoCodeHistoryTable(const QString& code, const QString& time) {
    queryBb_.exec(QStringLiteral("insert into CodeHistory (code,searchTime) values (?,?)"), {code, time});
}

QList<QMap<QString, QString>> QueryDb::selectCodeHistoryFromTable() {
    return queryBb_.select(QStringLiteral("select * from CodeHistory order by searchTime desc"));
}

void QueryDb::deleteCodeHistoryTable() { queryBb_.exec(QStringLiteral("delete from CodeHistory")); }
