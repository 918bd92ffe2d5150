/*
 * Drives the service-point search screen through an app harness against fake firm services,
 * checking its region and street pickers, the query form it posts, the result list it pushes and
 * its followed-points face. Each test launches the app in SetUp, opens the screen through the home
 * screen's segue, turns wheels and taps buttons, then reads labels, the HUD history and the
 * requests the fake server recorded. Answers are queued on services.main before the request that
 * takes them: replyJsonOnce answers one request, while replyJson keeps answering every later one.
 */
#include "HomeSupport.h"
#include "Image.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PickerPriceView.h"
#include "PointsSupport.h"
#include "ServiceListPointViewController.h"
#include "ServiceListTableViewCell.h"
#include "ServicePointViewController.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace PointsSupport;

namespace {

class ServicePoint : public ::testing::Test {
protected:
    // The harness is built unlaunched so SetUp can check the fake services before the app starts;
    // 568 is the screen height the list-frame expectations rely on.
    explicit ServicePoint(double height = 568) : h(unlaunched(height)) {}

    void SetUp() override {
        // An assertion in SetUp stops the test before launch, so no test runs against services
        // that failed to start.
        ASSERT_TRUE(services.started());
        launch(h);
    }

    // The search screen opened from the home screen's item.
    ServicePointViewController* open() {
        HomeSupport::home(h)->performSegueWithIdentifier("indexToService");
        // Settling lets the push finish, so top finds the new screen; every test asserts the
        // result is non-null before using it.
        h.settle();
        return top<ServicePointViewController>(h);
    }

    PickerView* wheel(ServicePointViewController* vc) { return regionWheel(vc); }
    // Omitted city and county are passed on as -1, as when a test picks only the province row.
    void chooseRegion(ServicePointViewController* vc, int province, int city = -1, int county = -1) {
        PointsSupport::chooseRegion(h, vc, province, city, county);
    }

    // Searches and waits for the HUD to end.
    void search(ServicePointViewController* vc) { queryAndSettle(h, services.main, vc->searchBtn, "Site/Query.ashx"); }

    // Either check counts, so a login stack that is still being presented is treated as shown.
    bool loginShown() { return h.app()->loginNv->isVisible() || h.app()->loginNv->presentingViewController(); }
    void closeLogin() {
        // Dismissed without animation and settled, so the next step finds the search screen on top
        // again.
        h.app()->loginNv->dismissViewControllerAnimated(false);
        h.settle();
    }

    // Declared before h, so the services are constructed before the harness and destroyed after
    // it.
    FirmServices services;
    AppHarness h;
};

} // namespace

TEST_F(ServicePoint, AFreshScreenAsksForARegionBeforeSearchingOrPickingAStreet) {
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->view()->findChild<Label*>("titleLabel")->text(), "服务网点");
    EXPECT_FALSE(vc->viewOne->isHidden());
    EXPECT_TRUE(vc->viewTwo->isHidden());
    EXPECT_EQ(vc->streetLabel->text(), "街道");
    EXPECT_EQ(vc->streetLabel->font().pointSizeF(), Font::systemFontOfSize(11).pointSizeF());

    // Both taps come before any region is confirmed; each button has its own notice, and the
    // history keeps them in tap order.
    h.tap(vc->searchBtn);
    h.tap(vc->streetBtn);
    EXPECT_EQ(h.hudHistory(), (QStringList{"notice:请选择地区", "notice:请先选择地区"}));
    EXPECT_EQ(vc->pickerPriceView, nullptr) << "the street picker opened before a region was confirmed";
    h.settle();
    // Settling first gives any request a chance to arrive before the count is read.
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(ServicePoint, ALeftScreenGoesWithItsPicker) {
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0, 0, 0);
    // The weak_ptr and QPointer watch the screen and its picker without keeping either alive.
    const std::weak_ptr<ViewController> left = vc->sharedFromThis();
    const QPointer<PickerPriceView> panel = vc->pickerPriceView;
    ASSERT_FALSE(panel.isNull());
    h.tap(vc->view()->findChild<Button*>("leftBtn"));
    // The raw pointer is dropped so nothing in the test refers to the screen once it is popped.
    vc = nullptr;
    h.settle();
    // The screen expires only if nothing, the picker's buttons included, still holds a shared
    // owner after the back tap.
    EXPECT_TRUE(left.expired()) << "the picker's buttons kept the screen";
    EXPECT_TRUE(panel.isNull());
}

