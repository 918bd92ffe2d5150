/*
 * Drives the status list screen through AppHarness: each test signs in, opens the list from the
 * home screen's first item button, and lets FirmServices answer Order/PhoneList.ashx from pages(),
 * from a Gate that holds answers until opened, or from a scripted reply. The StatusList fixture
 * checks in SetUp that the services started. Its helpers wait on the controller's row array and on
 * both refresh views having stopped, and they simulate pulls by first placing the table at its top
 * or its end. Tests compare each request's form with asked(), and read stateQueryArray, pageIndex
 * and the HUD history to check paging, failed answers, switching kinds, row taps and leaving with
 * a request still out.
 */
#include "ExpressDetailViewController.h"
#include "HomeSupport.h"
#include "ListScreenSupport.h"
#include "RefreshFooterView.h"
#include "RefreshHeaderView.h"
#include "SignInRecord.h"
#include "StatequeryTableViewCell.h"
#include "StatequeryViewController.h"
#include "TouchTracker.h"

#include <QApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace ListScreenSupport;

namespace {
// Builds one list entry. Kind "1" takes the first status text and any other kind takes the second,
// so a row's status shows which kind was asked for. Every row carries the same time and addresses,
// which the row-tap test reads back in the detail header.
QJsonObject waybill(const QString& code, const QString& kind) {
    return {{"RowNumber", 1},
            {"billcode", code},
            {"status", kind == "1" ? "已签收" : "派送中"},
            {"accepttime", "2026-12-01 08:00:00"},
            {"sendaddress", "上海市浦东新区世纪大道100号"},
            {"acceptaddress", "北京市朝阳区建国路88号"}};
}

// Pages as the service keeps them: twenty rows on page 1, five on page 2, none after;
// each row's number tells its kind, page and place.
FirmService::Answer pages(const WireRequest& request) {
    // Kind and page come from the request's form. A missing or non-numeric page converts to 0 and
    // so yields an empty page.
    const QString kind = request.form.value("type");
    const int page = request.form.value("page").toInt();
    // Page 1 gives 20 rows, page 2 gives 5, and any other page gives 0. For example, page 2 of
    // kind 1 yields the codes T1-P2-0 to T1-P2-4, so a code alone tells which request produced it.
    const int count = page == 1 ? 20 : page == 2 ? 5 : 0;
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(waybill(QString("T%1-P%2-%3").arg(kind).arg(page).arg(i), kind));
    // Answers with status 200 and the rows wrapped by listAnswer as compact JSON.
    return {200, "application/json", QJsonDocument(listAnswer(rows)).toJson(QJsonDocument::Compact), {}};
}

// What the window shows, kept only when a folder for screenshots is set.
void keepScreenshot(AppHarness& h, const QString& name) {
    // With TORVASK_SCREENSHOT_DIR unset or empty no file is written, so the screenshot calls
    // spread through the tests do nothing in ordinary runs.
    const QString dir = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) h.screenshot(dir + "/" + name + ".png");
}

class StatusList : public ::testing::Test {
protected:
    // Every test needs the services listening; if they did not start, the test stops here before
    // any harness is built.
    void SetUp() override { ASSERT_TRUE(services.started()); }

    // Signs in first because the list sits behind the home screen's first item button. Returns
    // null when no StatequeryViewController becomes visible, which every caller asserts on.
    StatequeryViewController* open(AppHarness& h) {
        signIn();
        h.tap(HomeSupport::home(h)->itemButtons.at(0));
        return h.visible<StatequeryViewController>();
    }
    // True once exactly the given number of rows is held and neither header nor footer is
    // refreshing. Waiting on the count alone could pass while a load is still finishing.
    bool loaded(AppHarness& h, StatequeryViewController* s, int rows) {
        return h.waitFor([&] {
            return s->stateQueryArray.size() == rows && !s->refreshHeader->isRefreshing() &&
                   !s->refreshFooter->isRefreshing();
        });
    }
    // Waits only for both refresh views to stop, for cases where the row count is not expected to
    // change.
    bool settled(AppHarness& h, StatequeryViewController* s) {
        return h.waitFor(
            [&] { return !s->refreshHeader->isRefreshing() && !s->refreshFooter->isRefreshing(); });
    }
    // A finger pulling the list down from its top, or up past its end.
    void pullDown(AppHarness& h, StatequeryViewController* s) {
        // The offset is reset to the top first, so the 200-point downward drag becomes a pull past
        // the top wherever earlier steps left the list.
        s->statequeryTableView->setContentOffset({0, 0});
        TouchTracker::simulateDrag(h.window(), {160, 200}, {160, 400}, 1000);
        h.settle();
    }
    void pullUp(AppHarness& h, StatequeryViewController* s) {
        // Moving to maximumContentOffset first makes the 200-point upward drag pull past the end,
        // which is what makes the footer load the next page.
        s->statequeryTableView->setContentOffset(s->statequeryTableView->maximumContentOffset());
        TouchTracker::simulateDrag(h.window(), {160, 500}, {160, 300}, 1000);
        h.settle();
    }
    QStringList codes(StatequeryViewController* s) {
        QStringList out;
        // A row without a billcode counts as an empty string, so it still holds its place when
        // codes are compared.
        for (const auto& row : s->stateQueryArray)
            out << row.billcode.value_or(QString());
        return out;
    }
    QMap<QString, QString> asked(const QString& type, const QString& page) {
        // The form every list request must carry: kMobile as phone, the kind, the page, and a
        // fixed row count of 20 that matches the full page size pages() gives.
        return {{"phone", kMobile}, {"type", type}, {"page", page}, {"row", "20"}};
    }
    // Its main service answers the list, and its tracking service answers the detail query opened
    // by a row tap.
    FirmServices services;
};
} // namespace

