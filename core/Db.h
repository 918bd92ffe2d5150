#pragma once
#include "SqliteDatabase.h"

#include <QList>
#include <QMap>
#include <QString>

// The country's administrative regions (province, city, county, street), read from the
// region file that ships among the resources. Each row names its parent by code; the
// provinces' parent is "0". The file is only ever read.
class Db {
public:
    // Opens the region file read-only. A missing or unreadable file gives a store whose
    // queries yield empty lists.
    explicit Db(const QString& absolutePath);

    SqliteDatabase& db() { return db_; }

    // The regions whose parent is `code` ("0" for the provinces), in the file's stored
    // order: {"code", "name", "pcode"}.
    QList<QMap<QString, QString>> selectAddressFromTable(const QString& code);

private:
    SqliteDatabase db_;
};
