/*
 * Drives the suggestion screen through the app harness against a scripted service: each test
 * scripts answers for the type-list and add endpoints, optionally signs in, opens the screen from
 * the home page's fifth item and the tools page's second link, and checks the type grid, the form
 * that goes out, the HUD messages and the sign-in state. The Suggest fixture holds the services,
 * the harness and the opened screen, and SetUp requires the services to be running before the app
 * is launched past its guide. Between steps the tests advance the clock by a second and clear the
 * HUD history, so each check sees only its own step's messages. SmallSuggest repeats the keyboard
 * checks on a 480-point-high screen.
 */
#include "AccountSupport.h"
#include "HomeSupport.h"
#include "Keyboard.h"
#include "LoginViewController.h"
#include "ScrollView.h"
#include "SignInRecord.h"
#include "SuggestViewController.h"
#include "TestEnv.h"
#include "ToolViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace AccountSupport;

namespace {

// Replies are scripted and requests counted per path, so these two paths keep the list fetched on
// opening apart from each send.
const QString kTypes = QStringLiteral("Complain/TypeList.ashx");
const QString kAdd = QStringLiteral("Complain/Add.ashx");

// Builds a successful type-list answer whose ids start at 100 and whose names carry the index;
// typeList(3) gives ids 100, 101 and 102, and typeList(0) an empty data array.
QJsonObject typeList(int count) {
    QJsonArray data;
    for (int i = 0; i < count; ++i) data.append(QJsonObject{{"id", 100 + i}, {"name", QStringLiteral("类型%1").arg(i)}});
    return QJsonObject{{"IsSuccess", true}, {"Msg", "ok"}, {"data", data}};
}

// Writes the sign-in record directly; its id and token are what the add form must carry as mid and
// token.
void signIn() { SignInRecord::save({{"Id", "42"}, {"Token", "tk-42"}, {"Mobile", kPhone}}); }

struct Suggest : ::testing::Test {
    // The screen height defaults to 568 points; SmallSuggest passes 480, and the expected frames
    // and offsets depend on it.
    explicit Suggest(double height = 568) : h(unlaunched(height)) {}

    FirmServices services;
    AppHarness h;
    SuggestViewController* screen = nullptr;

    void SetUp() override {
        ASSERT_TRUE(services.started());
        launchPastGuide(h);
    }