TEST_F(StatusList, LoadsPageOneAtOnceAndAddsPagesOnPullUp) {
    // Runs at two screen heights. The table always runs from y 109 to the bottom, so 568 gives a
    // table 459 high and 480 gives one 371 high.
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        // Requests are cleared each round, so waitForRequests and lastRequest see only this
        // harness's first request.
        services.main.clearRequests();
        Gate gate;
        // Holding the answer keeps the first load in progress. That way the header's refreshing
        // state and the first request's form can be checked before any rows come.
        gate.hold(services.main, "Order/PhoneList.ashx", pages);
        AppHarness::Options o;
        o.screenHeight = height;
        AppHarness h(o);
        StatequeryViewController* s = open(h);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->view()->findChild<Label*>("titleLabel")->text(), "状态查询");
        EXPECT_EQ(s->statequeryTableView->frame(), (Rect{0, 109, 320, height - 109}));
        // The header shows the first load at once, without the progress indicator.
        EXPECT_TRUE(s->refreshHeader->isRefreshing());
        EXPECT_EQ(s->refreshHeader->statusLabel()->text(), "正在帮你刷新中");
        ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx"));
        EXPECT_EQ(services.main.lastRequest().form, asked("1", "1"));
        EXPECT_TRUE(h.hudHistory().isEmpty());
        keepScreenshot(h, QString("StatusList-refreshing-%1").arg(height));
        gate.open();
        ASSERT_TRUE(loaded(h, s, 20));
        // Once loaded, the list is still at its top.
        EXPECT_EQ(s->statequeryTableView->contentOffset().y, 0);
        keepScreenshot(h, QString("StatusList-first-page-%1").arg(height));
    }

    services.main.clearRequests();
    // From here the service answers at once, so each pull gets its page without a gate.
    services.main.replyBy("Order/PhoneList.ashx", pages);
    AppHarness h;
    StatequeryViewController* s = open(h);
    ASSERT_TRUE(s && loaded(h, s, 20));
    auto* cell = qobject_cast<StatequeryTableViewCell*>(
        s->statequeryTableView->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->billCodeLabel->text(), "T1-P1-0");
    EXPECT_EQ(cell->billStateLabel->text(), "已签收");
    EXPECT_EQ(cell->timeLabel->text(), "2026-12-01 08:00:00");
    EXPECT_EQ(cell->sendAddressLabel->text(), "上海市浦东新区世纪大道100号");
    EXPECT_EQ(cell->accepetAddressLabel->text(), "北京市朝阳区建国路88号");
    EXPECT_EQ(cell->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
    // Rows are 100 high, so the second row starts at y 100.
    EXPECT_EQ(s->statequeryTableView->rectForRowAtIndexPath(IndexPath::forRow(1, 0)),
              (Rect{0, 100, 320, 100}));

    // Pulling past the end asks for page 2. Its five rows are appended after the twenty, so index
    // 19 holds page 1's last code and index 20 holds page 2's first.
    pullUp(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 2));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "2"));
    ASSERT_TRUE(loaded(h, s, 25));
    EXPECT_EQ(codes(s).mid(19, 2), (QStringList{"T1-P1-19", "T1-P2-0"}));
    EXPECT_EQ(s->statequeryTableView->numberOfRowsInSection(0), 25);
    keepScreenshot(h, "StatusList-second-page");

    // Page 3 brings nothing: the next pull up asks for it again.
    pullUp(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 3));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "3"));
    ASSERT_TRUE(loaded(h, s, 25));
    EXPECT_EQ(s->pageIndex, 2);
    pullUp(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 4));
    // The page asked for is 3 again, and the request total rose by one, so the pull was sent
    // rather than skipped.
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "3"));
    ASSERT_TRUE(loaded(h, s, 25));

    // A pull down starts again from page 1.
    pullDown(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 5));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "1"));
    ASSERT_TRUE(loaded(h, s, 20));
    EXPECT_EQ(s->pageIndex, 1);
    // The first load, three pulls up and one pull down make five requests; any retry or duplicate
    // request would raise the count.
    EXPECT_EQ(services.main.requestCount("Order/PhoneList.ashx"), 5) << "one request per pull";
    EXPECT_TRUE(h.hudHistory().isEmpty());
}

