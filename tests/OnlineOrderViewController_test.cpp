/*
 * Tests the online order form, which a signed-in member opens through OrderSupport::openForm. The
 * form loads the default sender from MA/ShowDefault.ashx into its first panel and takes senders
 * and receivers from the address book through the reFreshOnlineAddress notification. It keeps the
 * goods details in ExpressInfoView, and both panels sit one above the other in a scroll view that
 * moves each field clear of the keyboard. Everything chosen or typed goes into orderDic, whose
 * texts hold the string fields and whose sendInfo and receiveInfo hold the addresses. Submitting
 * runs its checks in a fixed order, one notice at a time, and once they pass it pushes
 * ConfirmOrderViewController with that same orderDic.
 */
#include "ConfirmOrderViewController.h"
#include "HomeSupport.h"
#include "Keyboard.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "OnlineOrderFirstView.h"
#include "OrderSupport.h"
#include "SignInRecord.h"
#include "TestEnv.h"

#include <QFontMetricsF>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace OrderSupport;

namespace {
class OrderForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(services.started());
        // Registered before any harness opens a form, so the form's first request gets this answer
        // unless a test replaces it.
        services.main.replyJson("MA/ShowDefault.ashx", defaultSenderAnswer());
    }
    FirmServices services;
};

// Options that differ only in screen height, for the 568 and 480 point runs.
AppHarness::Options withHeight(double height) {
    AppHarness::Options o;
    o.screenHeight = height;
    return o;
}

// Every widget of a panel lies within the 320-point width, and every field is a finger high.
void expectPhoneLayout(QWidget* panel) {
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        // Only View widgets whose parent is the panel itself are checked; nested children are
        // skipped.
        if (!qobject_cast<View*>(w) || w->parentWidget() != panel) continue;
        SCOPED_TRACE(w->objectName().toStdString());
        const Rect f = ViewGeometry::frame(w);
        EXPECT_GE(f.x, 0);
        EXPECT_LE(f.maxX(), 320);
        // Text fields and buttons must also be at least 44 points high, while other views only
        // need to fit the width.
        if (qobject_cast<TextField*>(w) || qobject_cast<Button*>(w)) {
            EXPECT_GE(f.height, 44);
        }
    }
}
} // namespace

TEST_F(OrderForm, LaysOutBothPanelsAndScrollsToTheSubmitButtonAtBothHeights) {
    for (double height : {568.0, 480.0}) {
        SCOPED_TRACE(height);
        AppHarness h(withHeight(height));
        signIn();
        OnlineOrderViewController* form = openForm(h, services);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->view()->findChild<Label*>("titleLabel")->text(), "在线下单");
        EXPECT_FALSE(h.tabs()->tabBar()->isVisible()) << "the form runs to the bottom of the screen";
        // The scroll view starts below the 64-point top bar and runs to the bottom: 504 points
        // high at 568 and 416 at 480.
        EXPECT_EQ(form->scrollView->frame(), (Rect{0, 64, 320, height - 64}));
        EXPECT_EQ(form->scrollView->backgroundColor(), QColor(240, 240, 240));
        EXPECT_EQ(form->view()->backgroundColor(), QColor(240, 240, 240));
        const Rect first = form->onlineOrderFirstView->frame();
        const Rect second = form->expressInfoView->frame();
        EXPECT_EQ(first.origin(), (Point{0, 0}));
        EXPECT_EQ(second.origin(), (Point{0, first.height}));
        // The content is the two panels' heights added together, plus 100 points at the 480 height
        // only.
        EXPECT_EQ(form->scrollView->contentSize(),
                  (Size{320, first.height + second.height + (height == 480 ? 100 : 0)}));
        // A new form holds a single text, sendPayInfo "1", which is the first pay way.
        EXPECT_EQ(form->orderDic->texts, (QMap<QString, QString>{{"sendPayInfo", "1"}}));
        EXPECT_EQ(form->expressInfoView->selectTimeLabel->text().size(), 3) << "at most 4 characters until chosen";
        expectPhoneLayout(form->onlineOrderFirstView);
        expectPhoneLayout(form->expressInfoView);
        // The form is the delegate of all six goods fields, so it hears when each one starts and
        // ends editing.
        for (TextField* field :
             {form->expressInfoView->sendProductTextFd, form->expressInfoView->weightTextFd,
              form->expressInfoView->countTextFd, form->expressInfoView->remarkTextFd,
              form->expressInfoView->priceTextFd, form->expressInfoView->finalPriceTextFd})
            EXPECT_EQ(field->delegate(), form);

        // At the bottom of the page the submit button is in reach.
        const Size content = form->scrollView->contentSize();
        // An offset of content height minus frame height scrolls to the very bottom.
        form->scrollView->setContentOffset(Point{0, content.height - form->scrollView->frame().height});
        h.settle();
        EXPECT_TRUE(h.reachable(form->expressInfoView->submitBtn));
        form->scrollView->setContentOffset(Point{0, 0});
        h.settle();
    }
}