    // Opens the screen as a user does, from the tools page, and waits for the type list's
    // answer to be shown.
    void open(const QJsonValue& types = typeList(3)) {
        // An undefined value skips scripting the type list, leaving whatever answer the test set
        // beforehand.
        if (!types.isUndefined()) services.main.replyJson(kTypes, types);
        // The fifth home item leads to the tools page, whose second link opens this screen.
        h.tap(HomeSupport::home(h)->itemButtons.at(4));
        auto* tools = h.visible<ToolViewController>();
        ASSERT_NE(tools, nullptr);
        h.tap(tools->linkButtons.at(1));
        screen = h.visible<SuggestViewController>();
        ASSERT_NE(screen, nullptr);
        // Waits until the HUD no longer shows a status, which marks the type-list answer as
        // handled; the second's advance lets the result HUD pass so the cleared history starts
        // empty.
        ASSERT_TRUE(h.waitFor([this] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        h.advance(1.0);
        ProgressHUD::clearHistory();
    }

    // An empty number leaves the number field untouched, so a test that needs it cleared sets the
    // field itself.
    void send(const QString& content, const QString& number = QString()) {
        if (!number.isEmpty()) fill(screen->suggestTextFDId, number);
        screen->contentTextView->setText(content);
        h.tap(screen->sendBtn);
    }

    // True only while a login navigation controller exists and is being presented.
    bool loginPresented() const {
        return h.app()->loginNv && h.app()->loginNv->presentingViewController() != nullptr;
    }
};

struct SmallSuggest : Suggest {
    SmallSuggest() : Suggest(480) {}
};

} // namespace

TEST_F(Suggest, LaysOutTheTypesThreeToARowWithTheFirstChosen) {
    struct Case {
        int count;
        double upHeight;
        Rect last;
    };
    // Each row of three adds 58 to a 53-point heading; for 4 types that is two rows, 53 + 2 × 58 =
    // 169, and the last button, index 3, starts row 1 at x 30, y 54 + 58 = 112. Columns step by 95
    // points, so the third column sits at x 220.
    const Case cases[] = {
        {0, 53, {}},
        {1, 111, {30, 54, 70, 37}},
        {3, 111, {220, 54, 70, 37}},
        {4, 169, {30, 112, 70, 37}},
        {7, 227, {30, 170, 70, 37}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        QList<QJsonObject> types;
        for (const QJsonValue& v : typeList(c.count)["data"].toArray()) types.append(v.toObject());
        // Lays the grid out again with the given types, replacing the buttons made when the screen
        // opened.
        screen->reSizeTheImageViewFrame(types);
        h.settle();
        const QList<Button*> buttons = screen->typeButtons();
        ASSERT_EQ(buttons.size(), c.count) << "the grid's heading stays, the old buttons go";
        EXPECT_EQ(screen->upView->frame(), (Rect{0, 0, 320, c.upHeight}));
        // The lower form sits 10 points under the grid, and the scroll content ends exactly at its
        // bottom.
        EXPECT_EQ(screen->belowView->frame().y, c.upHeight + 10);
        EXPECT_EQ(screen->scrollview->contentSize().height,
                  screen->belowView->frame().y + screen->belowView->frame().height);
        if (c.count == 0) continue;
        EXPECT_EQ(buttons.last()->frame(), c.last);
        EXPECT_EQ(buttons.last()->tag(), c.count - 1);
        EXPECT_EQ(buttons.last()->titleForState(ControlStateNormal), QStringLiteral("类型%1").arg(c.count - 1));
        // Until a choice is made the first button shows as selected, white on the selected image;
        // every other one is red on the unselected image.
        for (Button* b : buttons) {
            const bool first = b == buttons.first();
            EXPECT_EQ(b->backgroundImageNameForState(ControlStateNormal), first ? "btn-select.png" : "btn-unselect.png");
            EXPECT_EQ(b->titleColorForState(ControlStateNormal), first ? QColor(Qt::white) : QColor(Qt::red));
        }
    }
}

TEST_F(Suggest, ChosenTypesIdAndTheFormGoOutAsTyped) {
    signIn();
    open(typeList(4));
    // Every send is answered with a refusal, so the screen stays open and each case can send again
    // with its text kept.
    services.main.replyJson(kAdd, refusal("再试一次", 7));
    // Long enough to matter, short enough for the test server's form limit (8 KB).
    const QString longText = QString(800, QChar(0x6587)) + "  \n";
    struct Case {
        int choose; // -1: no choice made
        QString number, content, tid;
    };
    const Case cases[] = {
        {-1, "", "路上摔坏了", "100"},              // the first type without any choice; no number
        {2, "TV123456", longText, "102"},          // as typed: no trimming, no limit
        {2, "", " 重复点选也保持选中 ", "102"},     // tapping the chosen one keeps it
    };
    // Requests add up across cases, so each case waits for one more than the running count rather
    // than for any request.
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tid.toStdString());
        // With choose at -1 no tap is made, and the first button must still show as selected.
        if (c.choose >= 0) h.tap(screen->typeButtons().at(c.choose));
        EXPECT_EQ(screen->typeButtons().at(c.choose < 0 ? 0 : c.choose)->currentBackgroundImageName(),
                  "btn-select.png");
        // Set directly rather than through send(), so an empty number clears the number left by
        // the previous case.
        screen->suggestTextFDId->setText(c.number);
        send(c.content);
        ASSERT_TRUE(services.main.waitForRequests(kAdd, ++sent));
        const WireRequest r = services.main.lastRequest(kAdd);
        // The form carries exactly these five fields; mid and token come from signIn(), tid from
        // the chosen type's id.
        const QMap<QString, QString> expected{
            {"content", c.content}, {"mid", "42"}, {"no", c.number}, {"tid", c.tid}, {"token", "tk-42"}};
        EXPECT_EQ(r.form, expected);
        ASSERT_TRUE(waitForHud(h, "error:再试一次"));
        EXPECT_EQ(screen->contentTextView->text(), c.content) << "a refusal keeps what was typed";
        EXPECT_EQ(h.app()->navOne->topViewController(), screen);
        // Letting the error HUD pass and clearing the history keeps the next case's waitForHud
        // from matching this case's message.
        h.advance(1.0);
        ProgressHUD::clearHistory();
    }
    EXPECT_EQ(services.main.requestCount(kAdd), 3);