TEST_F(StatusList, APullUpThatFailsOrBringsNothingKeepsTheRowsAndTheNextAsksForTheSamePage) {
    services.main.replyBy("Order/PhoneList.ashx", pages);
    AppHarness h;
    StatequeryViewController* s = open(h);
    ASSERT_TRUE(s && loaded(h, s, 20));

    // Each case scripts the next answer and lists the HUD entries it must leave. A bad status, a
    // dropped answer or broken JSON shows a notice; a refusal or a page without waybills shows
    // none.
    struct Case {
        const char* name;
        std::function<void(FirmService&)> script;
        QStringList hud;
    };
    WireRequest second;
    second.form = asked("1", "2");
    // The real body of page 2, which the "dropped halfway" case cuts off partway through.
    const QByteArray page2 = pages(second).body;
    const Case cases[] = {
        {"server error",
         [](FirmService& m) { m.reply("Order/PhoneList.ashx", 500, "application/json", "{}"); },
         {"notice:查询失败"}},
        {"dropped halfway",
         [&](FirmService& m) { m.closeMidAnswer("Order/PhoneList.ashx", 200, "application/json", page2); },
         {"notice:查询失败"}},
        {"not JSON",
         [](FirmService& m) { m.reply("Order/PhoneList.ashx", 200, "application/json", "{\"IsSu"); },
         {"notice:查询失败"}},
        {"refused",
         [](FirmService& m) {
             // A well-formed answer with IsSuccess false: a refusal that must leave the rows and
             // the sign-in alone.
             m.replyJson("Order/PhoneList.ashx",
                         QJsonObject{{"IsSuccess", false}, {"Code", 101}, {"Msg", "x"}});
         },
         {}},
        {"no rows", [](FirmService& m) { m.replyJson("Order/PhoneList.ashx", listAnswer({})); }, {}},
        {"only entries that are no waybills",
         [](FirmService& m) {
             // None of these entries is an object, so the page adds no rows and counts as empty.
             m.replyJson("Order/PhoneList.ashx", listAnswer({"文字", 7, QJsonValue::Null}));
         },
         {}},
    };
    // The first load was request 1. Each case adds exactly one, so waitForRequests waits for the
    // running total.
    int sent = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The HUD history is cleared per case so each case's expected entries are compared on
        // their own.
        ProgressHUD::clearHistory();
        c.script(services.main);
        pullUp(h, s);
        ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", ++sent));
        EXPECT_EQ(services.main.lastRequest().form, asked("1", "2"));
        ASSERT_TRUE(settled(h, s));
        // A notice may show only after the refresh views settle, so it is waited for before the
        // exact comparison. With no expected entries the check runs at once.
        if (!c.hud.isEmpty()) {
            ASSERT_TRUE(h.waitFor([&] { return h.hudHistory() == c.hud; }));
        }
        EXPECT_EQ(h.hudHistory(), c.hud);
        // No notice may leave touches blocked, or the next case's pull could not be made.
        EXPECT_FALSE(ProgressHUD::blocksTouches());
        EXPECT_EQ(codes(s).size(), 20);
        EXPECT_EQ(s->statequeryTableView->numberOfRowsInSection(0), 20);
        // pageIndex stays 1 in every case, which is why the next pull asks for page 2 again.
        EXPECT_EQ(s->pageIndex, 1);
        EXPECT_TRUE(SignInRecord::isLogin()) << "this list never ends the sign-in";
    }
    // The service answers again: the page missed comes, after the rows already shown.
    services.main.replyBy("Order/PhoneList.ashx", pages);
    pullUp(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", ++sent));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "2"));
    ASSERT_TRUE(loaded(h, s, 25));
    EXPECT_EQ(codes(s).mid(19, 2), (QStringList{"T1-P1-19", "T1-P2-0"}));
}