TEST_F(OrderForm, EditingAFieldScrollsThePageToItsPlace) {
    struct Case {
        const char* field;
        double small, tall;
    };
    // Expected offsets for each field, small at the 480 height and tall at 568; for example,
    // priceTextFd scrolls to 560 at 480 and to 440 at 568.
    const Case cases[] = {{"sendProductTextFd", 260, 160}, {"weightTextFd", 300, 190}, {"countTextFd", 380, 270},
                          {"remarkTextFd", 430, 320},      {"priceTextFd", 560, 440},  {"finalPriceTextFd", 630, 530}};
    for (double height : {568.0, 480.0}) {
        AppHarness h(withHeight(height));
        signIn();
        OnlineOrderViewController* form = openForm(h, services);
        ASSERT_NE(form, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            auto* field = form->expressInfoView->findChild<TextField*>(c.field);
            ASSERT_NE(field, nullptr);
            field->becomeFirstResponder();
            h.settle();
            const double y = height == 480 ? c.small : c.tall;
            EXPECT_EQ(form->scrollView->contentOffset(), (Point{0, y}));
            // The field stands clear of the keyboard at that offset.
            const double top = 64 + field->frame().y + form->expressInfoView->frame().y - y;
            EXPECT_GE(top, 64);
            EXPECT_LE(top + field->frame().height, height - Keyboard::height);
        }
        // A touch on the panel outside the fields ends the editing.
        form->scrollView->setContentOffset(Point{0, 0});
        h.settle();
        // goodsSectionLabel is a part of the panel that lies outside every field.
        h.tap(form->expressInfoView->findChild<Label*>("goodsSectionLabel"));
        EXPECT_EQ(Keyboard::current(), nullptr);
    }
}

