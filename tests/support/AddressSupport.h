#pragma once
#include "AppHarness.h"
#include "FirmServices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <gtest/gtest.h>

class CommonAddressViewController;
class DravTableViewCell;

// Helpers for the address book's and the address editor's tests: a signed-in member,
// address entries as the main service lists them, the book opened as its openers open it,
// and a small region file of our own.
namespace AddressSupport {

inline const QString kMemberId = QStringLiteral("1024");
inline const QString kToken = QStringLiteral("tk-1024");

// Stores a sign-in record for member kMemberId with token kToken.
void signIn();

// One "data" object of "MA/List.ashx".
QJsonObject entry(const QString& id, const QString& name, const QString& county = QStringLiteral("西湖区"),
                  const QString& address = QStringLiteral("文三路 90 号"));
// {"IsSuccess": true, "Msg": "成功", "data": entries}.
QJsonObject listAnswer(const QJsonArray& entries);

// Pushes the book on the home tab's stack, with `identify` set first when not empty, and
// returns it once loaded.
CommonAddressViewController* openBook(AppHarness& h, const QString& identify = QString());

// The cell showing entry `section` of the book, or nullptr.
DravTableViewCell* bookCell(CommonAddressViewController* book, int section);
// A point on that row, in window coordinates (x from the row's left edge).
QPointF onBookRow(CommonAddressViewController* book, int section, double x, double dy = 50);
// A horizontal drag across a row by mouse events, slowly (no flick).
void dragBookRow(CommonAddressViewController* book, int section, double fromX, double toX, double ms = 2000);

// Writes a region file at `path` (replacing any there): two provinces, the first with a city that has two
// counties and a city with none, the second with one city and one county.
void writeRegionFile(const QString& path);

// The loopback services and the app launched past the guide with a member signed in.
struct SignedInTest : ::testing::Test {
    explicit SignedInTest(double screenHeight = 568);
    FirmServices services;
    AppHarness h;
    void SetUp() override;
};

} // namespace AddressSupport