TEST_F(ServicePoint, ACityWithoutCountiesSearchesWithAnEmptyCountyAndNoPointsStayOnTheSearch) {
    services.main.replyJson("Site/Query.ashx", pointsAnswer({}));
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 1); // 广东省: its one city, 东莞市, has no counties
    EXPECT_FALSE(vc->pickerPriceView->isShown());
    // With no counties, the third wheel has zero rows.
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(vc->placeLabel->text(), "广东省/东莞市");

    search(vc);
    const WireRequest r = services.main.lastRequest("Site/Query.ashx");
    // A missing county and street are sent as empty values, not left out; stree is the server's
    // key as it stands.
    EXPECT_EQ(r.form, (QMap<QString, QString>{{"province", "44"}, {"city", "4419"}, {"county", ""}, {"stree", ""}}));
    // The body lists the fields sorted by key: city, county, province, stree.
    EXPECT_EQ(r.body, "city=4419&county=&province=44&stree=");
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:暂无服务网点"}));
    // An empty answer shows the error and leaves the search screen on top.
    EXPECT_EQ(top<ServicePointViewController>(h), vc) << "no points, yet the list was opened";
}

TEST_F(ServicePoint, AConfirmedStreetIsSentUntilTheRegionPickerOpensAgain) {
    services.main.replyJson("Site/Query.ashx", pointsAnswer({}));
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0, 0, 0); // 浙江省/杭州市/上城区
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/杭州市/上城区");
    EXPECT_EQ(vc->streetLabel->text(), "街道") << "a confirmed region alone names no street";

    h.tap(vc->streetBtn);
    ASSERT_TRUE(vc->pickerPriceView->isShown());
    // The street picker is a single wheel holding this county's two streets.
    EXPECT_EQ(wheel(vc)->numberOfComponents(), 1);
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(0), 2);
    // pick takes the row, then the component: row 1 of wheel 0 is 湖滨街道.
    pick(wheel(vc), 1, 0);
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->streetLabel->text(), "湖滨街道");
    h.tap(vc->streetBtn);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(0), 1) << "the wheel shows the street a confirm takes";
    h.tap(vc->pickerPriceView->cancelBtn);
    search(vc);
    // The confirmed street's code is sent as stree.
    EXPECT_EQ(services.main.lastRequest().form["stree"], "330102002");

    // Opening the region picker, even only to cancel it, takes the street back.
    h.tap(vc->placeBtn);
    // Only tapping placeBtn resets the street label, before any confirm or cancel.
    EXPECT_EQ(vc->streetLabel->text(), "街道");
    h.tap(vc->pickerPriceView->cancelBtn);
    EXPECT_FALSE(vc->pickerPriceView->isShown());
    EXPECT_EQ(vc->streetLabel->text(), "街道");
    search(vc);
    EXPECT_EQ(services.main.lastRequest().form["stree"], "");
    // The county stays in the form though the street is dropped.
    EXPECT_EQ(services.main.lastRequest().form["county"], "330102");
}