TEST_F(OrderForm, DefaultSenderAnswers) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString name, phone, address; // the sender labels afterwards
        bool sendInfo;
        QStringList hud;
    };
    const QByteArray full = QJsonDocument(defaultSenderAnswer()).toJson();
    // Builds an answer from the default sender with one key replaced, or removed when the value is
    // QJsonValue::Undefined.
    auto with = [](const char* key, const QJsonValue& value) {
        QJsonObject data = defaultSender();
        if (value.isUndefined())
            data.remove(key);
        else
            data.insert(key, value);
        return QJsonDocument(defaultSenderAnswer(data)).toJson();
    };
    // An answer handled without error leaves only the status entry in the history.
    const QStringList quiet{"status:加载中..."};
    // Read from the cases: the address joins its parts with "/", an empty county keeps its empty
    // place, a null county is dropped, and a missing detail leaves a trailing "/". A null or
    // missing name, or Data that is absent, null or a list, keeps the placeholder and no sendInfo.
    // Only a server error or a body that is not JSON adds an error entry.
    const Case cases[] = {
        {"a record with a name", 200, full, "王寄", "13700000001", "上海/上海市/浦东新区/张江路 88 号", true, quiet},
        {"an empty county name keeps its place", 200, with("COName", ""), "王寄", "13700000001",
         "上海/上海市//张江路 88 号", true, quiet},
        {"no county name", 200, with("COName", QJsonValue::Null), "王寄", "13700000001", "上海/上海市/张江路 88 号",
         true, quiet},
        {"emoji in the name", 200, with("Name", "王😀寄"), "王😀寄", "13700000001",
         "上海/上海市/浦东新区/张江路 88 号", true, quiet},
        {"a missing detail address reads empty", 200, with("Address", QJsonValue::Undefined), "王寄", "13700000001",
         "上海/上海市/浦东新区/", true, quiet},
        {"a name of null", 200, with("Name", QJsonValue::Null), "寄件人信息", "", "", false, quiet},
        {"no name", 200, with("Name", QJsonValue::Undefined), "寄件人信息", "", "", false, quiet},
        {"no Data", 200, R"({"IsSuccess":true,"Msg":"无"})", "寄件人信息", "", "", false, quiet},
        {"Data null", 200, R"({"IsSuccess":true,"Data":null})", "寄件人信息", "", "", false, quiet},
        {"Data a list", 200, R"({"IsSuccess":true,"Data":[{"Name":"x"}]})", "寄件人信息", "", "", false, quiet},
        {"refused", 200, R"({"IsSuccess":false,"Code":103,"Msg":"不行"})", "寄件人信息", "", "", false, quiet},
        {"server error", 500, "oops", "寄件人信息", "", "", false, {"status:加载中...", "error:获取失败"}},
        {"not JSON", 200, "<html>", "寄件人信息", "", "", false, {"status:加载中...", "error:获取失败"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        services.main.reply("MA/ShowDefault.ashx", c.status, "application/json", c.body);
        AppHarness h;
        signIn();
        // Cleared after signIn, so only the form's own HUD entries count.
        ProgressHUD::clearHistory();
        OnlineOrderViewController* form = openForm(h, services);
        ASSERT_NE(form, nullptr);
        const WireRequest request = services.main.lastRequest("MA/ShowDefault.ashx");
        // The default sender is asked for with the member's token and with the member's id sent as
        // mid.
        EXPECT_EQ(request.form, (QMap<QString, QString>{{"token", "tk-42"}, {"mid", "42"}}));
        EXPECT_EQ(form->onlineOrderFirstView->nameLabel->text(), c.name);
        EXPECT_EQ(form->onlineOrderFirstView->phoneLabel->text(), c.phone);
        EXPECT_EQ(form->onlineOrderFirstView->addressLabel->text(), c.address);
        EXPECT_EQ(form->orderDic->sendInfo.has_value(), c.sendInfo);
        if (c.sendInfo) {
            // A default sender is held as DefaultSendAddressModel, unlike a sender picked from the
            // book.
            EXPECT_TRUE(std::holds_alternative<DefaultSendAddressModel>(*form->orderDic->sendInfo));
        }
        EXPECT_EQ(h.hudHistory(), c.hud);
        // The HUD stays on the error kind only when a failure entry followed the status.
        EXPECT_EQ(h.hudKind(), c.hud.size() > 1 ? ProgressHUD::Kind::Error : ProgressHUD::Kind::None);
        EXPECT_TRUE(SignInRecord::isLogin());
    }
}

// A long address fills its two lines and ends with an ellipsis, and keeps clear of the
// chevron beside it, for the sender and the receiver alike.
TEST_F(OrderForm, ALongAddressEndsInAnEllipsisClearOfTheChevron) {
    const QString longAddress = "张江路 88 号张江高科技园区蔡伦路 1690 号创新大厦 B 座 12 楼 1203 室前台收发室转交";
    QJsonObject data = defaultSender();
    data.insert("Address", longAddress);
    services.main.replyJson("MA/ShowDefault.ashx", defaultSenderAnswer(data));
    AppHarness h;
    signIn();
    OnlineOrderViewController* form = openForm(h, services);
    ASSERT_NE(form, nullptr);
    QJsonObject receiver = bookEntry("9", "李收");
    // The receiver's address is one long word with no spaces, while the sender's mixes Chinese
    // with spaced numbers.
    receiver.insert("address", "ZhangjiangHighTechParkCailunRoadNo1690InnovationTowerBlockB");
    chooseInBook(h, services, form, receiver, false);
    OnlineOrderFirstView* panel = form->onlineOrderFirstView;
    for (Label* address : {panel->addressLabel, panel->receiveAddressLabel}) {
        SCOPED_TRACE(address->objectName().toStdString());
        // shownLines gives the text as drawn, line by line; the failure message joins the lines
        // with "|".
        const QStringList lines = address->shownLines();
        ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…")));
        const QFontMetricsF fm(address->font());
        for (const QString& line : lines) {
            // Each drawn line, including the ellipsis, fits the label's width in its own font.
            EXPECT_LE(fm.horizontalAdvance(line), address->width());
        }
        // The chevron on the address's row: its glyph stands in the middle of its label.
        Label* chevron = nullptr;
        for (Label* l : panel->findChildren<Label*>())
            if (l->text() == ">" && std::abs(l->y() - address->y()) < 10) chevron = l;
        ASSERT_NE(chevron, nullptr);
        // The glyph is centred, so its left edge is the label's x plus half the spare width; a
        // 20-wide label with an 8-wide glyph puts it 6 points in.
        const double glyphLeft = chevron->x() + (chevron->width() - QFontMetricsF(chevron->font()).horizontalAdvance(">")) / 2;
        EXPECT_GE(glyphLeft - (address->x() + address->width()), 10) << "the address runs up to the chevron";
    }
    // A screenshot is written only when the directory variable is set.
    const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) h.screenshot(shots + "/order-form-long-addresses.png");
}

