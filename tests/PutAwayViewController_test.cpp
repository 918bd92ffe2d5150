/*
 * Tests the delivery-range screen opened from the home screen's tools page, against local firm and
 * map services. The fixture makes the app harness unlaunched at a given screen height and launches
 * it in SetUp only after checking both services started. open() taps through home, tools and the
 * link, and returns null at any step that fails. The helpers choose a region on the wheels, query
 * and wait for the HUD to fade, read the table header's range label and fetch a row's cell. The
 * tests cover the fresh screen, the form the pickers send, cancelled pickers, rows and their
 * details, refused or broken answers, leaving with a query out, and a thousand rows on a 480-point
 * screen.
 */
#include "HomeSupport.h"
#include "Image.h"
#include "MapServers.h"
#include "NavigationController.h"
#include "PickerPriceView.h"
#include "PointsSupport.h"
#include "PutAwayTableViewCell.h"
#include "PutAwayViewController.h"
#include "ScrollView.h"
#include "ServiceDetailViewController.h"
#include "SignInRecord.h"
#include "TestEnv.h"
#include "ToolViewController.h"

#include <future>
#include <gtest/gtest.h>

using namespace PointsSupport;

namespace {

// An undefined range or site leaves that key out of the answer, which is how a test sends an
// answer without "Range".
QJsonObject rangeAnswer(const QJsonValue& range, const QJsonValue& site) {
    QJsonObject a{{"IsSuccess", true}, {"Msg", "成功"}};
    if (!range.isUndefined()) a.insert("Range", range);
    if (!site.isUndefined()) a.insert("Site", site);
    return a;
}

// A full point record; only id and address vary, and the name is made from the id.
QJsonObject rangePoint(const QString& id, const QString& address) {
    return QJsonObject{{"id", id},          {"address", address}, {"name", "网点" + id}, {"pname", "浙江省"},
                       {"cname", "杭州市"}, {"coname", "上城区"}, {"sname", ""}};
}

class PutAway : public ::testing::Test {
protected:
    // The harness is a member declared after the services, so it is built after them and launched
    // only in SetUp.
    explicit PutAway(double height = 568) : h(unlaunched(height)) {}
    void SetUp() override {
        ASSERT_TRUE(services.started());
        ASSERT_TRUE(maps.started());
        launch(h);
    }

    // The delivery range as a user reaches it: the home screen's tools item, then its link.
    PutAwayViewController* open() {
        // Each step returns null if it fails, so a test needs only one check on the result.
        IndexViewController* home = HomeSupport::home(h);
        if (!home) return nullptr;
        // The fifth item button opens the tools page.
        h.tap(home->itemButtons.at(4));
        auto* tools = h.visible<ToolViewController>();
        if (!tools) return nullptr;
        Button* link = nullptr;
        for (Button* b : tools->linkButtons)
            if (b->objectName() == "link-toolToPutAway") link = b;
        if (!link) return nullptr;
        // The link may sit outside the list's view, so it is scrolled in and checked as reachable
        // before the tap.
        tools->linkList->scrollRectToVisible(ViewGeometry::frame(link), false);
        h.settle();
        if (!h.reachable(link)) return nullptr;
        h.tap(link);
        return h.visible<PutAwayViewController>();
    }

    PickerView* wheel(PutAwayViewController* vc) { return regionWheel(vc); }
    // City and county default to -1, passed to chooseRegion as they stand, for a choice of
    // province or city only.
    void choosePlace(PutAwayViewController* vc, int province, int city = -1, int county = -1) {
        PointsSupport::chooseRegion(h, vc, province, city, county);
    }

    // Queries and waits for the HUD to end and fade.
    void query(PutAwayViewController* vc) { queryAndSettle(h, services.main, vc->searchBtn, "Site/Range.ashx"); }

    // "<no heading>" tells a missing header apart from an empty label, which the no-Range case
    // expects.
    QString headingText(PutAwayViewController* vc) {
        QWidget* header = vc->puawayTableView->headerViewForSection(0);
        auto* label = header ? header->findChild<Label*>("rangeLabel") : nullptr;
        return label ? label->text() : QString("<no heading>");
    }

    // Null when the row has no cell made or its cell is of another type.
    PutAwayTableViewCell* row(PutAwayViewController* vc, int r) {
        return qobject_cast<PutAwayTableViewCell*>(
            vc->puawayTableView->cellForRowAtIndexPath(IndexPath::forRow(r, 0)));
    }

    // Screenshots are taken only when TORVASK_SCREENSHOT_DIR is set.
    void shot(const QString& name) {
        const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
        if (!shots.isEmpty()) h.screenshot(shots + "/" + name);
    }

