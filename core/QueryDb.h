#pragma once
#include "SqliteDatabase.h"

#include <QList>
#include <QMap>
#include <QString>

// The waybill numbers the user has queried, each with the time of its query, kept in an
// SQLite file in the app's documents folder. A store whose file could not be opened is
// still a store: it stays empty and every call is harmless. A write that fails (the file
// locked by another writer for longer than the busy time-out, a full disk) is logged.
class QueryDb {
public:
    // Opens (creating when missing, folder included) the database at `path`.
    explicit QueryDb(const QString& path);

    SqliteDatabase& queryBb() { return queryBb_; }

    void createCodeHistoryTable();
    // `time` as the callers format it ("yyyy-MM-dd HH:mm"), so that text order is time order.
    void insertIntoCodeHistoryTable(const QString& code, const QString& time);
    // Every entry, newest first: {"code", "searchTime"}. A new list on every call.
    QList<QMap<QString, QString>> selectCodeHistoryFromTable();
    void deleteCodeHistoryTable();

    static constexpr int busyTimeoutMs = 1000;

private:
    void written(bool ok, const char* what);
    SqliteDatabase queryBb_;
};