// Two waybills fill less than the list: pulled up, the footer comes right below the last
// row, not at the bottom of the list, and its arrow turns once letting go would load.
TEST_F(StatusList, AShortListsPullUpFooterComesRightBelowItsLastRow) {
    // The same two waybills answer every request, page 2 included.
    services.main.replyJson("Order/PhoneList.ashx", listAnswer({waybill("T1", "1"), waybill("T2", "1")}));
    AppHarness h;
    StatequeryViewController* s = open(h);
    ASSERT_TRUE(s && loaded(h, s, 2));
    TableView* table = s->statequeryTableView;
    // The footer stays hidden until the short list is pulled.
    EXPECT_TRUE(s->refreshFooter->isHidden());

    // A finger on the rows, moved up slowly and held there.
    TouchTracker::ensureInstalled();
    QWidget* w = h.window();
    // The widget under the rows receives the events directly, with each point mapped from window
    // to widget coordinates.
    QWidget* target = w->childAt(QPoint(160, 250));
    ASSERT_NE(target, nullptr);
    // Timestamps rise by 50 per event from a fixed start, so the drag reads as a steady, slow
    // move.
    quint64 time = quint64(1) << 42;
    auto send = [&](QEvent::Type type, double y, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF at(160, y);
        QMouseEvent e(type, QPointF(target->mapFrom(w, at)), w->mapToGlobal(at), button, buttons, Qt::NoModifier);
        e.setTimestamp(time += 50);
        QApplication::sendEvent(target, &e);
        h.settle();
    };
    // The bottom of the second and last row in visible coordinates: its maxY minus the scroll
    // offset. This is where the footer must sit.
    auto lastRowEnd = [&] { return table->rectForRowAtIndexPath(IndexPath::forRow(1, 0)).maxY() - table->contentOffset().y; };
    send(QEvent::MouseButtonPress, 250, Qt::LeftButton, Qt::LeftButton);
    // Moving from 250 to 200 pulls the list up by 50, which shows the footer but is not yet far
    // enough to load.
    for (double y = 240; y >= 200; y -= 10) send(QEvent::MouseMove, y, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(s->refreshFooter->isHidden());
    EXPECT_EQ(s->refreshFooter->frame().y, lastRowEnd());
    EXPECT_EQ(s->refreshFooter->statusLabel()->text(), "上拉可以加载更多数据");
    EXPECT_FALSE(s->refreshFooter->arrowPointsDown());
    keepScreenshot(h, "StatusList-short-pull-up");
    // Further moves up to 80 take the pull to 170 in all, far enough that letting go loads.
    for (double y = 190; y >= 80; y -= 10) send(QEvent::MouseMove, y, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(s->refreshFooter->frame().y, lastRowEnd());
    EXPECT_EQ(s->refreshFooter->statusLabel()->text(), "松开马上加载更多数据");
    EXPECT_TRUE(s->refreshFooter->arrowPointsDown()) << "the arrow turns";
    keepScreenshot(h, "StatusList-short-release-to-load");
    time += 500; // resting before the finger lifts
    send(QEvent::MouseMove, 80, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 80, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 2));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "2"));
    ASSERT_TRUE(settled(h, s));
    EXPECT_EQ(codes(s), (QStringList{"T1", "T2", "T1", "T2"})) << "the same two came as page 2";
}