    // Waits until the detail opened from a row has read its answer.
    void detailSettled() {
        ASSERT_TRUE(services.main.waitForRequests("Site/Show.ashx"));
        // Waits for the status HUD to end, which happens once the detail's answer is read.
        ASSERT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
        h.settle();
    }

    FirmServices services;
    MapServers maps;
    AppHarness h;
};

class PutAwaySmallScreen : public PutAway {
protected:
    // A 480-point-high screen instead of 568.
    PutAwaySmallScreen() : PutAway(480) {}
};

} // namespace

TEST_F(PutAway, AFreshScreenFromTheToolsPageAsksForAPlaceAndShowsNothingQueriedYet) {
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->view()->findChild<Label*>("titleLabel")->text(), "收送范围");
    EXPECT_EQ(vc->placeLabel->text(), "选择查询地");
    EXPECT_EQ(vc->streetLabel->text(), "选择街道");
    // The table reaches the bottom of the 568-point screen.
    EXPECT_EQ(vc->puawayTableView->frame().maxY(), 568);
    EXPECT_EQ(vc->puawayTableView->numberOfRowsInSection(0), 0);
    EXPECT_EQ(headingText(vc), "未查询");
    shot("put-away-fresh.png");

    h.tap(vc->searchBtn);
    h.tap(vc->streetBtn);
    // Without a place, query and street each give only a notice; the street picker does not open.
    EXPECT_EQ(h.hudHistory(), (QStringList{"notice:请选择查询地", "notice:请先选择地区"}));
    EXPECT_EQ(vc->pickerPriceView, nullptr) << "the street picker opened before a place was confirmed";
    h.settle();
    // Neither tap sent anything.
    EXPECT_EQ(services.main.requestCount(), 0);
}

TEST_F(PutAway, PickersSendTheHeldEntriesAndTheHeldStreetEvenAfterThePlacePickerReopens) {
    // replyJson answers every query with this, unlike the Once replies later.
    services.main.replyJson("Site/Range.ashx", rangeAnswer("3公里", QJsonArray{}));
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    choosePlace(vc, 0, 0, 0);
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/杭州市/上城区");
    EXPECT_EQ(vc->streetLabel->text(), "选择街道");
    query(vc);
    // The label still asks for a street, yet the county's first street, 330102001, is sent.
    EXPECT_EQ(services.main.lastRequest().form,
              (QMap<QString, QString>{
                  {"province", "33"}, {"city", "3301"}, {"county", "330102"}, {"stree", "330102001"}}))
        << "the county's first street goes with the query";
    // The empty "Site": the new range text and no rows at all.
    EXPECT_EQ(headingText(vc), "3公里");
    EXPECT_EQ(vc->puawayTableView->numberOfRowsInSection(0), 0);

    h.tap(vc->streetBtn);
    ASSERT_EQ(wheel(vc)->numberOfComponents(), 1);
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(0), 2);
    // Row 1 of the street wheel, the county's second street.
    pick(wheel(vc), 1, 0);
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->streetLabel->text(), "湖滨街道");
    // Reopened, the street wheel shows the street held, which a bare confirm keeps.
    h.tap(vc->streetBtn);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(0), 1);
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->streetLabel->text(), "湖滨街道");

    // Reopening the place picker, even only to cancel it, clears the label but not the street.
    h.tap(vc->placeBtn);
    EXPECT_EQ(vc->streetLabel->text(), "选择街道");
    EXPECT_EQ(wheel(vc)->numberOfComponents(), 3);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), 0) << "the wheels open on the entries held";
    h.tap(vc->pickerPriceView->cancelBtn);
    EXPECT_EQ(vc->streetLabel->text(), "选择街道");
    query(vc);
    // 330102002 is the street picked at row 1 above; cancelling the place picker kept it.
    EXPECT_EQ(services.main.lastRequest().form["stree"], "330102002");

    // A later pick moves the wheels below to the entries now held; a county without streets
    // offers nothing to pick and sends "".
    h.tap(vc->placeBtn);
    // Row 1 of the city wheel; the county wheel goes back to its first row.
    pick(wheel(vc), 1, 1); // 宁波市
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(2), 0);
    pick(wheel(vc), 0, 1); // 杭州市
    // Back to Hangzhou, then row 1 of the county wheel.
    pick(wheel(vc), 1, 2); // 西湖区
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/杭州市/西湖区");
    h.tap(vc->streetBtn);
    // This county has no streets, so the street wheel is empty.
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(0), 0);
    h.tap(vc->pickerPriceView->confirmBtn);
    EXPECT_EQ(vc->streetLabel->text(), "选择街道");
    query(vc);
    EXPECT_EQ(
        services.main.lastRequest().form,
        (QMap<QString, QString>{{"province", "33"}, {"city", "3301"}, {"county", "330106"}, {"stree", ""}}));

    // A city without counties: two names on the label, no county and no street sent.
    choosePlace(vc, 1); // 广东省/东莞市
    EXPECT_EQ(vc->placeLabel->text(), "广东省/东莞市");
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(2), 0);
    query(vc);
    const WireRequest r = services.main.lastRequest();
    EXPECT_EQ(r.form,
              (QMap<QString, QString>{{"province", "44"}, {"city", "4419"}, {"county", ""}, {"stree", ""}}));
    EXPECT_FALSE(r.form.contains("token"));
    // Queries were sent at four points in this test, each exactly once.
    EXPECT_EQ(services.main.requestCount("Site/Range.ashx"), 4) << "a query was sent twice";
}

