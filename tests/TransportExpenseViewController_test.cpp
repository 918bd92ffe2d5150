/*
 * Drives the freight query screen through the app harness as a user would: it opens the screen
 * from the home screen's fourth item button, picks origin, destination and weight on the screen's
 * picker wheel, and taps query. The fixture's FirmServices must have started before any test. Its
 * main service counts each Freight/Calculate.ashx request and returns the reply set for it, so the
 * tests can check both what the screens show and the form fields that are sent. The HUD history is
 * cleared just before the query tap, so only the query's own notices and statuses are compared.
 */
#include "AppHarness.h"
#include "FirmServices.h"
#include "HomeSupport.h"
#include "Label.h"
#include "PickerPriceView.h"
#include "TransportDetailViewController.h"
#include "TransportExpenseViewController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {
class Freight : public ::testing::Test {
protected:
    // A failed start stops each test here, before any screen is opened or any request is counted.
    void SetUp() override { ASSERT_TRUE(services.started()); }

    // The query as a user reaches it: the home screen's freight button.
    TransportExpenseViewController* open(AppHarness& h) {
        // Index 3 is the fourth item button. The result is null when the tap did not bring the
        // query screen up, and every test asserts on it before use.
        h.tap(HomeSupport::home(h)->itemButtons.at(3));
        return h.visible<TransportExpenseViewController>();
    }
    // Opens the wheel with `button`, turns it to `row` as a finger would, and taps `confirm`
    // or cancel.
    void choose(AppHarness& h, TransportExpenseViewController* s, Button* button, int row, bool confirm = true) {
        h.tap(button);
        // The panel is read only after the tap, because the tap is what shows it. All three choice
        // buttons are reached through this one field.
        PickerPriceView* panel = s->pickerPriceView;
        ASSERT_TRUE(panel && panel->isShown());
        // Every choice starts from row 0, so a row of 0 needs no turn at all.
        EXPECT_EQ(panel->pricePicker->selectedRowInComponent(0), 0) << "the wheel opens at its first row";
        // Besides moving the wheel, the screen is told of the row through didSelectRow, as a
        // finger's turn would report it. Row 0 makes neither call, so confirming it tests what the
        // screen takes from an untouched wheel.
        if (row != 0) {
            panel->pricePicker->selectRow(row, 0, false);
            s->didSelectRow(panel->pricePicker, row, 0);
        }
        h.tap(confirm ? panel->confirmBtn : panel->cancelBtn);
        // Confirm and cancel must both take the panel down.
        EXPECT_FALSE(panel->isShown());
    }
    // The query shows a Status HUD while it waits, so any other kind, including none, means an
    // answer has been handled. The result is false if waitFor times out first.
    bool answered(AppHarness& h) {
        return h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; });
    }
    FirmServices services;
};
} // namespace

TEST_F(Freight, ChecksTheProvincesFirstAndSendsNothingWithoutThem) {
    AppHarness h;
    TransportExpenseViewController* s = open(h);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->view()->findChild<Label*>("titleLabel")->text(), "运费查询");
    EXPECT_EQ(s->sendPlaceResultLabel->text(), "原寄地");
    EXPECT_EQ(s->receiveResultLabel->text(), "目的地");
    EXPECT_EQ(s->weightLabel->text(), "1.0 公斤/KG");
    EXPECT_EQ(s->weightArray.size(), 100);
    EXPECT_EQ(s->weightArray.first(), "1.0");
    EXPECT_EQ(s->weightArray.last(), "100.0");
    ASSERT_EQ(s->placeArray.size(), 31) << "the provinces of the region file";

    // Cleared here so the history compared below holds only the two query taps' notices.
    ProgressHUD::clearHistory();
    h.tap(s->queryBtn);
    EXPECT_EQ(ProgressHUD::shortNotice(), "请选择原寄地");
    // With only the destination chosen, the second tap still gives the origin notice. This shows
    // the origin is tested before the destination.
    choose(h, s, s->receivePlaceBtn, 0);
    h.tap(s->queryBtn);
    EXPECT_EQ(h.hudHistory(), (QStringList{"notice:请选择原寄地", "notice:请选择原寄地"}))
        << "the origin is checked first";
    // Confirming the untouched wheel takes the first province's name for the label and its code
    // for sendProvinceCode.
    choose(h, s, s->sendPlaceBtn, 0);
    EXPECT_EQ(s->sendPlaceResultLabel->text(), s->placeArray.first().value("name"));
    EXPECT_EQ(s->sendProvinceCode, s->placeArray.first().value("code"));
    // None of the refused taps may reach the service.
    EXPECT_EQ(services.main.requestCount("Freight/Calculate.ashx"), 0);

    // Only the origin chosen.
    AppHarness h2;
    s = open(h2);
    ASSERT_TRUE(s);
    choose(h2, s, s->sendPlaceBtn, 2);
    ProgressHUD::clearHistory();
    h2.tap(s->queryBtn);
    EXPECT_EQ(h2.hudHistory(), QStringList{"notice:请选择目的地"});
    EXPECT_EQ(services.main.requestCount("Freight/Calculate.ashx"), 0);
}

