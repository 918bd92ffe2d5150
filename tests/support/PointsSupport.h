#pragma once
#include "AppHarness.h"
#include "FirmServices.h"
#include "PickerPriceView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <gtest/gtest.h>

class PickerView;
class PickerPriceView;
class ViewController;

// Helpers for the service-point screens' tests: a small region file of known shape, the
// screens reached as a user reaches them, and picks on the panel's wheels.
namespace PointsSupport {

// A region file with:
//   33 浙江省: 3301 杭州市 (330102 上城区 with streets 330102001 清波街道 and 330102002 湖滨街道;
//              330106 西湖区 without streets), 3302 宁波市 (330203 海曙区, 330205 江北区)
//   44 广东省: 4419 东莞市, a city without counties
// Installed as the app's region store (the screens read it when they load).
void installRegionFile(AppHarness& h);

// The app launched past the first-start guide on a `height`-point screen.
void launch(AppHarness& h);
AppHarness::Options unlaunched(double height = 568);

// Signs a member in (Id "42", Token "tok-42", Mobile "13912345678").
void signIn();

// A point record as the lists give it.
QJsonObject point(const QString& id, const QString& name, const QString& pname = QStringLiteral("浙江省"),
                  const QString& address = QStringLiteral("解放路1号"));
// {"IsSuccess": true, "Msg": "成功", "data": points}.
QJsonObject pointsAnswer(const QJsonArray& points);
QJsonObject refusal(const QString& msg, int code = 0);

// Turns wheel `component` of the panel to `row` as a finger does: the wheel moves and the
// screen hears of the pick.
void pick(PickerView* picker, int row, int component);

// The wheels of a region screen's picker panel (the service-point search, the delivery range),
// or null while it has none.
template <class Screen> PickerView* regionWheel(Screen* vc) {
    return vc->pickerPriceView ? vc->pickerPriceView->pricePicker : nullptr;
}

// Opens a region screen's place picker, turns the wheels to the rows given (-1 leaves a wheel)
// and confirms.
template <class Screen> void chooseRegion(AppHarness& h, Screen* vc, int province, int city = -1, int county = -1) {
    h.tap(vc->placeBtn);
    ASSERT_TRUE(vc->pickerPriceView && vc->pickerPriceView->isShown());
    if (province >= 0) pick(regionWheel(vc), province, 0);
    if (city >= 0) pick(regionWheel(vc), city, 1);
    if (county >= 0) pick(regionWheel(vc), county, 2);
    h.tap(vc->pickerPriceView->confirmBtn);
}

// Taps a screen's query button, waits for its request to `path` and for the HUD to end, and
// lets the ending text fade.
void queryAndSettle(AppHarness& h, FirmService& main, Button* button, const QString& path);

// The top screen of the home stack, as T.
template <class T> T* top(AppHarness& h) {
    return h.app() && h.app()->navOne ? dynamic_cast<T*>(h.app()->navOne->topViewController()) : nullptr;
}

// Waits until the HUD history holds `entry` ("notice:…", "error:…").
bool waitForHud(AppHarness& h, const QString& entry);

} // namespace PointsSupport