// Wheels turned and cancelled leave the place and street held as before, and the query sends
// them.
TEST_F(PutAway, ACancelledPickerPutsBackTheHeldPlaceAndStreet) {
    services.main.replyJson("Site/Range.ashx", rangeAnswer("3公里", QJsonArray{}));
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    choosePlace(vc, 0, 0, 0); // 浙江省/杭州市/上城区
    h.tap(vc->streetBtn);
    pick(wheel(vc), 1, 0);
    h.tap(vc->pickerPriceView->confirmBtn);
    ASSERT_EQ(vc->streetLabel->text(), "湖滨街道");

    h.tap(vc->streetBtn);
    // Row 0 picked, then cancelled, so the street held stays.
    pick(wheel(vc), 0, 0);
    h.tap(vc->pickerPriceView->cancelBtn);
    EXPECT_EQ(vc->streetLabel->text(), "湖滨街道");
    query(vc);
    EXPECT_EQ(services.main.lastRequest().form["stree"], "330102002");

    // The place picker turned to another province and cancelled: the place shown, and the
    // street held, go out.
    h.tap(vc->placeBtn);
    // Row 1 of the province wheel, whose first city has no counties.
    pick(wheel(vc), 1, 0); // 广东省/东莞市
    h.tap(vc->pickerPriceView->cancelBtn);
    EXPECT_EQ(vc->placeLabel->text(), "浙江省/杭州市/上城区");
    query(vc);
    EXPECT_EQ(services.main.lastRequest().form,
              (QMap<QString, QString>{
                  {"province", "33"}, {"city", "3301"}, {"county", "330102"}, {"stree", "330102002"}}));
    h.tap(vc->placeBtn);
    EXPECT_EQ(wheel(vc)->selectedRowInComponent(0), 0) << "the wheels show the place held";
    // Two county rows again, where Dongguan showed none, so the wheels went back to the place
    // held.
    EXPECT_EQ(wheel(vc)->numberOfRowsInComponent(2), 2);
    h.tap(vc->pickerPriceView->cancelBtn);
}

TEST_F(PutAway, TwoPointsGiveAHeadingRowAndTheirAddressesWhichOpenTheirDetails) {
    services.main.replyJson(
        "Site/Range.ashx",
        rangeAnswer("5公里", QJsonArray{rangePoint("11", "解放路1号"), rangePoint("12", "湖滨路3号")}));
    // A refused detail answer, so the detail only has to settle.
    services.main.replyJson("Site/Show.ashx", QJsonObject{{"IsSuccess", false}, {"Msg", "无"}});
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    choosePlace(vc, 0);
    query(vc);
    // One status HUD for the query and nothing after it.
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中..."}));
    EXPECT_EQ(ProgressHUD::kind(), ProgressHUD::Kind::None);
    EXPECT_EQ(headingText(vc), "5公里");
    QWidget* header = vc->puawayTableView->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->height(), 60);
    auto* rangeLabel = header->findChild<Label*>("rangeLabel");
    EXPECT_EQ(rangeLabel->textColor(), QColor(Qt::red));
    // The heading row plus one row for each of the two points.
    ASSERT_EQ(vc->puawayTableView->numberOfRowsInSection(0), 3);
    PutAwayTableViewCell* heading = row(vc, 0);
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->placeOneLabel->isHidden());
    EXPECT_FALSE(heading->placeTwoLabel->isHidden());
    EXPECT_FALSE(heading->placeImageView->isHidden());
    for (int r : {1, 2}) {
        PutAwayTableViewCell* cell = row(vc, r);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->placeOneLabel->isHidden());
        EXPECT_TRUE(cell->placeTwoLabel->isHidden());
        EXPECT_TRUE(cell->placeImageView->isHidden());
        EXPECT_EQ(vc->puawayTableView->rectForRowAtIndexPath(IndexPath::forRow(r, 0)).height, 60);
    }
    EXPECT_EQ(row(vc, 1)->placeOneLabel->text(), "解放路1号");
    EXPECT_EQ(row(vc, 2)->placeOneLabel->text(), "湖滨路3号");
    shot("put-away.png");

    // Row 0 is the heading.
    vc->puawayTableView->simulateTapOnRow(IndexPath::forRow(0, 0));
    h.settle();
    EXPECT_EQ(top<PutAwayViewController>(h), vc) << "the heading row opens nothing";
    vc->puawayTableView->simulateTapOnRow(IndexPath::forRow(2, 0));
    h.settle();
    auto* detail = top<ServiceDetailViewController>(h);
    ASSERT_NE(detail, nullptr);
    // Row 2 shows the second point, id "12": a point's row is its index plus one.
    EXPECT_EQ(detail->serviceId(), "12");
    detailSettled();
    EXPECT_EQ(services.main.lastRequest("Site/Show.ashx").form["id"], "12");
    // The tapped row does not stay selected.
    EXPECT_FALSE(vc->puawayTableView->indexPathForSelectedRow().has_value());
}