TEST_F(Freight, SendsTheWeightTheLabelShowsAndOpensTheResult) {
    // One canned amount serves every case, and it must appear as "12.5元" on the result screen.
    services.main.replyJson("Freight/Calculate.ashx", QJsonObject{{"count", 12.5}});
    struct Case {
        const char* why;
        QList<std::pair<int, bool>> weights; // rows turned to, confirmed or cancelled
        QString label, sent;
    };
    // The weight sent is the label's number without its ".0". Row 4 is the fifth entry, so the
    // label reads "5.0 公斤/KG" and "5" is sent. A cancel at row 9 after confirming row 4 keeps 5,
    // and a cancel alone keeps the default 1.
    const Case cases[] = {
        {"no weight chosen", {}, "1.0 公斤/KG", "1"},
        {"the fifth row", {{4, true}}, "5.0 公斤/KG", "5"},
        {"the last row", {{99, true}}, "100.0 公斤/KG", "100"},
        {"a cancel after a choice keeps it", {{4, true}, {9, false}}, "5.0 公斤/KG", "5"},
        {"a cancel without a choice", {{9, false}}, "1.0 公斤/KG", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case counts only its own request, so the wait and lastRequest below cannot see a
        // previous case's request.
        services.main.clearRequests();
        AppHarness h;
        TransportExpenseViewController* s = open(h);
        ASSERT_TRUE(s);
        choose(h, s, s->sendPlaceBtn, 1);
        // Row 30 is the last of the 31 provinces.
        choose(h, s, s->receivePlaceBtn, 30);
        for (const auto& [row, confirm] : c.weights) choose(h, s, s->weightBtn, row, confirm);
        EXPECT_EQ(s->weightLabel->text(), c.label);
        ProgressHUD::clearHistory();
        h.tap(s->queryBtn);
        // The request goes out asynchronously, so it is awaited before it is read.
        ASSERT_TRUE(services.main.waitForRequests("Freight/Calculate.ashx"));
        const WireRequest request = services.main.lastRequest("Freight/Calculate.ashx");
        // The form must have exactly these three fields: both province codes and the weight text.
        EXPECT_EQ(request.form, (QMap<QString, QString>{{"fromCity", s->placeArray.at(1).value("code")},
                                                        {"toCity", s->placeArray.at(30).value("code")},
                                                        {"weight", c.sent}}));
        // A QMap comparison ignores the order on the wire, so the start of the body is checked
        // separately.
        EXPECT_TRUE(request.body.startsWith("fromCity=")) << "sent in key order";
        // On success only the waiting status is recorded, with no notice or error after it.
        ASSERT_TRUE(answered(h));
        EXPECT_EQ(h.hudHistory(), QStringList{"status:查询中..."});

        auto* result = h.visible<TransportDetailViewController>();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->view()->findChild<Label*>("titleLabel")->text(), "运费详情");
        EXPECT_EQ(result->sendPlaceLabel->text(), s->placeArray.at(1).value("name"));
        EXPECT_EQ(result->receivePlaceLabel->text(), s->placeArray.at(30).value("name"));
        EXPECT_EQ(result->weightLabel->text(), c.label);
        EXPECT_EQ(result->expenseLabel->text(), "12.5元");

        // Back on the query screen every choice is kept.
        h.tap(result->view()->findChild<Button*>("leftBtn"));
        EXPECT_EQ(h.visibleScreen(), s);
        EXPECT_EQ(s->weightLabel->text(), c.label);
        EXPECT_EQ(s->sendPlaceResultLabel->text(), s->placeArray.at(1).value("name"));
    }
}