TEST_F(OrderForm, AnEndedSignInBringsUpTheLoginStackWithoutItsMessage) {
    for (int code : {101, 102}) {
        SCOPED_TRACE(code);
        services.main.replyJson("MA/ShowDefault.ashx",
                                QJsonObject{{"IsSuccess", false}, {"Code", code}, {"Msg", "请重新登录"}});
        AppHarness h;
        signIn();
        ProgressHUD::clearHistory();
        ASSERT_NE(openForm(h, services), nullptr);
        // The record is gone and the login stack is presented over the tabs, with no error entry
        // after the status, so the refusal's message is never shown.
        EXPECT_FALSE(SignInRecord::record().has_value());
        EXPECT_EQ(h.tabs()->presentedViewController(), h.app()->loginNv);
        EXPECT_EQ(h.hudHistory(), QStringList{"status:加载中..."});
        EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);
    }
}

TEST_F(OrderForm, TheBookFillsTheSenderOrTheReceiver) {
    AppHarness h;
    signIn();
    OnlineOrderViewController* form = openForm(h, services);
    ASSERT_NE(form, nullptr);
    OnlineOrderFirstView* panel = form->onlineOrderFirstView;

    // The receiver, without a county: three parts.
    chooseInBook(h, services, form, bookEntry("9", "李收", ""), false);
    EXPECT_EQ(panel->receiveNameLabel->text(), "李收");
    EXPECT_EQ(panel->receivePhoneLabel->text(), "13800000002");
    EXPECT_EQ(panel->receiveAddressLabel->text(), "北京/北京市/中关村大街 1 号");
    ASSERT_TRUE(form->orderDic->receiveInfo.has_value());
    EXPECT_EQ(form->orderDic->receiveInfo->addressId, "9");
    EXPECT_EQ(panel->nameLabel->text(), "王寄") << "the default sender stays";
    EXPECT_EQ(services.main.requestCount("MA/Set.ashx"), 0) << "a receiver is no default sender";

    // A sender from the book replaces the default record.
    chooseInBook(h, services, form, bookEntry("10", "赵寄", "朝阳区"), true);
    EXPECT_EQ(panel->nameLabel->text(), "赵寄");
    EXPECT_EQ(panel->addressLabel->text(), "北京/北京市/朝阳区/中关村大街 1 号");
    ASSERT_TRUE(form->orderDic->sendInfo.has_value());
    // A sender from the book is an AddressModel, replacing the default sender's model in sendInfo.
    ASSERT_TRUE(std::holds_alternative<AddressModel>(*form->orderDic->sendInfo));
    EXPECT_EQ(std::get<AddressModel>(*form->orderDic->sendInfo).addressId, "10");
    // Picking a sender from the book also sends its id, 10, to MA/Set.ashx.
    ASSERT_TRUE(services.main.waitForRequests("MA/Set.ashx"));
    EXPECT_EQ(services.main.lastRequest("MA/Set.ashx").form.value("id"), "10");
    EXPECT_EQ(panel->receiveNameLabel->text(), "李收");

    // Anything but an address entry is no address.
    NotificationCenter::defaultCenter().postNotificationName("reFreshOnlineAddress", QString("x"));
    EXPECT_EQ(panel->nameLabel->text(), "赵寄");

    // A form that is gone hears nothing.
    std::weak_ptr<ViewController> gone = form->sharedFromThis();
    h.app()->navOne->popToRootViewControllerAnimated(false);
    h.settle();
    EXPECT_TRUE(gone.expired());
    // The form's observer goes with it, so the post below reaches no one.
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount("reFreshOnlineAddress"), 0);
    NotificationCenter::defaultCenter().postNotificationName("reFreshOnlineAddress",
                                                             AddressModel::fromJson(bookEntry("1", "x")));
}