TEST_F(PutAway, RefusedBrokenAndOddAnswersNeverLeaveAWrongList) {
    signIn();
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    choosePlace(vc, 0);

    // Records with nulls: a null item names no point, a record of nulls lists an empty address.
    services.main.replyJsonOnce("Site/Range.ashx",
                                rangeAnswer("2公里", QJsonArray{rangePoint("1", "A路"), QJsonValue::Null,
                                                                QJsonObject{{"id", QJsonValue::Null},
                                                                            {"address", QJsonValue::Null}}}));
    query(vc);
    // Heading, "A路" and the record of nulls; the null item adds no row.
    ASSERT_EQ(vc->puawayTableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(row(vc, 2)->placeOneLabel->text(), "");

    struct Case {
        const char* why;
        std::function<void(FirmService&)> script;
        QString shown;
    };
    // Each of these fails the query and leaves the previous list and heading in place.
    const Case kept[] = {
        {"refused", [](FirmService& s) { s.replyJsonOnce("Site/Range.ashx", refusal("系统繁忙", 3)); },
         "error:系统繁忙"},
        {"not JSON",
         [](FirmService& s) { s.replyOnce("Site/Range.ashx", 200, "text/html", "<html>busy</html>"); },
         "error:查询失败"},
        {"server error",
         [](FirmService& s) { s.replyOnce("Site/Range.ashx", 502, "text/html", "bad gateway"); },
         "error:查询失败"},
        {"dropped mid-answer",
         [](FirmService& s) {
             s.closeMidAnswer("Site/Range.ashx", 200, "application/json",
                              R"({"IsSuccess":true,"Range":"9","Site":[]})");
         },
         "error:查询失败"},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.why);
        c.script(services.main);
        // Counted before each query so exactly one more request is expected.
        const int before = services.main.requestCount("Site/Range.ashx");
        query(vc);
        EXPECT_EQ(h.hudHistory().last(), c.shown);
        EXPECT_EQ(headingText(vc), "2公里") << "the previous range stays";
        EXPECT_EQ(vc->puawayTableView->numberOfRowsInSection(0), 3);
        EXPECT_EQ(services.main.requestCount("Site/Range.ashx"), before + 1) << "sent twice";
        // None of these failures ends the sign-in.
        EXPECT_TRUE(SignInRecord::isLogin());
    }
    // Clears any reply not yet used, so only the answers set below are given.
    services.main.clearReplies();

    // No "Range" leaves the heading empty; a null or non-list "Site" lists nothing.
    for (const QJsonValue& site :
         {QJsonValue(QJsonValue::Null), QJsonValue("many"), QJsonValue(QJsonObject{})}) {
        services.main.replyJsonOnce("Site/Range.ashx", rangeAnswer(QJsonValue::Undefined, site));
        query(vc);
        EXPECT_EQ(headingText(vc), "");
        EXPECT_EQ(vc->puawayTableView->numberOfRowsInSection(0), 0);
    }

    // An expired sign-in ends it and brings the login stack, then says why.
    services.main.replyJsonOnce("Site/Range.ashx", refusal("登录已过期", 101));
    query(vc);
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_EQ(h.hudHistory().last(), "error:登录已过期");
    // The login stack is shown or presented from another screen.
    EXPECT_TRUE(h.app()->loginNv->isVisible() || h.app()->loginNv->presentingViewController());
}

