/*
 * Loads every row of the bundled Address region file into code-to-name, code-to-parent and
 * parent-to-children tables when constructed, then orders the codes for placesByDetail. If the
 * file does not open, a message goes to stderr and every table stays empty, so each lookup misses.
 */
#include "DemoRegions.h"

#include "Bundle.h"
#include "SqliteDatabase.h"

#include <cstdio>

DemoRegions::DemoRegions() {
    SqliteDatabase db;
    const QString path = Bundle::pathForResource(QStringLiteral("Address"), QStringLiteral("db"));
    if (!db.open(path, SqliteDatabase::Access::ReadOnly)) {
        std::fprintf(stderr, "torvask demo: no region file (%s): service points cannot be found\n",
                     qPrintable(path));
        return;
    }
    for (const SqliteDatabase::Row& row :
         db.select(QStringLiteral("SELECT code, name, pcode FROM CountryAddress"))) {
        const QString code = row.value(QStringLiteral("code"));
        names_.insert(code, row.value(QStringLiteral("name")));
        parents_.insert(code, row.value(QStringLiteral("pcode")));
        children_[row.value(QStringLiteral("pcode"))].append(code);
    }
    // Six-character codes come first, then four, then two, each group in hash order; codes of any
    // other length are left out.
    for (const int length : {6, 4, 2})
        for (auto it = names_.cbegin(); it != names_.cend(); ++it)
            if (it.key().size() == length) places_.append(it.key());
}

QStringList DemoRegions::chain(const QString& code) const {
    QStringList up;
    // Walks up the parents until a code is unknown, at most five levels, prepending so the top
    // level comes first.
    for (QString c = code; contains(c) && up.size() < 5; c = parent(c))
        up.prepend(c);
    return up;
}
