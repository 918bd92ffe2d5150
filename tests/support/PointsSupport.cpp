/*
 * Sets up and drives the service-point screens' tests. launch sets the first-login flag, launches,
 * installs a small region database as the app's store and clears the HUD history. The JSON
 * builders give point lists and refusals in the services' shape, and pick, queryAndSettle and
 * waitForHud act on screens already shown.
 */
#include "PointsSupport.h"

#include "Db.h"
#include "NavigationController.h"
#include "PickerView.h"
#include "ProgressHUD.h"
#include "SecureStore.h"
#include "SignInRecord.h"
#include "SqliteDatabase.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <gtest/gtest.h>

namespace PointsSupport {

void installRegionFile(AppHarness& h) {
    const QString path = TestEnv::homeDirectory() + QStringLiteral("/points-regions.db");
    {
        SqliteDatabase db;
        ASSERT_TRUE(db.open(path));
        // Dropping first lets a second install in the same home start from an empty table.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS CountryAddress"));
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE CountryAddress(code text,name text,pcode text)")));
        // Each row is code, name, parent code: provinces have parent "0", and every other row
        // names the code of the row one level up.
        const QList<QStringList> rows = {
            {"33", "浙江省", "0"},         {"44", "广东省", "0"},
            {"3301", "杭州市", "33"},      {"3302", "宁波市", "33"},      {"4419", "东莞市", "44"},
            {"330102", "上城区", "3301"},  {"330106", "西湖区", "3301"},  {"330203", "海曙区", "3302"},
            {"330205", "江北区", "3302"},  {"330102001", "清波街道", "330102"},
            {"330102002", "湖滨街道", "330102"},
        };
        for (const QStringList& row : rows)
            ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO CountryAddress VALUES(?,?,?)"), row));
    }
    h.app()->database = std::make_shared<Db>(path);
}

AppHarness::Options unlaunched(double height) {
    AppHarness::Options o;
    o.screenHeight = height;
    o.launch = false;
    return o;
}

void launch(AppHarness& h) {
    // Set before launching, so the launch finds it.
    UserDefaults::standard().setBool(true, QStringLiteral("firstLogin"));
    h.launch();
    // Called after h.launch(), since the region store is set on the launched app.
    installRegionFile(h);
    // Cleared so waitForHud sees only entries from the test's own steps.
    ProgressHUD::clearHistory();
}

void signIn() {
    SignInRecord::save({{"Id", "42"}, {"Token", "tok-42"}, {"Mobile", "13912345678"}, {"NickName", ""}});
}

QJsonObject point(const QString& id, const QString& name, const QString& pname, const QString& address) {
    return QJsonObject{{"id", id},           {"name", name},      {"pname", pname}, {"address", address},
                       {"cname", "杭州市"}, {"coname", "上城区"}, {"sname", ""},    {"x", "120.1"},
                       {"y", "30.2"}};
}

QJsonObject pointsAnswer(const QJsonArray& points) {
    return QJsonObject{{"IsSuccess", true}, {"Msg", "成功"}, {"data", points}};
}

QJsonObject refusal(const QString& msg, int code) {
    return QJsonObject{{"IsSuccess", false}, {"Msg", msg}, {"Code", code}};
}

void pick(PickerView* picker, int row, int component) {
    ASSERT_NE(picker, nullptr);
    // selectRow only turns the wheel; the delegate call is what tells the screen, as a finger's
    // pick would.
    picker->selectRow(row, component, false);
    ASSERT_NE(picker->delegate(), nullptr);
    picker->delegate()->didSelectRow(picker, row, component);
}

void queryAndSettle(AppHarness& h, FirmService& main, Button* button, const QString& path) {
    // Counted before the tap, so the wait is for this query's request.
    const int before = main.requestCount(path);
    h.tap(button);
    ASSERT_TRUE(main.waitForRequests(path, before + 1));
    ASSERT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
    h.settle();
    h.advance(1.0); // the ending text fades and frees the screen
}

bool waitForHud(AppHarness& h, const QString& entry) {
    return h.waitFor([&] { return ProgressHUD::history().contains(entry); });
}

} // namespace PointsSupport
