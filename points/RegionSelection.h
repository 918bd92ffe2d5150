#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class Db;
class PickerView;
class Label;
class QWidget;

// The region a search screen holds while the member turns the wheels: the rows of each
// level (province, city, county, street, each {"code", "name", "pcode"}) and the entry held
// at each level. A pick in a level reads every level below it again and holds its first
// entry; a level with no rows holds none. Both the service-point search and the delivery
// range keep one.
class RegionSelection {
public:
    using Region = QMap<QString, QString>;

    QList<Region> provinceArray, cityArray, countryArray, streetArray;
    std::optional<Region> provinceDic, cityDic, countryDic, streetDic;

    // Every province, and the first entry of each level below the first province.
    void load(Db* database);
    // A pick of `row` in region column `component` (0 province, 1 city, 2 county). Rows
    // outside the column's list are ignored.
    void pickRegion(int row, int component);
    void pickStreet(int row);

    int rowCount(int component) const;
    // The row of the held street in the street list (0 when none is held).
    int heldStreetRow() const;
    QString name(int row, int component) const;

    // "<province>/<city>/<county>", or "<province>/<city>" where the city has no counties.
    QString placeText() const;
    // The code held at a level, or "" when none is held.
    static QString codeOf(const std::optional<Region>& held);

    // A picker over this selection: the three region wheels open on the entries held, the
    // street wheel on the street held, and a pick in a region wheel turns the wheels below
    // back to their first rows, the entries it now holds. So a confirm takes what they show.
    void showRegionWheels(PickerView* picker) const;
    void showStreetWheel(PickerView* picker) const;
    void pickRegion(PickerView* picker, int row, int component);

    // The region wheel's row views and the street wheel's: new labels, as the panel shows them.
    QWidget* regionRowView(int row, int component) const;
    QWidget* streetRowView(int row) const;

private:
    void readBelowProvince();
    void readBelowCity();
    void readBelowCounty();
    Db* database_ = nullptr;
};