TEST_F(StatusList, AFirstPageRefusedOrBrokenLeavesAnEmptyListAndOddEntriesAreSkipped) {
    struct Case {
        const char* name;
        std::function<void(FirmService&)> script;
        QStringList hud;
        QStringList codes;
    };
    // Refused and data-less answers show no rows and no HUD, while broken answers show a notice.
    // In the odd-entries case only objects become rows: waybill A, and the object with a null
    // billcode, which codes() shows as an empty string.
    const Case cases[] = {
        {"refused",
         [](FirmService& m) {
             m.replyJson("Order/PhoneList.ashx",
                         QJsonObject{{"IsSuccess", false}, {"Code", 102}, {"Msg", "x"}});
         },
         {},
         {}},
        {"no data",
         [](FirmService& m) {
             m.replyJson("Order/PhoneList.ashx", QJsonObject{{"IsSuccess", true}});
         },
         {},
         {}},
        {"not JSON",
         [](FirmService& m) { m.reply("Order/PhoneList.ashx", 200, "text/html", "<html>502</html>"); },
         {"notice:查询失败"},
         {}},
        {"dropped halfway",
         [](FirmService& m) {
             m.closeMidAnswer("Order/PhoneList.ashx", 200, "application/json",
                              QJsonDocument(listAnswer({waybill("A", "1")})).toJson());
         },
         {"notice:查询失败"},
         {}},
        {"odd entries",
         [](FirmService& m) {
             m.replyJson("Order/PhoneList.ashx",
                         listAnswer({waybill("A", "1"), "文字", 7, QJsonValue::Null, QJsonArray{1},
                                     QJsonObject{{"billcode", QJsonValue::Null}, {"status", 3}}}));
         },
         {},
         {"A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(services.main);
        // Each case gets a fresh harness, so its scripted answer is the first page that list ever
        // asks for.
        AppHarness h;
        StatequeryViewController* s = open(h);
        ASSERT_TRUE(s);
        ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx"));
        ASSERT_TRUE(settled(h, s));
        if (!c.hud.isEmpty()) {
            ASSERT_TRUE(h.waitFor([&] { return h.hudHistory() == c.hud; }));
        }
        EXPECT_EQ(h.hudHistory(), c.hud);
        EXPECT_EQ(codes(s), c.codes);
        EXPECT_EQ(s->statequeryTableView->numberOfRowsInSection(0), c.codes.size());
        EXPECT_EQ(s->pageIndex, 1);
        EXPECT_TRUE(SignInRecord::isLogin());
        // Cleared so the next case's waitForRequests waits for its own request.
        services.main.clearRequests();
    }
}

TEST_F(StatusList, ASwitchReloadsTheChosenKindFromPageOneAndAnswersOfAReplacedListAreDropped) {
    Gate gate;
    gate.hold(services.main, "Order/PhoneList.ashx", pages);
    AppHarness h;
    StatequeryViewController* s = open(h);
    ASSERT_TRUE(s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx"));
    // Switched while the first kind is still loading: only the kind chosen last shows.
    tapSegment(h, s->segmentedControl, 1);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 2));
    // The switch asks for page 1 of kind 2 while kind 1's page 1 is still held.
    EXPECT_EQ(services.main.lastRequest().form, asked("2", "1"));
    EXPECT_TRUE(s->refreshHeader->isRefreshing());
    // Opening the gate releases both held answers, and only kind 2's rows may remain.
    gate.open();
    ASSERT_TRUE(loaded(h, s, 20));
    // No further request follows, so the dropped kind-1 answer set nothing off.
    ASSERT_TRUE(h.waitFor([&] { return services.main.requestCount("Order/PhoneList.ashx") == 2; }));
    h.settle();
    EXPECT_EQ(s->stateQueryArray.size(), 20);
    for (const QString& code : codes(s))
        EXPECT_TRUE(code.startsWith("T2-P1-")) << code.toStdString();
    keepScreenshot(h, "StatusList-second-kind");

    // A pull up still out when the list is switched back: its page belongs to the list that
    // was replaced and is dropped when it comes, whatever comes first.
    Gate slow;
    // A second gate holds the pull-up's page 2 of kind 2, so it is still out when the list
    // switches back.
    slow.hold(services.main, "Order/PhoneList.ashx", pages);
    pullUp(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 3));
    EXPECT_EQ(services.main.lastRequest().form, asked("2", "2"));
    EXPECT_EQ(s->refreshFooter->statusLabel()->text(), "正在帮你加载中");
    keepScreenshot(h, "StatusList-loading-more");
    tapSegment(h, s->segmentedControl, 0);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 4));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "1"));
    // Switching ends the footer's loading at once, without waiting for its answer.
    EXPECT_FALSE(s->refreshFooter->isRefreshing());
    // This releases both kind 1's page 1 and the held kind-2 page 2; the kind-2 page must not be
    // appended to the kind-1 list.
    slow.open();
    ASSERT_TRUE(loaded(h, s, 20));
    h.settle();
    EXPECT_EQ(codes(s).size(), 20);
    for (const QString& code : codes(s))
        EXPECT_TRUE(code.startsWith("T1-P1-")) << code.toStdString();
    EXPECT_EQ(s->pageIndex, 1);
    // The next pull continues the new kind from page 2, which shows the switch reset pageIndex.
    pullUp(h, s);
    ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 5));
    EXPECT_EQ(services.main.lastRequest().form, asked("1", "2"));
    ASSERT_TRUE(loaded(h, s, 25));
}