TEST_F(PutAway, LeavingWithAQueryOutKeepsTheWindowPaintingAndTheAnswerLandsHarmlessly) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The reply waits on the promise, at most generousWaitMs, so the service thread cannot hang
    // forever.
    services.main.replyBy("Site/Range.ashx", [released](const WireRequest&) {
        released.wait_for(std::chrono::milliseconds(TestEnv::generousWaitMs));
        return FirmService::Answer{
            200,
            "application/json",
            R"({"IsSuccess":true,"Range":"1公里","Site":[{"id":"5","address":"A路"}]})",
            {}};
    });
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    choosePlace(vc, 0);
    // A weak pointer watches the screen's lifetime without keeping it alive.
    std::weak_ptr<ViewController> screen = vc->sharedFromThis();
    h.tap(vc->searchBtn);
    ASSERT_TRUE(services.main.waitForRequests("Site/Range.ashx"));
    EXPECT_EQ(ProgressHUD::kind(), ProgressHUD::Kind::Status);

    // The system takes the member back while the answer is out; the tools page shows.
    vc->navigationController()->popViewControllerAnimated(false);
    h.settle();
    EXPECT_NE(h.visible<ToolViewController>(), nullptr);
    // The pending reply still holds the screen.
    EXPECT_FALSE(screen.expired()) << "the reply keeps its screen until the answer arrives";

    // Now the held answer goes out.
    release->set_value();
    ASSERT_TRUE(h.waitFor([] { return ProgressHUD::kind() == ProgressHUD::Kind::None; }));
    h.settle();
    // Once the answer is handled nothing holds the screen.
    EXPECT_TRUE(h.waitFor([&] { return screen.expired(); })) << "the screen outlives its answer";
    EXPECT_NE(h.visible<ToolViewController>(), nullptr);
    // Leaving did not resend the query.
    EXPECT_EQ(services.main.requestCount("Site/Range.ashx"), 1);
}

TEST_F(PutAwaySmallScreen, AThousandPointsScrollDownAndBackWithTheHeadingRowWhole) {
    QJsonArray many;
    for (int i = 0; i < 1000; ++i)
        many.append(rangePoint(QString::number(i), QStringLiteral("解放路%1号").arg(i)));
    services.main.replyJson("Site/Range.ashx", rangeAnswer("10公里", many));
    PutAwayViewController* vc = open();
    ASSERT_NE(vc, nullptr);
    EXPECT_EQ(vc->puawayTableView->frame().maxY(), 480);
    choosePlace(vc, 0, 0, 0);
    query(vc);
    TableView* table = vc->puawayTableView;
    // 1000 points plus the heading row.
    ASSERT_EQ(table->numberOfRowsInSection(0), 1001);
    shot("put-away-480.png");

    // Offset to the last full screen: the content height minus the table's own height.
    table->setContentOffset(Point{0, table->contentSize().height - table->frame().height});
    h.settle();
    PutAwayTableViewCell* last = row(vc, 1000);
    ASSERT_NE(last, nullptr);
    // Row 1000 shows the last point, number 999.
    EXPECT_EQ(last->placeOneLabel->text(), "解放路999号");
    EXPECT_TRUE(h.reachable(last));
    // Fewer than 20 cells for 1001 rows.
    EXPECT_LT(table->visibleCells().size(), 20) << "cells are made only for the rows in view";
    shot("put-away-480-end.png");

    table->setContentOffset(Point{0, 0});
    h.settle();
    PutAwayTableViewCell* heading = row(vc, 0);
    ASSERT_NE(heading, nullptr);
    // Back at the top the heading row still shows its own label and image, not a point's.
    EXPECT_TRUE(heading->placeOneLabel->isHidden());
    EXPECT_FALSE(heading->placeTwoLabel->isHidden());
    EXPECT_FALSE(heading->placeImageView->isHidden());
    EXPECT_TRUE(row(vc, 1)->placeImageView->isHidden());

    table->scrollToRowAtIndexPath(IndexPath::forRow(1000, 0), TableViewScrollPosition::Bottom, false);
    h.settle();
    table->simulateTapOnRow(IndexPath::forRow(1000, 0));
    h.settle();
    auto* detail = top<ServiceDetailViewController>(h);
    ASSERT_NE(detail, nullptr);
    // Row 1000 opens the detail of point "999", one below its row index.
    EXPECT_EQ(detail->serviceId(), "999");
    detailSettled();
}