TEST_F(OrderForm, CountButtonsAndPaymentWays) {
    AppHarness h;
    signIn();
    OnlineOrderViewController* form = openForm(h, services);
    ASSERT_NE(form, nullptr);
    ExpressInfoView* info = form->expressInfoView;
    struct Count {
        QString before;
        bool plus;
        QString after;
    };
    // Read from the cases: plus adds 1, and minus takes 1 only from values above 1, so "1" and
    // "-4" stay. Text reads by its leading digits: "3件" reads as 3, and "abc" or "" as 0.
    // "99999999999999999999" plus one stops at 9223372036854775807, the largest signed 64-bit
    // value.
    const Count counts[] = {{"1", false, "1"},  {"1", true, "2"},  {"5", false, "4"}, {"", false, "0"},
                            {"", true, "1"},    {"3件", true, "4"}, {"abc", true, "1"}, {"-4", false, "-4"},
                            {"99999999999999999999", true, "9223372036854775807"}};
    for (const Count& c : counts) {
        SCOPED_TRACE(c.before.toStdString());
        info->countTextFd->setText(c.before);
        tapInForm(h, form, c.plus ? info->addBtn : info->cutBtn);
        EXPECT_EQ(info->countTextFd->text(), c.after);
    }

    const QList<Button*> ways{info->payWayOneBtn, info->payWayTwoBtn, info->payWayThreeBtn};
    EXPECT_EQ(info->payWayOneBtn->imageNameForState(ControlStateNormal), "select-selected.png");
    EXPECT_EQ(info->payWayTwoBtn->imageNameForState(ControlStateNormal), "select-normal.png");
    // Pressing 2, 1, 0 and then 2 again covers every way and a return to one already left.
    for (int pressed : {2, 1, 0, 2}) {
        SCOPED_TRACE(pressed);
        tapInForm(h, form, ways.at(pressed));
        // sendPayInfo is the button's index plus one, so the third button gives "3".
        EXPECT_EQ(form->orderDic->value("sendPayInfo"), QString::number(pressed + 1));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ways.at(i)->imageNameForState(ControlStateNormal),
                      i == pressed ? "select-selected.png" : "select-normal.png");
    }
}

TEST_F(OrderForm, InsuredValuesAboveTwentyThousandAreRefused) {
    AppHarness h;
    signIn();
    OnlineOrderViewController* form = openForm(h, services);
    ASSERT_NE(form, nullptr);
    ExpressInfoView* info = form->expressInfoView;
    struct Case {
        QString typed;
        bool refused;
    };
    // 20000 and 20000.99 pass, while 20001 and a 23-digit number are refused; text that is not a
    // number, empty text and -5 are let through.
    const Case cases[] = {{"20000", false}, {"20000.99", false}, {"20001", true}, {"保价", false},
                          {"", false},      {"-5", false},       {"99999999999999999999999", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        ProgressHUD::clearHistory();
        info->priceTextFd->setText(c.typed);
        tapInForm(h, form, info->priceTextFd);
        // Another field taking over ends the editing: the limit applies then.
        tapInForm(h, form, info->remarkTextFd);
        // A refused value is cleared, and its field keeps the focus, scrolled back to offset 440.
        EXPECT_EQ(info->priceTextFd->text(), c.refused ? "" : c.typed);
        EXPECT_EQ(h.hudHistory(), c.refused ? QStringList{"notice:最大金额为20000元"} : QStringList{});
        EXPECT_EQ(info->priceTextFd->isFirstResponder(), c.refused);
        if (c.refused) {
            EXPECT_EQ(form->scrollView->contentOffset(), (Point{0, 440}));
        }
        // keyboardHide ends the editing before the next case starts.
        form->keyboardHide();
    }
    // The limit applies when any field ends its editing.
    info->priceTextFd->setText("30000");
    // Typing in the weight field and then hiding the keyboard is enough to clear a price of 30000.
    h.type(info->weightTextFd, "1");
    form->keyboardHide();
    EXPECT_EQ(info->priceTextFd->text(), "");
}

TEST_F(OrderForm, SubmitChecksRunInOrderAndTheOrderGoesOnWhole) {
    AppHarness h;
    // An answer with no Data leaves the form without a sender, so the sender check speaks first.
    services.main.replyJson("MA/ShowDefault.ashx", QJsonObject{{"IsSuccess", true}});
    signIn();
    OnlineOrderViewController* form = openForm(h, services);
    ASSERT_NE(form, nullptr);
    ExpressInfoView* info = form->expressInfoView;
    // Each failing submit shows exactly one notice and stays on the form.
    auto submitShows = [&](const QString& notice) {
        ProgressHUD::clearHistory();
        tapInForm(h, form, info->submitBtn);
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + notice});
        EXPECT_EQ(h.visibleScreen(), form);
    };
    // Each step mends the check before it; the next check then speaks.
    submitShows("请选择寄件人地址");
    chooseInBook(h, services, form, bookEntry("10", "赵寄"), true);
    submitShows("请选择收件人地址");
    chooseInBook(h, services, form, bookEntry("9", "李收"), false);
    submitShows("请填写寄出的物品");
    // Three spaces count as filled goods and are kept as typed, as the final texts show.
    h.type(info->sendProductTextFd, "   ");
    submitShows("请填写物品重量");
    // Letters, zero, a negative number, an exponent and a comma are each refused as a weight.
    const char* badWeights[] = {"abc", "0", "-1", "1e3", "1,5"};
    for (const char* weight : badWeights) {
        SCOPED_TRACE(weight);
        info->weightTextFd->setText(weight);
        submitShows("请填写正确的物品重量");
    }
    info->weightTextFd->setText("0.5");
    submitShows("请选择预约时间");
    // pickFirstSlot chooses today's first slot, 08:00-11:00, as sendTimeInfo shows below.
    pickFirstSlot(h, form);
    // The third pay way asks for a collection amount.
    tapInForm(h, form, info->payWayThreeBtn);
    submitShows("请填写代收金额");
    // The insured value still being edited meets its limit before anything goes on.
    info->finalPriceTextFd->setText("88.5");
    h.type(info->priceTextFd, "20001");
    submitShows("最大金额为20000元");
    // The refused 20001 is cleared, so sendPriceInfo ends up empty.
    EXPECT_EQ(info->priceTextFd->text(), "");

    // A 3000-character remark and an empty count do not stop the submit.
    info->remarkTextFd->setText(QString(3000, QChar(0x8BF4)));
    info->countTextFd->setText(QString());
    ProgressHUD::clearHistory();
    tapInForm(h, form, info->submitBtn);
    auto* confirm = h.visible<ConfirmOrderViewController>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(h.hudHistory().isEmpty());
    // The keyboard is gone by the time the confirm screen shows.
    EXPECT_EQ(Keyboard::current(), nullptr);
    EXPECT_EQ(confirm->confirmOrderDic(), form->orderDic) << "the form's own dictionary is handed on";
    // The slot's date is today by the app's clock.
    const QString day = Clock::now().toString("yyyy-MM-dd");
    EXPECT_EQ(form->orderDic->texts, (QMap<QString, QString>{{"sendPayInfo", "3"},
                                                             {"sendProductInfo", "   "},
                                                             {"sendWeightInfo", "0.5"},
                                                             {"sendRemarkInfo", QString(3000, QChar(0x8BF4))},
                                                             {"sendTimeInfo", day + " 08:00-11:00"},
                                                             {"sendPriceInfo", ""},
                                                             {"sendFinalPriceInfo", "88.5"},
                                                             {"sendProductCountInfo", ""}}));
}

