/*
 * Tests the order-confirmation screen reached from the online order form, and the two-step
 * submission behind its confirm button. A confirm first asks Freight/Calculate.ashx for a freight
 * count, and only with a usable count sends Order/Add.ashx with the sender, receiver, goods and
 * time slot from the form. Success returns to the root screen, a refusal leaves the screen ready
 * to try again, and refusal codes 101 and 102 also end the sign-in and bring up the login stack.
 * The Confirmation fixture queues default answers for the default sender, the freight and the
 * order. launch() builds a fresh signed-in harness with the form open, and fillAndSubmit() chooses
 * a receiver and submits to reach the confirmation.
 */
#include "ConfirmOrderViewController.h"
#include "ConfirmTableViewCellOne.h"
#include "ConfirmTableViewCellTwo.h"
#include "IndexViewController.h"
#include "NavigationController.h"
#include "OrderSupport.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace OrderSupport;

namespace {
// The default order answer; its Msg is expected in the log after a successful order.
const QJsonObject accepted{{"IsSuccess", true}, {"Msg", "下单成功"}, {"Code", 0}};

class Confirmation : public ::testing::Test {
protected:
    // Every test starts with these answers; a test replaces one by queuing its own reply for the
    // same path.
    void SetUp() override {
        ASSERT_TRUE(services.started());
        services.main.replyJson("MA/ShowDefault.ashx", defaultSenderAnswer());
        services.main.replyJson("Freight/Calculate.ashx", QJsonObject{{"count", 18}});
        services.main.replyJson("Order/Add.ashx", accepted);
    }
    void launch(double height = 568) {
        AppHarness::Options o;
        o.screenHeight = height;
        // `form` belonged to the old harness, so it is cleared before that harness is reset.
        form = nullptr;
        h.reset();
        h = std::make_unique<AppHarness>(o);
        signIn();
        form = openForm(*h, services);
        ASSERT_NE(form, nullptr);
    }
    // The default sender, a receiver from the book, the goods, and the first slot.
    ConfirmOrderViewController* fillAndSubmit(const QJsonObject& receiver = bookEntry("9", "李收")) {
        chooseInBook(*h, services, form, receiver, false);
        return submit(*h, form);
    }
    void tapConfirm(ConfirmOrderViewController* confirm) {
        TableView* table = confirm->confirmOrderTableView;
        // Scrolls to the bottom first, because the confirm button sits at the end of the table's
        // content.
        table->setContentOffset(Point{0, table->contentSize().height - table->frame().height});
        h->settle();
        h->tap(confirmButton(confirm));
    }
    static Button* confirmButton(ConfirmOrderViewController* confirm) {
        return confirm->confirmOrderTableView->findChild<Button*>("confirmBtn");
    }
    // The navigation stack depth: 1 means back at the root screen; 3 is root, form and
    // confirmation.
    size_t stackSize() const { return h->app()->navOne->viewControllers().size(); }

    FirmServices services;
    std::unique_ptr<AppHarness> h;
    OnlineOrderViewController* form = nullptr;
};

// Joins a row's labels with "|" whichever of the two cell types it uses; "?" when the row has
// neither type, as with a row that has no cell.
QString cellText(TableView* table, int section, int row) {
    TableViewCell* cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, section));
    if (auto* two = qobject_cast<ConfirmTableViewCellTwo*>(cell)) return two->labelName->text() + "|" + two->labelContent->text();
    if (auto* one = qobject_cast<ConfirmTableViewCellOne*>(cell))
        return one->sendNameLabel->text() + "|" + one->sendPhoneLabel->text() + "|" + one->sendAddressLabel->text();
    return "?";
}
} // namespace

