#pragma once
#include "AccountSupport.h"

#include <QMap>
#include <QString>

class MyExpressViewController;
class TableView;
class ViewController;

// Helpers for the member's own screens: a signed-in member on the member's tab, reached as a
// user reaches it, and rows tapped as a finger taps them.
namespace MemberSupport {

// A whole sign-in record as a login leaves it, with the nickname given.
QMap<QString, QString> memberRecord(const QString& nickName = QStringLiteral("小汐"));

// Taps row `row` of `table` (made visible first, as a finger would scroll to it).
void tapRow(AppHarness& h, TableView* table, int row);

// The identifier of the scene on top of the member's stack.
QString topScene(AppHarness& h);

// The loopback services and the app launched past the guide, a member signed in with
// `record()`, and the member's tab shown; the HUD history clear.
struct MemberTest : ::testing::Test {
    explicit MemberTest(double screenHeight = 568) : h(AccountSupport::unlaunched(screenHeight)) {}

    FirmServices services;
    AppHarness h;
    MyExpressViewController* page = nullptr;

    virtual QMap<QString, QString> record() const { return memberRecord(); }
    void SetUp() override;
};

} // namespace MemberSupport