// Wheels turned and cancelled leave the region and street the labels show, and that is what
// the search sends.
TEST_F(ServicePoint, ACancelledPickerPutsBackWhatTheLabelsShow) {
    services.main.replyJson("Site/Query.ashx", pointsAnswer({}));
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0, 0, 0); // 浙江省/杭州市/上城区
    h.tap(vc->streetBtn);
    pick(wheel(vc), 1, 0);
    h.tap(vc->pickerPriceView->confirmBtn);
    ASSERT_EQ(vc->streetLabel->text(), "湖滨街道");

    h.tap(vc->streetBtn);
    // Row 0 is turned to but cancelled, so the label and the search keep row 1's street.
    pick(wheel(vc), 0, 0);
    h.tap(vc->pickerPriceView->cancelBtn);
    EXPECT_EQ(vc->streetLabel->text(), "湖滨街道");
    search(vc);
    EXPECT_EQ(services.main.lastRequest().form["stree"], "330102002") << "the street the label shows";

    h.tap(vc->placeBtn);
    // Row 1 of the province wheel is 广东省; cancelling restores the confirmed region.
    pick(wheel(vc), 1, 0); // 广东省/东莞市
    h.tap(vc->pickerPriceView->cancelBtn);
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/杭州市/上城区");
    search(vc);
    // Every field matches the labels, and stree is empty because placeBtn was tapped.
    EXPECT_EQ(services.main.lastRequest().form,
              (QMap<QString, QString>{{"province", "33"}, {"city", "3301"}, {"county", "330102"}, {"stree", ""}}));
    h.tap(vc->streetBtn);
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(0), 2) << "the streets of the county shown";
    // The street wheel still opens on row 1, though the last search sent no street.
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(0), 1);
    h.tap(vc->pickerPriceView->cancelBtn);
}

TEST_F(ServicePoint, WheelsNeverHoldARowTheirListLacksAndStreetlessCountiesSendNone) {
    services.main.replyJson("Site/Query.ashx", pointsAnswer({}));
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0, 1, 1); // 浙江省/宁波市/江北区: remembered rows 0, 1, 1
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/宁波市/江北区");

    // 广东省 has one city and no county: the wheels below go back to their first rows.
    h.tap(vc->placeBtn);
    // On opening, the wheels sit on the remembered rows 1 and 1.
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(1), 1);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), 1);
    pick(wheel(vc), 1, 0);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(1), 0);
    // A province with one city and no counties moves the city wheel to row 0 and leaves the county
    // wheel with no selection, -1.
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), -1);
    h.tap(vc->pickerPriceView->cancelBtn);
    h.tap(vc->placeBtn); // cancelled: the wheels open on the region the label shows
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(0), 0);
    // After a cancel, reopening restores the rows behind the label, 0, 1, 1, not the rows last
    // turned to.
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(1), 1);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), 1);
    pick(wheel(vc), 1, 0);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), -1);
    pick(wheel(vc), 0, 0); // back to 浙江省: 杭州市/上城区 held and shown
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(1), 0);
    // Returning to province 0 starts its lower wheels at row 0, not at the earlier rows 1 and 1.
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), 0);
    pick(wheel(vc), 1, 2); // 西湖区 has no streets
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/杭州市/西湖区");

    // The street wheel shows nothing to pick; confirming it leaves the street unnamed.
    h.tap(vc->streetBtn);
    // A county without streets gives the street wheel zero rows, and confirming it keeps the
    // default label.
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(0), 0);
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->streetLabel->text(), "街道");
    search(vc);
    EXPECT_EQ(services.main.lastRequest().form,
              (QMap<QString, QString>{{"province", "33"}, {"city", "3301"}, {"county", "330106"}, {"stree", ""}}));
}

TEST_F(ServicePoint, PointsOpenTheListInTheAnswersOrderAndAnEmptySearchKeepsThem) {
    // The first answer holds a null entry between two points; later answers carry null data.
    services.main.replyJsonOnce("Site/Query.ashx",
                                pointsAnswer({point("7", "西湖网点", "浙江省", "北山路12号"),
                                              QJsonValue::Null, point("3", "湖滨网点", "浙江省", "湖滨路3号")}));
    services.main.replyJson("Site/Query.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", ""}, {"data", QJsonValue::Null}});
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0);
    search(vc);
    // A search that finds points adds no error to the HUD history, and the HUD is gone afterwards.
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中..."}));
    EXPECT_EQ(ProgressHUD::kind(), ProgressHUD::Kind::None);

    auto* list = top<ServiceListPointViewController>(h);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->view()->findChild<Label*>("titleLabel")->text(), "服务网点店面");
    // The table starts at y 65 and fills the rest of the 320 by 568 screen, 503 high.
    EXPECT_EQ(list->serviceListTableView->frame(), (Rect{0, 65, 320, 568 - 65}));
    TableView* table = list->serviceListTableView;
    // The null entry is dropped, leaving two rows in the answer's order.
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    const QStringList names{"西湖网点", "湖滨网点"};
    // The place line is the province and the address joined by one space.
    const QStringList places{"浙江省 北山路12号", "浙江省 湖滨路3号"};
    for (int r = 0; r < 2; ++r) {
        auto* cell = qobject_cast<ServiceListTableViewCell*>(table->cellForRowAtIndexPath(IndexPath::forRow(r, 0)));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(r, 0)).height, 100);
        EXPECT_EQ(cell->storeNameLabel->text(), names[r]);
        EXPECT_EQ(cell->detailPlaceLabel->text(), places[r]);
        EXPECT_EQ(cell->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    }
    // Screenshots are taken only when the variable is set, so normal runs write no files.
    const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) h.screenshot(shots + "/service-list.png");

    // Back on the search, a search that finds nothing keeps the earlier points.
    h.tap(list->view()->findChild<Button*>("leftBtn"));
    ASSERT_EQ(top<ServicePointViewController>(h), vc);
    // Clearing the history makes the next expectation see only this search.
    ProgressHUD::clearHistory();
    search(vc);
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:暂无服务网点"}));
    // The null-data answer leaves the earlier two points, still in order, in queryPointArray.
    ASSERT_EQ(vc->queryPointArray.size(), 2);
    EXPECT_EQ(vc->queryPointArray[1].addressId, "3");
}