TEST_F(OrderForm, ASecondSubmitUpdatesTheSameDictionary) {
    AppHarness h;
    signIn();
    OnlineOrderViewController* form = openForm(h, services);
    ASSERT_NE(form, nullptr);
    chooseInBook(h, services, form, bookEntry("9", "李收"), false);
    ExpressInfoView* info = form->expressInfoView;
    info->finalPriceTextFd->setText("50");
    ConfirmOrderViewController* confirm = submit(h, form);
    ASSERT_NE(confirm, nullptr);
    const std::shared_ptr<OrderDictionary> handed = confirm->confirmOrderDic();
    // 2.5 is the weight that OrderSupport::submit leaves in the form.
    EXPECT_EQ(handed->value("sendWeightInfo"), "2.5");
    EXPECT_EQ(handed->value("sendFinalPriceInfo"), "0") << "only collection on delivery carries the amount";

    h.tap(confirm->view()->findChild<Button*>("leftBtn"));
    ASSERT_EQ(h.visibleScreen(), form);
    EXPECT_EQ(info->sendProductTextFd->text(), "书") << "going back keeps everything typed";
    info->weightTextFd->setText("7");
    // The weight of 7 and the second pay way go into the dictionary at the next submit.
    tapInForm(h, form, info->payWayTwoBtn);
    tapInForm(h, form, info->submitBtn);
    auto* again = h.visible<ConfirmOrderViewController>();
    ASSERT_NE(again, nullptr);
    // The new confirm screen gets the same dictionary, updated in place, so weight "7" and pay way
    // "2" show through the earlier pointer.
    EXPECT_EQ(again->confirmOrderDic(), handed);
    EXPECT_EQ(handed->value("sendWeightInfo"), "7");
    EXPECT_EQ(handed->value("sendPayInfo"), "2");
}