TEST_F(Confirmation, TheWholeRoadFromHomeToHome) {
    launch();
    ExpressInfoView* info = form->expressInfoView;
    // An empty county for the receiver, which later shows as three address parts and goes out as
    // "-1".
    chooseInBook(*h, services, form, bookEntry("9", "李收", ""), false);
    info->sendProductTextFd->setText("书和衣服");
    info->weightTextFd->setText("2.5");
    // One tap on the add button raises the count to 2, which the order sends as "piece".
    tapInForm(*h, form, info->addBtn);
    info->remarkTextFd->setText("请下午来");
    info->priceTextFd->setText("300");
    pickFirstSlot(*h, form);
    tapInForm(*h, form, info->submitBtn);
    auto* confirm = h->visible<ConfirmOrderViewController>();
    ASSERT_NE(confirm, nullptr);

    TableView* table = confirm->confirmOrderTableView;
    EXPECT_EQ(confirm->view()->findChild<Label*>("titleLabel")->text(), "订单确认");
    EXPECT_EQ(table->frame(), (Rect{0, 64, 320, 568 - 64}));
    // Four sections; the fourth has no rows.
    ASSERT_EQ(table->numberOfSections(), 4);
    EXPECT_EQ(table->numberOfRowsInSection(2), 7);
    EXPECT_EQ(table->numberOfRowsInSection(3), 0);
    EXPECT_EQ(cellText(table, 0, 0), "王寄|13700000001|上海/上海市/浦东新区/张江路 88 号");
    EXPECT_EQ(cellText(table, 1, 0), "李收|13800000002|北京/北京市/中关村大街 1 号");
    EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(0, 1)).height, 100);
    const QStringList details{"付款方式|寄件人付款", "重量|2.5KG",       "数量|2",
                              "备注|请下午来",       "寄托物|书和衣服",   "保价金额|300元",
                              "预约时间|2026-12-14 08:00-11:00"};
    // Each row is scrolled into view before it is read, since the table builds cells only for rows
    // in view.
    for (int row = 0; row < 7; ++row) {
        table->scrollRectToVisible(table->rectForRowAtIndexPath(IndexPath::forRow(row, 2)), false);
        h->settle();
        EXPECT_EQ(cellText(table, 2, row), details.at(row));
        EXPECT_EQ(table->rectForRowAtIndexPath(IndexPath::forRow(row, 2)).height, 50);
    }
    QStringList headers;
    for (int s = 0; s < 3; ++s) headers << table->headerViewForSection(s)->findChild<Label*>("headerLabel")->text();
    EXPECT_EQ(headers, (QStringList{"寄件人", "收件人", "详细资料"}));
    ProgressHUD::clearHistory();
    tapConfirm(confirm);
    ASSERT_NE(confirmButton(confirm), nullptr);
    EXPECT_EQ(confirmButton(confirm)->imageNameForState(ControlStateNormal), "confirm-normal.png");
    EXPECT_EQ(ViewGeometry::frame(confirmButton(confirm)), (Rect{21, 36, 278, 42}));

    ASSERT_TRUE(services.main.waitForRequests("Order/Add.ashx"));
    // The freight request sends the weight 2.5 as "3", while the order itself carries "2.5".
    EXPECT_EQ(services.main.lastRequest("Freight/Calculate.ashx").form,
              (QMap<QString, QString>{{"weight", "3"}, {"fromCity", "310000"}, {"toCity", "110000"}}));
    const WireRequest order = services.main.lastRequest("Order/Add.ashx");
    // The freight field comes from the freight answer's count, camount is "0" because the sender
    // pays, and smobile is the signed-in member's phone.
    EXPECT_EQ(order.form, (QMap<QString, QString>{
                              {"token", "tk-42"},        {"mid", "42"},
                              {"sname", "王寄"},         {"sprovince", "上海"},
                              {"scity", "上海市"},       {"scounty", "浦东新区"},
                              {"saddress", "张江路 88 号"}, {"rname", "李收"},
                              {"rcontact", "13800000002"}, {"rprovince", "北京"},
                              {"rcity", "北京市"},       {"rcounty", "-1"},
                              {"raddress", "中关村大街 1 号"}, {"payment", "1"},
                              {"itemname", "书和衣服"},  {"piece", "2"},
                              {"offeramount", "300"},    {"camount", "0"},
                              {"weight", "2.5"},         {"freight", "18"},
                              {"smobile", "13912345678"}, {"remark", "请下午来"},
                              {"makesdate", "2026-12-14 08:00:00"}, {"makeedate", "2026-12-14 11:00:00"}}));
    // The wire carries the pairs in key order, form-encoded.
    EXPECT_TRUE(order.body.startsWith("camount=0&freight=18&itemname=")) << order.body.toStdString();
    EXPECT_EQ(order.header("Content-Type"), "application/x-www-form-urlencoded");

    // After success the stack returns to the root screen.
    ASSERT_TRUE(h->waitFor([this] { return stackSize() == 1; }));
    EXPECT_EQ(h->visibleScreen(), h->app()->navOne->rootViewController());
    EXPECT_EQ(h->hudHistory(), (QStringList{"status:提交中...", "success:提交成功"}));
    EXPECT_EQ(services.main.requestCount("Order/Add.ashx"), 1);
    EXPECT_TRUE(TestEnv::logLines().contains("下单成功")) << "the answer's Msg goes to the log";
}