TEST_F(ServicePoint, RefusedAndFailedSearchesSayWhyAndAnExpiredSignInEnds) {
    signIn();
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0);

    // A refusal with code 7 shows its message and keeps the member signed in.
    services.main.replyJsonOnce("Site/Query.ashx", refusal("参数错误", 7));
    search(vc);
    EXPECT_EQ(h.hudHistory().last(), "error:参数错误");
    EXPECT_TRUE(SignInRecord::isLogin());

    // Code 102 from the query clears the sign-in record and brings up the login stack.
    services.main.replyJsonOnce("Site/Query.ashx", refusal("登录已过期", 102));
    search(vc);
    EXPECT_EQ(h.hudHistory().last(), "error:登录已过期");
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_TRUE(loginShown());
    closeLogin();

    // A 200 reply that is not JSON gets the general failure message.
    services.main.reply("Site/Query.ashx", 200, "text/html", "<html>busy</html>");
    search(vc);
    EXPECT_EQ(h.hudHistory().last(), "error:查询失败");
    // A connection closed mid-answer fails the same way, even though the partial body says
    // success.
    services.main.closeMidAnswer("Site/Query.ashx", 200, "application/json", R"({"IsSuccess":true,"data":[]})");
    search(vc);
    EXPECT_EQ(h.hudHistory().last(), "error:查询失败");
    EXPECT_EQ(top<ServicePointViewController>(h), vc);
    // Four searches give four requests, so no failure is retried.
    EXPECT_EQ(services.main.requestCount("Site/Query.ashx"), 4) << "a search was sent twice";
}