// Runs every kind of reply through a full query. Only a usable amount opens the result screen, and
// everything else leaves the query screen showing with an error.
TEST_F(Freight, OnlyAnAmountOpensTheResult) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString shown;   // the HUD's last entry
        QString expense; // empty: no result screen
    };
    // A number is shown as given ("18" becomes "18元") and a text amount as its text ("22.00元"). A
    // refusal shows its Msg, or "查询失败" when there is none. The 500 case fails even though its body
    // holds a valid count, so the status decides before the body does.
    const Case cases[] = {
        {"a whole number", 200, R"({"count":18})", "", "18元"},
        {"a text", 200, R"({"IsSuccess":true,"count":"22.00"})", "", "22.00元"},
        {"a refusal with its reason", 200, R"({"IsSuccess":false,"Msg":"暂不支持该线路"})",
         "error:暂不支持该线路", ""},
        {"a refusal without one", 200, R"({"IsSuccess":false})", "error:查询失败", ""},
        {"a null amount", 200, R"({"count":null})", "error:查询失败", ""},
        {"an amount that is no number", 200, R"({"count":{"a":1}})", "error:查询失败", ""},
        {"not an object", 200, R"([12.5])", "error:查询失败", ""},
        {"not JSON", 200, "<html>", "error:查询失败", ""},
        {"a server error", 500, R"({"count":12.5})", "error:查询失败", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The reply is set before the screen opens, so the one query in this case gets it.
        services.main.reply("Freight/Calculate.ashx", c.status, "application/json", c.body);
        AppHarness h;
        TransportExpenseViewController* s = open(h);
        ASSERT_TRUE(s);
        // Origin and destination are the same province here, and the query is still sent.
        choose(h, s, s->sendPlaceBtn, 0);
        choose(h, s, s->receivePlaceBtn, 0);
        ProgressHUD::clearHistory();
        h.tap(s->queryBtn);
        ASSERT_TRUE(answered(h));
        // On failure the history holds the status and then exactly one entry, and the query screen
        // stays visible.
        if (c.expense.isEmpty()) {
            EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", c.shown}));
            EXPECT_EQ(h.visibleScreen(), s);
        } else {
            EXPECT_EQ(h.hudHistory(), QStringList{"status:查询中..."});
            auto* result = h.visible<TransportDetailViewController>();
            ASSERT_TRUE(result);
            EXPECT_EQ(result->expenseLabel->text(), c.expense);
        }
    }
}

TEST_F(Freight, WithoutProvincesTheWheelIsEmptyAndTheQueryRefuses) {
    AppHarness h;
    TransportExpenseViewController* s = open(h);
    ASSERT_TRUE(s);
    // With no provinces, the wheel has nothing to pick.
    s->placeArray.clear(); // as a missing region file leaves it
    h.tap(s->sendPlaceBtn);
    EXPECT_EQ(s->pickerPriceView->pricePicker->numberOfRowsInComponent(0), 0);
    // Confirming an empty wheel leaves the placeholder and sets no origin, so the query is refused
    // and nothing is sent.
    h.tap(s->pickerPriceView->confirmBtn);
    EXPECT_EQ(s->sendPlaceResultLabel->text(), "原寄地");
    ProgressHUD::clearHistory();
    h.tap(s->queryBtn);
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:请选择原寄地"});
    EXPECT_EQ(services.main.requestCount("Freight/Calculate.ashx"), 0);
}
