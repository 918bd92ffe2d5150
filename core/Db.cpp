#include "Db.h"

Db::Db(const QString& absolutePath) { db_.open(absolutePath, SqliteDatabase::Access::ReadOnly); }

QList<QMap<QString, QString>> Db::selectAddressFromTable(const QString& code) {
    // The code is bound, never written into the statement text.
    return db_.select(QStringLiteral("select * from CountryAddress where pcode=?"), {code});
}