    // Ten thousand characters go out whole; this server refuses such a body (413), which
    // reads as a failed send that keeps the text.
    const QString huge = QString(10000, QChar(0x6587));
    send(huge);
    ASSERT_TRUE(waitForHud(h, "error:发送失败"));
    EXPECT_EQ(screen->contentTextView->text(), huge);
}

TEST_F(Suggest, ChecksSignInThenContentThenTypesAndSendsNothing) {
    // Signed out: the login stack comes up, whatever the content; no notice.
    open();
    // Empty content is not checked before sign-in: the login comes up first.
    send("");
    EXPECT_TRUE(loginPresented());
    EXPECT_TRUE(h.hudHistory().isEmpty());
    // Dismissing the login returns to this same screen, which the assertion below checks before
    // the signed-in send.
    h.tap(h.app()->loginVC->dismissBtn);

    signIn();
    ASSERT_EQ(h.visible<SuggestViewController>(), screen);
    send("");
    EXPECT_EQ(h.hudHistory(), QStringList{"notice:请输入投诉或建议的内容"});
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None) << "the notice leaves touches free";
    h.advance(1.0);
    h.settle();
    // Neither attempt reached the add endpoint.
    EXPECT_EQ(services.main.requestCount(kAdd), 0);
}

TEST_F(Suggest, WithoutTypesNothingIsSent) {
    // The type list could not be had: no button, and a send is refused with a notice
    // instead of going out without a type.
    struct Case {
        const char* name;
        std::function<void(FirmService&)> script;
        QString shown;
    };
    const Case cases[] = {
        {"refused", [](FirmService& s) { s.replyJson(kTypes, refusal("类型暂不可用", 3)); }, "error:类型暂不可用"},
        {"failed", [](FirmService& s) { s.reply(kTypes, 500, "text/html", "<h1>oops</h1>"); }, "error:加载失败"},
        {"not JSON", [](FirmService& s) { s.reply(kTypes, 200, "application/json", "{\"IsSuccess\":tr"); }, "error:加载失败"},
        {"cut off", [](FirmService& s) { s.closeMidAnswer(kTypes, 200, "application/json", QJsonDocument(typeList(3)).toJson()); }, "error:加载失败"},
        {"empty list", [](FirmService& s) { s.replyJson(kTypes, typeList(0)); }, ""},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is scripted before the tap so the request made on opening receives it.
        c.script(services.main);
        ProgressHUD::clearHistory();
        h.tap(HomeSupport::home(h)->itemButtons.at(4));
        h.tap(h.visible<ToolViewController>()->linkButtons.at(1));
        screen = h.visible<SuggestViewController>();
        ASSERT_NE(screen, nullptr);
        // The empty-list case shows no message, so only the others check the last HUD entry.
        ASSERT_TRUE(h.waitFor([this] { return h.hudKind() != ProgressHUD::Kind::Status; }));
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(h.hudHistory().last(), c.shown);
        }
        EXPECT_TRUE(screen->typeButtons().isEmpty());
        EXPECT_TRUE(SignInRecord::isLogin()) << "only 101 and 102 end the sign-in";
        h.advance(1.0);
        send("到底能不能投诉");
        // With no buttons the send stops at a notice in every case, so no add request goes out.
        EXPECT_EQ(h.hudHistory().last(), "notice:没有可选的类型，请返回后重新进入");
        h.advance(1.0);
        // Back to the home page so the next case opens the screen anew and fetches its own list.
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.settle();
    }
    EXPECT_EQ(services.main.requestCount(kAdd), 0);
}