TEST_F(Confirmation, EitherKindOfSenderFillsTheSameParameters) {
    launch();
    // The sender here comes from the book (the last argument) and has a null county.
    chooseInBook(*h, services, form, bookEntry("10", "赵寄", QJsonValue::Null), true);
    QJsonObject receiver = bookEntry("9", "李😀收");
    // A different receiver province changes toCity in the freight request.
    receiver.insert("province", "440000");
    ConfirmOrderViewController* confirm = fillAndSubmit(receiver);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(cellText(confirm->confirmOrderTableView, 0, 0), "赵寄|13800000002|北京/北京市/中关村大街 1 号");
    tapConfirm(confirm);
    ASSERT_TRUE(services.main.waitForRequests("Order/Add.ashx"));
    EXPECT_EQ(services.main.lastRequest("Freight/Calculate.ashx").form,
              (QMap<QString, QString>{{"weight", "3"}, {"fromCity", "110000"}, {"toCity", "440000"}}));
    const QMap<QString, QString> order = services.main.lastRequest("Order/Add.ashx").form;
    EXPECT_EQ(order.value("sname"), "赵寄");
    // The sender's null county goes out as "-1".
    EXPECT_EQ(order.value("scounty"), "-1");
    EXPECT_EQ(order.value("saddress"), "中关村大街 1 号");
    EXPECT_EQ(order.value("rname"), "李😀收");
    EXPECT_EQ(order.value("rcounty"), "海淀区");
    EXPECT_EQ(order.value("smobile"), "13912345678") << "the member's phone, not the sender's";
}

