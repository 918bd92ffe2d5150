/*
 * Sets up what the address tests need: a stored sign-in record, address-list answers, the address
 * book pushed on the home tab's stack, points and drags on its rows, and a small region database.
 * Each entry of the book is its own section with a single row 0, so rows are addressed by section.
 * SignedInTest launches past the guide first, and only then stores the sign-in record and clears
 * the HUD history.
 */
#include "AddressSupport.h"

#include "AccountSupport.h"
#include "CommonAddressViewController.h"
#include "DravTableViewCell.h"
#include "NavigationController.h"
#include "SignInRecord.h"
#include "SqliteDatabase.h"
#include "Storyboard.h"
#include "TouchTracker.h"

#include <QFile>

namespace AddressSupport {

void signIn() {
    // The same member as AccountSupport::memberData, but with every value a string ("12", "1",
    // "0").
    SignInRecord::save({{"CreateTime", "2014-05-06 10:21:00"},
                        {"Id", kMemberId},
                        {"Mobile", "13800138000"},
                        {"Points", "12"},
                        {"Pwd", "e10adc3949ba59abbe56e057f20f883e"},
                        {"ReceiveMess", "2"},
                        {"Sound", "1"},
                        {"Status", "1"},
                        {"Vibrate", "0"},
                        {"Token", kToken},
                        {"NickName", ""}});
}

QJsonObject entry(const QString& id, const QString& name, const QString& county, const QString& address) {
    return QJsonObject{{"address", address},
                       {"cname", "杭州市"},
                       {"coname", county},
                       {"isDefault", false},
                       {"id", id},
                       {"mobile", "13900139000"},
                       {"name", name},
                       {"pname", "浙江省"},
                       {"city", "3301"},
                       {"province", "33"},
                       {"county", county.isEmpty() ? "" : "330106"}};
}

QJsonObject listAnswer(const QJsonArray& entries) {
    return QJsonObject{{"IsSuccess", true}, {"Msg", "成功"}, {"Code", 0}, {"data", entries}};
}

CommonAddressViewController* openBook(AppHarness& h, const QString& identify) {
    auto screen =
        Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("commonAddressVC");
    auto book = std::dynamic_pointer_cast<CommonAddressViewController>(screen);
    // Returns nullptr before anything is pushed when the storyboard's screen is not a
    // CommonAddressViewController.
    if (!book) return nullptr;
    // Set before the push, so the screen already has it when it loads.
    if (!identify.isEmpty()) book->setIdentify(identify);
    h.app()->navOne->pushViewController(book, false);
    // The push is not animated, and settle lets the loading that follows it run.
    h.settle();
    return book.get();
}

DravTableViewCell* bookCell(CommonAddressViewController* book, int section) {
    return static_cast<DravTableViewCell*>(book->commonADTableView->cellForRowAtIndexPath({section, 0}));
}

QPointF onBookRow(CommonAddressViewController* book, int section, double x, double dy) {
    TableView* table = book->commonADTableView;
    const Rect r = table->rectForRowAtIndexPath({section, 0});
    // The row rect is in content coordinates, so the scroll offset is taken off. Example: row y
    // 200, offset 120, dy 50 gives y 130 in the table, which is then mapped to the window.
    const QPoint inTable(int(x), int(r.y - table->contentOffset().y + dy));
    return QPointF(table->mapTo(table->window(), inTable));
}

void dragBookRow(CommonAddressViewController* book, int section, double fromX, double toX, double ms) {
    TableView* table = book->commonADTableView;
    const Rect r = table->rectForRowAtIndexPath({section, 0});
    // The same conversion at a fixed 50 points down, but the drag points stay in the table's own
    // coordinates, not the window's.
    const double y = r.y - table->contentOffset().y + 50;
    TouchTracker::simulateDrag(table, QPointF(fromX, y), QPointF(toX, y), ms, 10);
}

void writeRegionFile(const QString& path) {
    // The old file is removed first, so the create statement starts on an empty database.
    QFile::remove(path);
    SqliteDatabase db(path);
    db.exec("create table CountryAddress (code text, name text, pcode text)");
    const QList<QStringList> rows = {
        {"91", "东岚省", "0"},    {"92", "西岭省", "0"},        {"9101", "潮安市", "91"},
        {"9102", "无县市", "91"}, {"910101", "北湾区", "9101"}, {"910102", "南湾区", "9101"},
        {"9201", "岭口市", "92"}, {"920101", "岭东县", "9201"}, {"91010101", "一号街道", "910101"}};
    // Each row's pcode is its parent's code, and "0" marks a province.
    for (const QStringList& row : rows)
        db.exec("insert into CountryAddress (code, name, pcode) values (?, ?, ?)", row);
}

SignedInTest::SignedInTest(double screenHeight) : h(AccountSupport::unlaunched(screenHeight)) {}

void SignedInTest::SetUp() {
    ASSERT_TRUE(services.started());
    AccountSupport::launchPastGuide(h);
    // The record is stored only after launch, onto the defaults of this harness's home.
    signIn();
    ProgressHUD::clearHistory();
}

} // namespace AddressSupport