TEST_F(Suggest, AHugeListWithNullsScrollsToItsLastType) {
    QJsonArray data;
    // Ids are strings here, and one null and one bare number join the 100 objects, 102 entries in
    // all.
    for (int i = 0; i < 100; ++i) data.append(QJsonObject{{"id", QString::number(i)}, {"name", "名"}});
    data.insert(5, QJsonValue::Null);
    data.append(QJsonValue(7));
    open(QJsonObject{{"IsSuccess", true}, {"data", data}});
    const QList<Button*> buttons = screen->typeButtons();
    ASSERT_EQ(buttons.size(), 100) << "nulls and bare values make no buttons";
    // 100 buttons make ceil(100 / 3) = 34 rows, so the grid is 53 + 58 × 34 = 2025 points high,
    // taller than the scroll view.
    EXPECT_EQ(screen->upView->frame().height, 53 + 58 * 34);
    EXPECT_GT(screen->scrollview->contentSize().height, screen->scrollview->frame().height);
    // The send button must still be reachable after scrolling to the lower form below the long
    // grid.
    screen->scrollview->scrollRectToVisible(ViewGeometry::frame(screen->belowView), false);
    h.settle();
    EXPECT_TRUE(h.reachable(screen->sendBtn));
    screen->scrollview->scrollRectToVisible(buttons.last()->frame(), false);
    h.settle();
    h.tap(buttons.last());
    // The null at position 5 makes no button, so the hundredth button is index 99 and carries id
    // "99", which goes out as tid.
    EXPECT_EQ(screen->index, 99);

    signIn();
    services.main.replyJson(kAdd, QJsonObject{{"IsSuccess", true}, {"Msg", "收到"}});
    send("好");
    ASSERT_TRUE(services.main.waitForRequests(kAdd));
    EXPECT_EQ(services.main.lastRequest(kAdd).form.value("tid"), "99");
}

TEST_F(Suggest, AnswersOfTheSend) {
    signIn();
    open();
    struct Case {
        const char* name;
        std::function<void(FirmService&)> script;
        QString shown;
        bool closes;
        bool signsOut;
    };
    // Each case gives the add answer, the expected HUD, whether the screen closes and whether the
    // sign-in ends; only code 102 signs out, and "sent" comes last because success closes the
    // screen.
    const Case cases[] = {
        {"refused", [](FirmService& s) { s.replyJson(kAdd, refusal("内容太短", 103)); }, "error:内容太短", false, false},
        {"failed", [](FirmService& s) { s.reply(kAdd, 502, "text/html", "bad gateway"); }, "error:发送失败", false, false},
        {"dropped", [](FirmService& s) { s.closeMidAnswer(kAdd, 200, "application/json", "{\"IsSuccess\":true}"); }, "error:发送失败", false, false},
        {"expired", [](FirmService& s) { s.replyJson(kAdd, refusal("请重新登录", 102)); }, "error:请重新登录", false, true},
        {"sent", [](FirmService& s) { s.replyJson(kAdd, QJsonObject{{"IsSuccess", true}, {"Msg", "谢谢"}}); }, "success:发送成功", true, false},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripting before each send replaces the answer the previous case used.
        c.script(services.main);
        send("快递员态度很好");
        ASSERT_TRUE(waitForHud(h, c.shown));
        // Each send shows exactly a sending status followed by one result message.
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:发送中...", c.shown}));
        EXPECT_EQ(services.main.requestCount(kAdd), ++sent) << "sent once";
        EXPECT_EQ(h.app()->navOne->topViewController() != screen, c.closes);
        EXPECT_EQ(loginPresented(), c.signsOut);
        EXPECT_EQ(SignInRecord::isLogin(), !c.signsOut);
        if (!c.closes) {
            EXPECT_EQ(screen->contentTextView->text(), "快递员态度很好");
        }
        h.advance(1.0);
        ProgressHUD::clearHistory();
        // After the sign-out the login is dismissed and the record restored so the next case sends
        // signed in again.
        if (c.signsOut) {
            h.tap(h.app()->loginVC->dismissBtn);
            signIn();
        }
    }
    EXPECT_TRUE(TestEnv::logLines().contains("谢谢")) << "every answer's Msg goes to the log";
}