TEST_F(ServicePoint, TheFollowedListNeedsAMemberAndReloadsQuietlyOnlyWhenShown) {
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);

    // Signed out: the login stack, and the control back on the search.
    vc->segmentedControl->setSelectedSegmentIndex(1);
    // Setting the index fires no action by itself, so the value-changed event is sent by hand, as
    // a tap would.
    vc->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    h.settle();
    EXPECT_TRUE(loginShown());
    // Signed out, the control falls back to the search segment and no followed list is fetched.
    EXPECT_EQ(vc->segmentedControl->selectedSegmentIndex(), 0);
    EXPECT_FALSE(vc->viewOne->isHidden());
    EXPECT_TRUE(vc->viewTwo->isHidden());
    EXPECT_EQ(services.main.requestCount("Site/FocusList.ashx"), 0);
    closeLogin();

    signIn();
    services.main.replyJsonOnce("Site/FocusList.ashx", pointsAnswer({point("9", "北山网点"), point("4", "湖滨网点")}));
    vc->segmentedControl->setSelectedSegmentIndex(1);
    vc->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    ASSERT_TRUE(services.main.waitForRequests("Site/FocusList.ashx"));
    // The fetch is asynchronous, so the test waits for the rows instead of settling once.
    ASSERT_TRUE(h.waitFor([&] { return vc->focusStoreTableView->numberOfRowsInSection(0) == 2; }));
    EXPECT_TRUE(vc->viewOne->isHidden());
    EXPECT_FALSE(vc->viewTwo->isHidden());
    // The followed-list form carries only the member's mid and token.
    EXPECT_EQ(services.main.lastRequest().form, (QMap<QString, QString>{{"mid", "42"}, {"token", "tok-42"}}));
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:加载中..."}));
    auto* cell = qobject_cast<ServiceListTableViewCell*>(
        vc->focusStoreTableView->cellForRowAtIndexPath(IndexPath::forRow(1, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->storeNameLabel->text(), "湖滨网点");
    const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) h.screenshot(shots + "/service-followed.png");

    // Choosing the segment again while the list holds points fetches nothing.
    vc->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    h.settle();
    EXPECT_EQ(services.main.requestCount("Site/FocusList.ashx"), 1);

    // A follow elsewhere: the list reloads silently, and an empty answer empties it.
    ProgressHUD::clearHistory();
    services.main.replyJson("Site/FocusList.ashx", pointsAnswer({}));
    // The notification reloads the list with no HUD, and an empty answer clears myFocusArray.
    NotificationCenter::defaultCenter().postNotificationName("autoRefreshList");
    ASSERT_TRUE(services.main.waitForRequests("Site/FocusList.ashx", 2));
    ASSERT_TRUE(h.waitFor([&] { return vc->myFocusArray.isEmpty(); }));
    h.settle();
    EXPECT_TRUE(h.hudHistory().isEmpty());
    EXPECT_EQ(vc->focusStoreTableView->numberOfRowsInSection(0), 0);

    // With the search face shown the notification is ignored.
    vc->segmentedControl->setSelectedSegmentIndex(0);
    vc->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    // With segment 0 chosen, the notification sends nothing and the count stays at 2.
    NotificationCenter::defaultCenter().postNotificationName("autoRefreshList");
    h.settle();
    EXPECT_EQ(services.main.requestCount("Site/FocusList.ashx"), 2);

    // Shown again (the member came back), an empty list says so, and a refusal shows its
    // text but keeps the member signed in.
    vc->viewWillAppear(false);
    vc->segmentedControl->setSelectedSegmentIndex(1);
    vc->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    ASSERT_TRUE(waitForHud(h, "error:暂无服务网点"));
    // Code 101 from the followed list shows its text but neither signs out nor shows the login
    // stack.
    services.main.replyJson("Site/FocusList.ashx", refusal("登录已过期", 101));
    vc->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    ASSERT_TRUE(waitForHud(h, "error:登录已过期"));
    EXPECT_TRUE(SignInRecord::isLogin());
    EXPECT_FALSE(loginShown());
}

TEST_F(ServicePoint, AThousandPointsAndRecordsWithNullsListWithoutTrouble) {
    QJsonArray many;
    for (int i = 0; i < 1000; ++i) many.append(point(QString::number(i), QStringLiteral("网点%1").arg(i)));
    // A record whose fields are all null is kept as a row, unlike the bare null entry of the
    // earlier test.
    many.append(QJsonObject{{"id", QJsonValue::Null}, {"name", QJsonValue::Null}, {"pname", QJsonValue::Null},
                            {"address", QJsonValue::Null}});
    services.main.replyJson("Site/Query.ashx", pointsAnswer(many));
    ServicePointViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    chooseRegion(vc, 0);
    search(vc);
    auto* list = top<ServiceListPointViewController>(h);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->serviceListTableView->numberOfRowsInSection(0), 1001);
    // Rows are 100 high, so an offset of 1001 times 100 minus 200, 99900, brings row 1000 into
    // view.
    list->serviceListTableView->setContentOffset(Point{0, 1001 * 100 - 200});
    h.settle();
    auto* last = qobject_cast<ServiceListTableViewCell*>(
        list->serviceListTableView->cellForRowAtIndexPath(IndexPath::forRow(1000, 0)));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->storeNameLabel->text(), "");
    // Null province and address still leave the joining space, so the place reads as a single
    // space.
    EXPECT_EQ(last->detailPlaceLabel->text(), " ");
}