// The payment button's index plus one becomes "payment"; only the third way sends the collected
// amount as camount, the others send "0".
TEST_F(Confirmation, PaymentWaysAndAmounts) {
    struct Case {
        int way; // the button's index
        QString amount, insured;
        QString shown, camount, insuredRow;
    };
    const Case cases[] = {
        {2, "88.5", "", "代收货款", "88.5", "元"},
        {1, "88.5", "20000", "收货人付款", "0", "20000元"},
        {0, "", "1.5", "寄件人付款", "0", "1.5元"},
        {2, "99999999999999999999", "", "代收货款", "99999999999999999999", "元"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        launch();
        ExpressInfoView* info = form->expressInfoView;
        const QList<Button*> ways{info->payWayOneBtn, info->payWayTwoBtn, info->payWayThreeBtn};
        tapInForm(*h, form, ways.at(c.way));
        info->finalPriceTextFd->setText(c.amount);
        info->priceTextFd->setText(c.insured);
        ConfirmOrderViewController* confirm = fillAndSubmit();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(cellText(confirm->confirmOrderTableView, 2, 0), "付款方式|" + c.shown);
        EXPECT_EQ(cellText(confirm->confirmOrderTableView, 2, 5), "保价金额|" + c.insuredRow);
        services.main.clearRequests();
        tapConfirm(confirm);
        ASSERT_TRUE(services.main.waitForRequests("Order/Add.ashx"));
        const QMap<QString, QString> order = services.main.lastRequest("Order/Add.ashx").form;
        EXPECT_EQ(order.value("payment"), QString::number(c.way + 1));
        EXPECT_EQ(order.value("camount"), c.camount);
        EXPECT_EQ(order.value("offeramount"), c.insured);
        // Waits for the return home so the next round's launch() starts from an idle app.
        ASSERT_TRUE(h->waitFor([this] { return stackSize() == 1; }));
    }
}

TEST_F(Confirmation, FreightAnswersAndFailures) {
    struct Case {
        const char* why;
        std::function<void(FirmService&)> script;
        // The freight value expected in the order; empty means the order must not be sent at all.
        QString freight; // sent with the order; empty: no order
    };
    auto freight = [](const QByteArray& body) {
        return [body](FirmService& s) { s.reply("Freight/Calculate.ashx", 200, "application/json", body); };
    };
    const Case cases[] = {
        {"a number", freight(R"({"count":18})"), "18"},
        {"a fraction", freight(R"({"count":12.5})"), "12.5"},
        {"a text", freight(R"({"count":"21"})"), "21"},
        {"a refusal that carries a count", freight(R"({"IsSuccess":false,"Msg":"不支持","count":30})"), "30"},
        {"no count", freight(R"({"IsSuccess":true})"), ""},
        {"a count of null", freight(R"({"count":null})"), ""},
        {"an empty count", freight(R"({"count":""})"), ""},
        {"a count that is an object", freight(R"({"count":{"a":1}})"), ""},
        {"not JSON", freight("<html>busy</html>"), ""},
        {"a huge answer without a count", freight("{\"x\":\"" + QByteArray(3 * 1024 * 1024, 'y') + "\"}"), ""},
        {"server error",
         [](FirmService& s) { s.reply("Freight/Calculate.ashx", 500, "application/json", R"({"count":1})"); }, ""},
        {"cut mid-answer",
         [](FirmService& s) { s.closeMidAnswer("Freight/Calculate.ashx", 200, "application/json", R"({"count":18})"); },
         ""},
    };
    // One confirmation screen is reused for every case, since a failure leaves it in place.
    launch();
    ConfirmOrderViewController* confirm = fillAndSubmit();
    ASSERT_NE(confirm, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.script(services.main);
        services.main.clearRequests();
        // The order request is held unanswered so its form can be inspected; releaseHeld() lets it
        // go below.
        services.main.neverAnswer("Order/Add.ashx");
        ProgressHUD::clearHistory();
        tapConfirm(confirm);
        ASSERT_TRUE(services.main.waitForRequests("Freight/Calculate.ashx"));
        if (c.freight.isEmpty()) {
            ASSERT_TRUE(h->waitFor([this] { return h->hudKind() == ProgressHUD::Kind::Error; }));
            // Every unusable freight answer ends the same way: a status, then a generic error, and
            // no order.
            EXPECT_EQ(h->hudHistory(), (QStringList{"status:提交中...", "error:提交失败"}));
            EXPECT_EQ(services.main.requestCount("Order/Add.ashx"), 0);
            EXPECT_EQ(h->visibleScreen(), confirm) << "the screen stays for another try";
            // After a failure the screen accepts another confirm.
            EXPECT_FALSE(confirm->isSubmitting());
            h->advance(1);
        } else {
            ASSERT_TRUE(services.main.waitForRequests("Order/Add.ashx"));
            EXPECT_EQ(services.main.lastRequest("Order/Add.ashx").form.value("freight"), c.freight);
            services.main.releaseHeld();
            ASSERT_TRUE(h->waitFor([confirm] { return !confirm->isSubmitting(); }));
            h->advance(1);
        }
    }
}

TEST_F(Confirmation, OrderAnswers) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString shown;
        bool signedOut, home;
    };
    const Case cases[] = {
        {"accepted", 200, R"({"IsSuccess":true,"Msg":"好"})", "success:提交成功", false, true},
        {"accepted as text", 200, R"({"IsSuccess":"true"})", "success:提交成功", false, true},
        {"refused", 200, R"({"IsSuccess":false,"Code":103,"Msg":"超出服务范围"})", "error:超出服务范围", false, false},
        {"refused without a message", 200, R"({"IsSuccess":false})", "error:提交失败", false, false},
        {"sign-in ended (101)", 200, R"({"IsSuccess":false,"Code":101,"Msg":"请重新登录"})", "error:请重新登录", true, false},
        {"sign-in ended (102)", 200, R"({"IsSuccess":false,"Code":"102","Msg":"已在别处登录"})", "error:已在别处登录", true,
         false},
        {"server error", 502, "bad gateway", "error:提交失败", false, false},
        {"empty body", 200, "", "error:提交失败", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        services.main.reply("Order/Add.ashx", c.status, "application/json", c.body);
        services.main.clearRequests();
        launch();
        ConfirmOrderViewController* confirm = fillAndSubmit();
        ASSERT_NE(confirm, nullptr);
        // Held weakly so the test can see whether the screen was freed after returning home.
        const std::weak_ptr<ViewController> screen = confirm->weak_from_this();
        ProgressHUD::clearHistory();
        tapConfirm(confirm);
        ASSERT_TRUE(h->waitFor([this] { return h->hudHistory().size() >= 2; }));
        EXPECT_EQ(h->hudHistory(), (QStringList{"status:提交中...", c.shown}));
        EXPECT_EQ(SignInRecord::record().has_value(), !c.signedOut);
        EXPECT_EQ(h->tabs()->presentedViewController() == h->app()->loginNv, c.signedOut);
        // Success pops to the root; every other outcome leaves root, form and confirmation on the
        // stack.
        EXPECT_EQ(stackSize(), c.home ? 1u : 3u);
        EXPECT_EQ(services.main.requestCount("Order/Add.ashx"), 1);
        // Back home, the confirmation is gone with its request; otherwise it is ready again.
        if (c.home)
            EXPECT_TRUE(screen.expired());
        else
            EXPECT_FALSE(confirm->isSubmitting());
    }
}