TEST_F(Suggest, TypeListExpiryBringsUpTheLogin) {
    signIn();
    // Code 101 on the type list clears the stored record and presents the login as well as showing
    // the message.
    services.main.replyJson(kTypes, refusal("登录已过期", 101));
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    h.tap(h.visible<ToolViewController>()->linkButtons.at(1));
    ASSERT_TRUE(waitForHud(h, "error:登录已过期"));
    EXPECT_FALSE(SignInRecord::record().has_value());
    EXPECT_TRUE(loginPresented());
}

TEST_F(Suggest, LeavingWhileTheListIsOutIsHarmless) {
    services.main.replyJson(kTypes, typeList(5), 200, 300);
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    h.tap(h.visible<ToolViewController>()->linkButtons.at(1));
    // The weak pointer watches the screen without keeping it alive, so its expiry shows when the
    // last owner lets go.
    std::weak_ptr<ViewController> left = h.app()->navOne->topViewController()->sharedFromThis();
    h.app()->navOne->popViewControllerAnimated(false);
    h.settle();
    EXPECT_FALSE(left.expired()) << "the reply keeps the screen alive";
    // Once the pending reply is handled the screen is freed, and no HUD is left behind for it.
    ASSERT_TRUE(h.waitFor([&] { return left.expired(); }));
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);
}

TEST_F(Suggest, KeyboardScrollsTheForm) {
    open();
    // At the 568-point height the number field scrolls the form by 20 and the content view by 180.
    h.tap(screen->suggestTextFDId);
    EXPECT_EQ(screen->scrollview->contentOffset(), (Point{0, 20}));
    h.tap(screen->contentTextView);
    EXPECT_EQ(screen->scrollview->contentOffset(), (Point{0, 180}));
    h.tapAt(QPointF(200, 40)); // a tap anywhere off the fields puts the keyboard away
    EXPECT_EQ(Keyboard::current(), nullptr);
    EXPECT_EQ(screen->scrollview->contentOffset(), (Point{0, 0}));
    // The scroll view fills the screen below a 65-point top bar, unchanged by the keyboard.
    EXPECT_EQ(screen->scrollview->frame(), (Rect{0, 65, 320, 568 - 65}));
}

TEST_F(SmallSuggest, KeyboardScrollsTheFormFurther) {
    // With the list never answered, the content size can be measured before the grid exists.
    services.main.neverAnswer(kTypes);
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    h.tap(h.visible<ToolViewController>()->linkButtons.at(1));
    screen = h.visible<SuggestViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->scrollview->contentSize(), (Size{320, 588})) << "before the list arrives";
    EXPECT_EQ(screen->scrollview->frame(), (Rect{0, 65, 320, 480 - 65}));
    ASSERT_TRUE(services.main.waitForRequests(kTypes));
    // Releasing the held reply lets the grid load before the keyboard checks.
    services.main.releaseHeld();
    ASSERT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
    h.advance(1.0);
    struct Step {
        QWidget* tapped;
        Point offset;
    };
    for (const Step& s : {Step{screen->suggestTextFDId, {0, 110}}, Step{screen->contentTextView, {0, 270}}}) {
        // Each step starts from the top so its offset is measured from zero; both end 90 points
        // further than on the 568-point screen.
        screen->scrollview->setContentOffset(Point{0, 0});
        s.tapped == screen->suggestTextFDId ? void(screen->suggestTextFDId->becomeFirstResponder())
                                            : void(screen->contentTextView->becomeFirstResponder());
        h.settle();
        EXPECT_EQ(screen->scrollview->contentOffset(), s.offset);
    }
    // Calls the hide handler directly, without a tap that ends editing.
    screen->keyboardHide();
    EXPECT_EQ(screen->scrollview->contentOffset(), (Point{0, 100})) << "not back to the top";
}
