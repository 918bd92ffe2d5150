/*
 * Keeps a four-level region choice (province, city, county, street) read level by level from the
 * database and drives a picker over it. `load` and each pick cascade downward: a level holds its
 * first entry, and the levels below are re-read from that entry's code. The picker methods reload
 * wheels and select rows so that what the wheels show matches what is held.
 */
#include "RegionSelection.h"

#include "Db.h"
#include "Image.h"
#include "Label.h"
#include "PickerView.h"

#include <algorithm>

namespace {
// An empty level yields none, and `childrenOf` turns that none into empty lists for every level
// below.
std::optional<RegionSelection::Region> firstOf(const QList<RegionSelection::Region>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    return rows.constFirst();
}

// The children of an entry are the table rows whose parent is that entry's "code".
QList<RegionSelection::Region> childrenOf(Db* database, const std::optional<RegionSelection::Region>& held) {
    if (!database || !held) return {};
    return database->selectAddressFromTable(held->value(QStringLiteral("code")));
}

// Each call makes a new label with no parent, centred, on a transparent background.
Label* rowLabel(const Rect& frame, double fontSize, const QString& text) {
    auto* label = new Label(frame);
    label->setTextAlignment(Qt::AlignCenter);
    label->setFont(Font::systemFontOfSize(fontSize));
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    return label;
}
} // namespace

void RegionSelection::load(Db* database) {
    database_ = database;
    provinceArray = database ? database->selectAddressFromTable(QStringLiteral("0")) : QList<Region>();
    provinceDic = firstOf(provinceArray);
    // The cascade `readBelowProvince` → `readBelowCity` → `readBelowCounty` fills every level
    // below, holding the first entry at each.
    readBelowProvince();
}

void RegionSelection::readBelowProvince() {
    cityArray = childrenOf(database_, provinceDic);
    cityDic = firstOf(cityArray);
    readBelowCity();
}

void RegionSelection::readBelowCity() {
    countryArray = childrenOf(database_, cityDic);
    countryDic = firstOf(countryArray);
    readBelowCounty();
}

void RegionSelection::readBelowCounty() {
    streetArray = childrenOf(database_, countryDic);
    streetDic = firstOf(streetArray);
}

void RegionSelection::pickRegion(int row, int component) {
    // The bounds come from `rowCount`, so a row outside the list is dropped before any `at()`
    // call. A component other than 0 or 1 counts as county.
    if (row < 0 || row >= rowCount(component)) return;
    switch (component) {
    case 0:
        provinceDic = provinceArray.at(row);
        readBelowProvince();
        break;
    case 1:
        cityDic = cityArray.at(row);
        readBelowCity();
        break;
    default:
        countryDic = countryArray.at(row);
        readBelowCounty();
        break;
    }
}

void RegionSelection::pickStreet(int row) {
    if (row < 0 || row >= streetArray.size()) return;
    streetDic = streetArray.at(row);
}

int RegionSelection::heldStreetRow() const {
    // A held street missing from the list gives `indexOf` −1, which is clamped to row 0.
    return streetDic ? int(std::max<qsizetype>(0, streetArray.indexOf(*streetDic))) : 0;
}

void RegionSelection::showRegionWheels(PickerView* picker) const {
    picker->reloadAllComponents();
    const std::optional<Region>* held[3] = {&provinceDic, &cityDic, &countryDic};
    const QList<Region>* rows[3] = {&provinceArray, &cityArray, &countryArray};
    for (int c = 0; c < 3; ++c) {
        // Levels with nothing held keep their wheel where the reload leaves it, and so does a held
        // entry not found in its list.
        if (!*held[c]) continue;
        const qsizetype row = rows[c]->indexOf(**held[c]);
        if (row >= 0) picker->selectRow(int(row), c, true);
    }
}

void RegionSelection::showStreetWheel(PickerView* picker) const {
    picker->reloadAllComponents();
    if (!streetArray.isEmpty()) picker->selectRow(heldStreetRow(), 0, true);
}

void RegionSelection::pickRegion(PickerView* picker, int row, int component) {
    pickRegion(row, component);
    // Only wheels below the picked one change. For example, a pick in component 1 reloads and
    // resets component 2, matching the first county that `readBelowCity` now holds.
    for (int c = component + 1; c < 3; ++c) {
        picker->reloadComponent(c);
        if (rowCount(c) > 0) picker->selectRow(0, c, true);
    }
}

int RegionSelection::rowCount(int component) const {
    switch (component) {
    case 0: return int(provinceArray.size());
    case 1: return int(cityArray.size());
    default: return int(countryArray.size());
    }
}

QString RegionSelection::name(int row, int component) const {
    const QList<Region>& rows = component == 0 ? provinceArray : component == 1 ? cityArray : countryArray;
    // `value()` turns an out-of-range row into an empty map, and so into an empty name.
    return rows.value(row).value(QStringLiteral("name"));
}

QString RegionSelection::placeText() const {
    const auto nameOf = [](const std::optional<Region>& r) { return r ? r->value(QStringLiteral("name")) : QString(); };
    // A county level with no entries gives two parts. For example, "P/C" instead of "P/C/X".
    if (!countryDic) return QStringLiteral("%1/%2").arg(nameOf(provinceDic), nameOf(cityDic));
    return QStringLiteral("%1/%2/%3").arg(nameOf(provinceDic), nameOf(cityDic), nameOf(countryDic));
}

QString RegionSelection::codeOf(const std::optional<Region>& held) {
    return held ? held->value(QStringLiteral("code")) : QString();
}

QWidget* RegionSelection::regionRowView(int row, int component) const {
    return rowLabel(Rect{5, 0, 120, 30}, 10, name(row, component));
}

QWidget* RegionSelection::streetRowView(int row) const {
    return rowLabel(Rect{20, 0, 220, 30}, 13, streetArray.value(row).value(QStringLiteral("name")));
}