TEST_F(Confirmation, AnOrderUnderWayIsNeverSentTwice) {
    launch();
    ConfirmOrderViewController* confirm = fillAndSubmit();
    ASSERT_NE(confirm, nullptr);
    // Slow answers: the freight, then the order, each takes a while.
    services.main.replyJson("Freight/Calculate.ashx", QJsonObject{{"count", 18}}, 200, 400);
    services.main.replyJson("Order/Add.ashx", accepted, 200, 400);
    tapConfirm(confirm);
    ASSERT_TRUE(services.main.waitForRequests("Freight/Calculate.ashx"));
    // Touches are blocked: neither the confirm button nor the back button reaches its screen.
    EXPECT_TRUE(ProgressHUD::blocksTouches());
    EXPECT_FALSE(h->reachable(confirmButton(confirm)));
    EXPECT_FALSE(h->reachable(confirm->view()->findChild<Button*>("leftBtn")));
    h->tap(confirmButton(confirm));
    // However a second confirm arrives, it starts nothing.
    confirm->pressConfirmBtn(nullptr);
    confirm->calculateOrderExpanseMethod();
    ASSERT_TRUE(services.main.waitForRequests("Order/Add.ashx"));
    EXPECT_EQ(services.main.requestCount("Freight/Calculate.ashx"), 1);
    // A confirm after the order request has gone out is ignored as well.
    confirm->pressConfirmBtn(nullptr);
    ASSERT_TRUE(h->waitFor([this] { return stackSize() == 1; }));
    h->settle();
    // After the return home, each endpoint was still asked exactly once.
    EXPECT_EQ(services.main.requestCount("Freight/Calculate.ashx"), 1);
    EXPECT_EQ(services.main.requestCount("Order/Add.ashx"), 1);
}

TEST_F(Confirmation, AGoneSignInSendsNothingAndAsksForALogin) {
    // Gone before the confirm, or without its token.
    for (bool tokenOnly : {false, true}) {
        SCOPED_TRACE(tokenOnly);
        launch();
        ConfirmOrderViewController* confirm = fillAndSubmit();
        ASSERT_NE(confirm, nullptr);
        if (tokenOnly)
            SignInRecord::save({{"Id", "42"}, {"Mobile", "13912345678"}});
        else
            SignInRecord::remove();
        services.main.clearRequests();
        tapConfirm(confirm);
        h->settle();
        EXPECT_EQ(services.main.requestCount(), 0);
        EXPECT_EQ(h->tabs()->presentedViewController(), h->app()->loginNv);
        // Even the token-less record is cleared and the login is shown, with nothing sent.
        EXPECT_FALSE(SignInRecord::record().has_value());
        EXPECT_FALSE(confirm->isSubmitting());
    }
    // Gone while the freight was asked for.
    launch();
    ConfirmOrderViewController* confirm = fillAndSubmit();
    ASSERT_NE(confirm, nullptr);
    // The freight answer is delayed by 300 so the sign-in can be removed while it is pending.
    services.main.replyJson("Freight/Calculate.ashx", QJsonObject{{"count", 18}}, 200, 300);
    tapConfirm(confirm);
    ASSERT_TRUE(services.main.waitForRequests("Freight/Calculate.ashx"));
    SignInRecord::remove();
    ASSERT_TRUE(h->waitFor([this] { return h->tabs()->presentedViewController() == h->app()->loginNv; }));
    // With the sign-in gone by the time the freight answer arrives, no order is sent and no HUD
    // stays up.
    EXPECT_EQ(services.main.requestCount("Order/Add.ashx"), 0);
    EXPECT_EQ(h->hudKind(), ProgressHUD::Kind::None);
    EXPECT_FALSE(confirm->isSubmitting());
}
