/*
 * Common state for the member tests: a complete sign-in record, row taps that scroll the row into
 * view first, the name of the member stack's top scene, and a fixture that reaches the member tab
 * already signed in.
 */
#include "MemberSupport.h"

#include "MyExpressViewController.h"
#include "SignInRecord.h"
#include "TableView.h"

namespace MemberSupport {

QMap<QString, QString> memberRecord(const QString& nickName) {
    return {{"CreateTime", "2014-05-06 10:21:00"},
            {"Id", "1024"},
            {"Mobile", AccountSupport::kPhone},
            {"Points", "12"},
            {"Pwd", "e10adc3949ba59abbe56e057f20f883e"},
            {"ReceiveMess", "2"},
            {"Sound", "1"},
            {"Status", "1"},
            {"Vibrate", "0"},
            {"Token", "tk-1024"},
            {"NickName", nickName}};
}

void tapRow(AppHarness& h, TableView* table, int row) {
    const IndexPath path = IndexPath::forRow(row, 0);
    const Rect rect = table->rectForRowAtIndexPath(path);
    // Scrolls so the row's bottom edge meets the table's bottom. A row ending at 700 in a table
    // 568 high gives an offset of 132; a row already on the first screen gives 0.
    table->setContentOffset(Point{0, std::max(0.0, rect.maxY() - table->frame().height)});
    h.settle();
    TableViewCell* cell = table->cellForRowAtIndexPath(path);
    // A failed assertion returns from this function and skips the tap.
    ASSERT_NE(cell, nullptr) << "row " << row;
    h.tap(cell);
}

QString topScene(AppHarness& h) {
    // Empty when the member stack or its top screen does not exist.
    if (!h.app()->navTwo || !h.app()->navTwo->topViewController()) return QString();
    return h.app()->navTwo->topViewController()->sceneIdentifier();
}

void MemberTest::SetUp() {
    ASSERT_TRUE(services.started());
    AccountSupport::launchPastGuide(h);
    // The record is saved after launch and before the member tab is tapped, so the tab opens with
    // a member signed in.
    SignInRecord::save(record());
    h.tap(h.tabs()->buttons().at(1));
    page = h.visible<MyExpressViewController>();
    ASSERT_NE(page, nullptr);
    // Cleared last, so the test body sees only the HUDs it causes.
    ProgressHUD::clearHistory();
}

} // namespace MemberSupport