TEST_F(StatusList, ARowTapOpensItsTrackingWithTheRecordForm) {
    services.main.replyBy("Order/PhoneList.ashx", pages);
    AppHarness h;
    StatequeryViewController* s = open(h);
    ASSERT_TRUE(s && loaded(h, s, 20));
    h.tap(s->statequeryTableView->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
    auto* detail = h.visible<ExpressDetailViewController>();
    ASSERT_TRUE(detail);
    // selectIndex keeps the tapped row while the table's own selection is cleared.
    EXPECT_EQ(s->selectIndex, 2);
    EXPECT_FALSE(s->statequeryTableView->indexPathForSelectedRow().has_value());
    ASSERT_TRUE(detail->stateQueryModel().has_value());
    EXPECT_EQ(detail->stateQueryModel()->billcode, "T1-P1-2");
    ASSERT_TRUE(services.tracking.waitForRequests("billQuery.do"));
    // The detail's tracking query carries the tapped row's billcode.
    EXPECT_EQ(services.tracking.lastRequest().queryItems.value("billCode"), "T1-P1-2");
    QWidget* header = detail->expressTableView->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->findChild<Label*>("orderLabel")->text(), "T1-P1-2");
    EXPECT_EQ(header->findChild<Label*>("sendAddressLabel")->text(), "上海市浦东新区世纪大道100号");
    EXPECT_EQ(header->findChild<Label*>("acceptAddressLabel")->text(), "北京市朝阳区建国路88号");

    // Back on the list, a row of the second page opens its own record.
    ASSERT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
    h.advance(1.0);
    h.tap(detail->view()->findChild<Button*>("leftBtn"));
    ASSERT_EQ(h.visible<StatequeryViewController>(), s);
    pullUp(h, s);
    ASSERT_TRUE(loaded(h, s, 25));
    // Row 22 is page 2's third row (20 + 2), so its detail must carry T1-P2-2. Scrolling without
    // animation brings its cell onto the screen for the tap.
    s->statequeryTableView->scrollToRowAtIndexPath(IndexPath::forRow(22, 0), TableViewScrollPosition::Middle,
                                                   false);
    h.settle();
    h.tap(s->statequeryTableView->cellForRowAtIndexPath(IndexPath::forRow(22, 0)));
    detail = h.visible<ExpressDetailViewController>();
    ASSERT_TRUE(detail && detail->stateQueryModel().has_value());
    EXPECT_EQ(detail->stateQueryModel()->billcode, "T1-P2-2");
}

TEST_F(StatusList, LeavingTheListWithARequestOutIsHarmless) {
    Gate gate, later;
    gate.hold(services.main, "Order/PhoneList.ashx", pages);
    // A weak reference shows when the controller is actually freed, without keeping it alive.
    std::weak_ptr<ViewController> left;
    {
        AppHarness h;
        StatequeryViewController* s = open(h);
        ASSERT_TRUE(s);
        ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx"));
        left = s->sharedFromThis();
        // Going back pops the list off navOne, leaving only the root.
        h.tap(s->view()->findChild<Button*>("leftBtn"));
        EXPECT_EQ(h.app()->navOne->viewControllers().size(), 1u);
        EXPECT_FALSE(left.expired()) << "the list waits for its answer";
        gate.open();
        // Once the held answer arrives the controller is freed, and its late answer leaves no HUD.
        ASSERT_TRUE(h.waitFor([&] { return left.expired(); }));
        EXPECT_TRUE(h.hudHistory().isEmpty());

        // Opened again, then the whole app goes while the first page is out.
        later.hold(services.main, "Order/PhoneList.ashx", pages);
        StatequeryViewController* again = open(h);
        ASSERT_TRUE(again);
        ASSERT_TRUE(services.main.waitForRequests("Order/PhoneList.ashx", 2));
        left = again->sharedFromThis();
    }
    // The answer of the list whose app went comes while the next app runs.
    later.open();
    // The next app's own list is answered at once; the old app's answer must not disturb it.
    services.main.replyBy("Order/PhoneList.ashx", pages);
    AppHarness h;
    StatequeryViewController* s = open(h);
    ASSERT_TRUE(s && loaded(h, s, 20));
    // The old controller is freed after its answer comes, and the new list is still the one
    // showing.
    ASSERT_TRUE(h.waitFor([&] { return left.expired(); }));
    EXPECT_EQ(h.visible<StatequeryViewController>(), s);
}
