/*
 * Tests the address editor in add and change mode against a scripted main service, driving it only
 * through taps on its fields, its region picker wheels and its save button. EditorTest builds on
 * SignedInTest, and its SetUp registers an observer for the book's refresh notification. That
 * observer records the HUD history at the moment the notification goes out and whether an object
 * came with it, so tests can check whether the refresh was announced before or after the success
 * notice. openEditor sets the editor pointer that openPanel, turn, confirm and save all go
 * through, and turn and confirm need openPanel first. useRegionFixture is called before openEditor
 * wherever a test expects the fixture's codes, because the editor reads its first rows when it
 * opens.
 */
#include "AccountSupport.h"
#include "AddAddressViewController.h"
#include "AddressSupport.h"
#include "CommonAddressViewController.h"
#include "Keyboard.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "TestEnv.h"
#include "TouchTracker.h"
#include "UserDefaults.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace AddressSupport;
using AccountSupport::fill;
using AccountSupport::waitForHud;

namespace {

// Endpoint paths the scripted service is keyed by; replies, requestCount, lastRequest and
// waitForRequests all use these same strings.
const QString kShow = QStringLiteral("MA/Show.ashx");
const QString kAdd = QStringLiteral("MA/Add.ashx");
const QString kModify = QStringLiteral("MA/Modify.ashx");
const QString kDel = QStringLiteral("MA/Del.ashx");
const QString kList = QStringLiteral("MA/List.ashx");
// Eleven digits, so it passes the phone check; the cases below reject ten digits, the same number
// with a trailing space, and a 140 prefix.
const QString kValidPhone = QStringLiteral("13912345678");

// Reply body for the Show endpoint describing entry 77. The county is a parameter so change-mode
// cases can load a null or empty county; a change save sends these province, city and county codes
// back unless a region is confirmed.
QJsonObject shownEntry(const QJsonValue& county = "330106") {
    return QJsonObject{{"IsSuccess", true},
                       {"Msg", "成功"},
                       {"Data", QJsonObject{{"Address", "文三路 90 号"},
                                            {"City", "3301"},
                                            {"County", county},
                                            {"Default", 0},
                                            {"Id", 77},
                                            {"MemberId", 1024},
                                            {"Mobile", "13900139000"},
                                            {"Name", "林汐"},
                                            {"Province", "33"},
                                            {"UpdateTime", "2014-05-06"}}}};
}

// Each test gets a fresh signed-in app; the fields below live for one test only.
struct EditorTest : SignedInTest {
    // The height is handed to SignedInTest as the screen height; 568 is the default and
    // SmallScreenEditorTest passes 480.
    explicit EditorTest(double height = 568) : SignedInTest(height) {}
    AddAddressViewController* editor = nullptr;
    // What the HUD had shown when "refreshAddressList" went out, and with what object.
    QStringList hudAtRefresh;
    // True when the refresh notification carried an object; add mode expects one and change mode
    // expects none.
    bool refreshCarriedEditor = false;
    // Used only as the owner key of the notification registration, so the registration is tied to
    // this fixture.
    QObject observer;

    void SetUp() override {
        SignedInTest::SetUp();
        // The lambda captures this, so each notification overwrites both fields with the latest
        // values rather than adding to them.
        NotificationCenter::defaultCenter().addObserver(
            &observer, CommonAddressViewController::refreshNotification, [this](const std::any& object) {
                hudAtRefresh = h.hudHistory();
                refreshCarriedEditor = object.has_value();
            });
    }
    // A small region file of our own in place of the shipped one.
    void useRegionFixture() {
        // The file sits under the test's home directory, so each test writes its own copy.
        const QString path = TestEnv::homeDirectory() + "/fixture-regions.db";
        writeRegionFile(path);
        // Replaces the app's shared region database; an editor opened after this reads its
        // provinces, cities and counties from the fixture.
        h.app()->database = std::make_shared<Db>(path);
    }
    // The editor pushed as the book pushes it: add mode, or change mode for entry 77.
    void openEditor(bool change) {
        // Built from the storyboard scene, as the book builds it, rather than constructed
        // directly, so the scene's outlets are connected.
        auto screen =
            Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("addAddressVC");
        auto shared = std::dynamic_pointer_cast<AddAddressViewController>(screen);
        ASSERT_NE(shared, nullptr);
        // The editor's mode is set as a "YES"/"NO" text, not a bool.
        shared->setIsEdit(change ? "YES" : "NO");
        if (change) {
            // Only change mode gets an id and region names; the names are what the place label
            // shows after loading (checked in the change test).
            shared->setAddressId("77");
            shared->setProvinceName("浙江省");
            shared->setCityName("杭州市");
            shared->setCountryName("西湖区");
        }
        // Pushed without animation, and settle lets layout and queued work finish before fields
        // are read.
        h.app()->navOne->pushViewController(shared, false);
        h.settle();
        editor = shared.get();
        if (change) {
            // In change mode the editor asks for entry 77 on opening; waiting until the HUD is no
            // longer a status means the answer has been handled, and advance(1) lets its HUD run
            // down before the test continues.
            ASSERT_TRUE(services.main.waitForRequests(kShow));
            ASSERT_TRUE(h.waitFor([&] { return h.hudKind() != ProgressHUD::Kind::Status; }));
            h.advance(1);
        }
    }
    PickerView* picker() const {
        // Returns null until the panel has been made at least once, so callers assert on it after
        // openPanel.
        return editor->pickerPriceView ? editor->pickerPriceView->pricePicker : nullptr;
    }
    void openPanel() {
        h.tap(editor->chooseNewPlaceBtn);
        ASSERT_NE(picker(), nullptr);
        ASSERT_TRUE(editor->pickerPriceView->isShown());
    }
    // A finger on a row of a wheel.
    void turn(int component, int row) {
        // Taps the centre of the row's rectangle, mapped from picker to window coordinates, the
        // same way a finger would select that row.
        const Rect r = picker()->rectForRow(row, component);
        h.tapAt(picker()->mapTo(h.window(), QPoint(int(r.x + r.width / 2), int(r.y + r.height / 2))));
        // A tap on a row must select it; if this fails, the coordinates or the row count are off.
        ASSERT_EQ(picker()->selectedRowInComponent(component), row);
    }
    void confirm() { h.tap(editor->pickerPriceView->confirmBtn); }
    void save() {
        // History is cleared first so that hudHistory afterwards holds only what this save showed.
        ProgressHUD::clearHistory();
        h.tap(editor->confirmBtn);
    }
    QString code(const std::optional<AddAddressViewController::Region>& r) const {
        // An empty optional becomes "none", so a missing level shows up inside the concatenated
        // code strings the tests compare.
        return r ? r->value("code") : QString("none");
    }
};

struct SmallScreenEditorTest : EditorTest {
    // 480 is the small screen height; the editor's layout limits differ on it (see the
    // small-screen test).
    SmallScreenEditorTest() : EditorTest(480) {}
};

} // namespace

// Validation order is name, then phone, then region: each case below fails at exactly one step,
// and the notice shown is that step's.
TEST_F(EditorTest, AddChecksNameThenNumberThenRegionAndSendsNothingOnAFault) {
    openEditor(false);
    // Add mode shows its own title and keeps the detail placeholder label visible, with the place
    // label empty.
    EXPECT_EQ(editor->view()->findChild<Label*>("titleLabel")->text(), "新增地址");
    EXPECT_FALSE(editor->detailLabel->isHidden());
    EXPECT_EQ(editor->placeLabel->text(), "");
    struct Case {
        QString name, phone;
        bool region;
        QString notice;
    };
    // The first case has every field wrong, yet only the name notice appears, which shows the
    // check stops at the first fault.
    const Case cases[] = {
        {"", "12345", false, "请输入姓名"},
        {"", kValidPhone, true, "请输入姓名"},
        {"林汐", "", true, "请输入正确的手机号"},
        {"林汐", "1391234567", true, "请输入正确的手机号"},
        {"林汐", kValidPhone + " ", true, "请输入正确的手机号"},
        {"林汐", "14012345678", true, "请输入正确的手机号"},
        {"林汐", kValidPhone, false, "请选择所在地"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + "/" + c.phone).toStdString());
        fill(editor->nameTextFd, c.name);
        fill(editor->phoneTextFd, c.phone);
        // The region check goes by the place label's text, so setting the text is enough to pass
        // or fail that step here.
        editor->placeLabel->setText(c.region ? "浙江省/杭州市/西湖区" : "");
        save();
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:" + c.notice});
        // A notice-kind HUD leaves the kind None, unlike the status HUD a real save shows.
        EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None) << "the notice leaves touches free";
        // 1.5 lets each notice run out before the next case saves, so every history holds exactly
        // one entry.
        h.advance(1.5);
    }
    h.settle();
    // Not one of the seven faulty saves reached the service.
    EXPECT_EQ(services.main.requestCount(), 0);
}

// The form's fields, the region and the detail address show their texts and placeholders in
// one font and one colour each, in both modes.
TEST_F(EditorTest, TheFieldsShareOneFontAndTheirPlaceholdersOneGrey) {
    // Set before the loop because only the change iteration loads entry 77.
    services.main.replyJson(kShow, shownEntry());
    for (bool change : {false, true}) {
        SCOPED_TRACE(change ? "change" : "add");
        openEditor(change);
        const QFont font = editor->nameTextFd->font();
        EXPECT_EQ(editor->phoneTextFd->font(), font);
        EXPECT_EQ(editor->placeLabel->font(), font);
        EXPECT_EQ(editor->detailPlaceTextFd->font(), font);
        EXPECT_EQ(editor->detailLabel->font(), font);
        const QColor colour = editor->nameTextFd->textColor();
        EXPECT_EQ(editor->phoneTextFd->textColor(), colour);
        EXPECT_EQ(editor->placeLabel->textColor(), colour);
        EXPECT_EQ(editor->detailPlaceTextFd->textColor(), colour);
        // The detail label serves as the detail field's placeholder, so it carries the placeholder
        // grey, not the text colour.
        EXPECT_EQ(editor->detailLabel->textColor(), TextField::placeholderColor());
        EXPECT_EQ(editor->nameTextFd->lineEdit()->palette().color(QPalette::PlaceholderText),
                  TextField::placeholderColor());
        // Screenshots are taken only when the screenshot directory variable is set, so ordinary
        // runs skip them.
        const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
        if (!shots.isEmpty()) h.screenshot(shots + (change ? "/editor-change.png" : "/editor-add.png"));
        // Popped so the next iteration pushes a fresh editor in the other mode.
        h.app()->navOne->popViewControllerAnimated(false);
        h.settle();
    }
}

// In add mode a save sends the codes of the region confirmed on the panel, announces the refresh
// while the status HUD is still up, then shows the success notice and closes.
TEST_F(EditorTest, AddSendsTheConfirmedRegionsCodesAndAnnouncesBeforeItsNotice) {
    services.main.replyJson(kAdd, QJsonObject{{"IsSuccess", true}, {"Msg", "添加成功"}, {"Code", 0}});
    openEditor(false);
    openPanel();
    // The shipped region file: Hebei is the third province, its first city Shijiazhuang.
    turn(0, 2);
    EXPECT_EQ(editor->placeLabel->text(), "") << "turning alone changes no label";
    confirm();
    EXPECT_FALSE(editor->pickerPriceView->isShown());
    EXPECT_EQ(editor->placeLabel->text(), "河北省/石家庄市/长安区");
    // The name keeps its spaces on the wire, as the expected form shows.
    fill(editor->nameTextFd, " 林 汐 ");
    fill(editor->phoneTextFd, kValidPhone);
    save();
    EXPECT_EQ(h.hudHistory().value(0), "status:添加中...");
    ASSERT_TRUE(services.main.waitForRequests(kAdd));
    const WireRequest add = services.main.lastRequest(kAdd);
    // An empty detail field still sends an address key, with an empty value, and default goes as
    // "0".
    EXPECT_EQ(add.form, (QMap<QString, QString>{{"token", kToken},
                                                {"mid", kMemberId},
                                                {"name", " 林 汐 "},
                                                {"mobile", kValidPhone},
                                                {"province", "13"},
                                                {"city", "1301"},
                                                {"county", "130102"},
                                                {"address", ""},
                                                {"default", "0"}}));
    // The body lists its keys in alphabetical order, so this prefix pins both the order and the
    // values.
    EXPECT_TRUE(add.body.startsWith("address=&city=1301&county=130102&default=0&mid=1024&mobile="))
        << add.body.constData();
    ASSERT_TRUE(waitForHud(h, "success:添加成功"));
    // Only the status was in the history when the refresh went out, so the announcement came
    // before the success notice.
    EXPECT_EQ(hudAtRefresh, QStringList{"status:添加中..."}) << "announced before the success notice";
    EXPECT_TRUE(refreshCarriedEditor);
    // After a successful add the editor leaves the top of the stack.
    EXPECT_NE(h.app()->navOne->topViewController(), editor) << "it closes";
    EXPECT_EQ(services.main.requestCount(kAdd), 1);
}

// With the fixture's two provinces, moving a higher wheel resets the lower ones to their first
// rows. A city with no counties leaves the county wheel empty and sends -1 as the county.
TEST_F(EditorTest, LowerWheelsFollowTheHigherOnesAndACityWithoutCountiesSendsMinusOne) {
    services.main.replyJson(kAdd, QJsonObject{{"IsSuccess", true}, {"Msg", "添加成功"}});
    useRegionFixture();
    openEditor(false);
    // Opening already picks the first row on every level: "91" + "9101" + "910101" is the
    // fixture's first province, first city and first county.
    EXPECT_EQ(code(editor->provinceDic) + code(editor->cityDic) + code(editor->countryDic), "919101910101");
    openPanel();
    EXPECT_EQ(picker()->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(picker()->numberOfRowsInComponent(2), 2);
    // The county wheel's second row gives the second county of city 9101.
    turn(2, 1);
    EXPECT_EQ(code(editor->countryDic), "910102");

    // A city without counties: an empty county wheel, nothing chosen there.
    turn(1, 1);
    EXPECT_EQ(code(editor->cityDic), "9102");
    EXPECT_EQ(picker()->numberOfRowsInComponent(2), 0);
    // With no rows, the county wheel selects -1, and countryDic is empty rather than holding a
    // stale county.
    EXPECT_EQ(picker()->selectedRowInComponent(2), -1);
    EXPECT_EQ(code(editor->countryDic), "none");

    // Another province: its first city and that city's first county, on the wheels too.
    turn(0, 1);
    EXPECT_EQ(code(editor->cityDic) + "/" + code(editor->countryDic), "9201/920101");
    EXPECT_EQ(picker()->selectedRowInComponent(1), 0);
    EXPECT_EQ(picker()->selectedRowInComponent(2), 0);
    turn(0, 0);
    EXPECT_EQ(code(editor->cityDic) + "/" + code(editor->countryDic), "9101/910101");
    // Going back to province 91 does not bring back city row 1 chosen earlier; every province
    // change starts again at row 0.
    EXPECT_EQ(picker()->selectedRowInComponent(1), 0) << "the city turned before is not held";
    EXPECT_EQ(picker()->numberOfRowsInComponent(2), 2);

    // Cancel keeps the label and puts back the rows it had when it opened, wheels included.
    turn(1, 1);
    // Cancelling restores the held region and its rows, as they were when the panel opened, and
    // leaves the label empty because nothing was confirmed.
    h.tap(editor->pickerPriceView->cancelBtn);
    EXPECT_FALSE(editor->pickerPriceView->isShown());
    EXPECT_EQ(editor->placeLabel->text(), "");
    EXPECT_EQ(code(editor->provinceDic) + code(editor->cityDic) + code(editor->countryDic), "919101910101");
    PickerPriceView* panel = editor->pickerPriceView;
    openPanel();
    // The same panel object is reused on every later open.
    EXPECT_EQ(editor->pickerPriceView, panel) << "made once";
    EXPECT_EQ(picker()->selectedRowInComponent(1), 0);
    EXPECT_EQ(picker()->numberOfRowsInComponent(2), 2);

    // A confirm is where the panel opens again.
    turn(1, 1);
    // Once a confirm has happened, reopening the panel shows that confirmed city row rather than
    // row 0.
    confirm();
    openPanel();
    EXPECT_EQ(picker()->selectedRowInComponent(1), 1);
    confirm();
    // With no county, the label has only two parts.
    EXPECT_EQ(editor->placeLabel->text(), "东岚省/无县市");

    fill(editor->nameTextFd, "林汐");
    fill(editor->phoneTextFd, kValidPhone);
    editor->detailPlaceTextFd->setText("港湾路 1 号");
    save();
    ASSERT_TRUE(services.main.waitForRequests(kAdd));
    const WireRequest add = services.main.lastRequest(kAdd);
    EXPECT_EQ(add.form.value("province"), "91");
    EXPECT_EQ(add.form.value("city"), "9102");
    // A region without a county sends "-1", not an empty value.
    EXPECT_EQ(add.form.value("county"), "-1");
    EXPECT_EQ(add.form.value("address"), "港湾路 1 号");
    // The answer comes to this test's app, not to the next one's.
    ASSERT_TRUE(waitForHud(h, "success:添加成功"));
}

// Turning the wheels and cancelling leaves the region the label shows, and that is what a
// save sends.
TEST_F(EditorTest, ACancelledPanelPutsBackTheRegionTheLabelShows) {
    services.main.replyJson(kAdd, QJsonObject{{"IsSuccess", true}, {"Msg", "添加成功"}});
    useRegionFixture();
    openEditor(false);
    openPanel();
    turn(2, 1);
    confirm();
    ASSERT_EQ(editor->placeLabel->text(), "东岚省/潮安市/南湾区");

    openPanel();
    turn(0, 1);
    // Turning the wheel changes the held codes at once, before any confirm, which is why cancel
    // has to put them back.
    EXPECT_EQ(code(editor->provinceDic), "92");
    h.tap(editor->pickerPriceView->cancelBtn);
    EXPECT_EQ(editor->placeLabel->text(), "东岚省/潮安市/南湾区");
    EXPECT_EQ(code(editor->provinceDic) + "/" + code(editor->cityDic) + "/" + code(editor->countryDic),
              "91/9101/910102");
    // Fixture province 91 has two cities, so two rows here means the city list was restored with
    // the province.
    EXPECT_EQ(editor->cityArray.size(), 2) << "the wheels' lists come back with their rows";
    openPanel();
    EXPECT_EQ(picker()->selectedRowInComponent(0), 0);
    // Row 1 is the county 910102 confirmed earlier.
    EXPECT_EQ(picker()->selectedRowInComponent(2), 1) << "the wheels show the rows held";
    h.tap(editor->pickerPriceView->cancelBtn);

    fill(editor->nameTextFd, "林汐");
    fill(editor->phoneTextFd, kValidPhone);
    save();
    ASSERT_TRUE(services.main.waitForRequests(kAdd));
    const WireRequest add = services.main.lastRequest(kAdd);
    // The save sends the restored codes, not the province 92 turned to before the cancel.
    EXPECT_EQ(add.form.value("province") + "/" + add.form.value("city") + "/" + add.form.value("county"),
              "91/9101/910102");
    ASSERT_TRUE(waitForHud(h, "success:添加成功"));
}

// Change mode sends back the loaded entry's codes unless a region was confirmed on the panel; a
// cancelled panel counts as untouched. The detail text is sent as typed, except that an empty one
// goes out as a single space.
TEST_F(EditorTest, ChangeLoadsTheEntryAndSendsItsCodesBackUnlessARegionIsConfirmed) {
    struct Case {
        const char* why;
        QJsonValue loadedCounty;
        // picks 1 turns the fixture's city wheel to 9102, which has no counties, and confirms; 2
        // does the same turn and then cancels.
        int picks; // 0: panel untouched, 1: confirmed a city without counties, 2: cancelled
        QString detail;
        QMap<QString, QString> region; // province, city, county, address as sent
    };
    // The loaded county goes back as it arrived ("" stays ""), except that a null county becomes
    // "-1".
    const Case cases[] = {
        {"untouched",
         "330106",
         0,
         "文三路 90 号",
         {{"province", "33"}, {"city", "3301"}, {"county", "330106"}, {"address", "文三路 90 号"}}},
        {"emptied detail",
         "330106",
         0,
         "",
         {{"province", "33"}, {"city", "3301"}, {"county", "330106"}, {"address", " "}}},
        {"no county loaded",
         QJsonValue::Null,
         0,
         "x",
         {{"province", "33"}, {"city", "3301"}, {"county", "-1"}, {"address", "x"}}},
        {"an empty county",
         "",
         0,
         "x",
         {{"province", "33"}, {"city", "3301"}, {"county", ""}, {"address", "x"}}},
        {"a region confirmed",
         "330106",
         1,
         "x",
         {{"province", "91"}, {"city", "9102"}, {"county", "-1"}, {"address", "x"}}},
        {"the panel cancelled",
         "330106",
         2,
         "x",
         {{"province", "33"}, {"city", "3301"}, {"county", "330106"}, {"address", "x"}}},
    };
    // The fixture is used so that the confirmed case yields known codes: 91, 9102 and -1.
    useRegionFixture();
    services.main.replyJson(kModify, QJsonObject{{"IsSuccess", true}, {"Msg", "修改成功"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Requests are cleared each time so that lastRequest and waitForRequests see only this
        // case's traffic.
        services.main.clearRequests();
        services.main.replyJson(kShow, shownEntry(c.loadedCounty));
        openEditor(true);
        // The load asks only for the token, the member id and the entry id.
        EXPECT_EQ(services.main.lastRequest(kShow).form,
                  (QMap<QString, QString>{{"token", kToken}, {"mid", kMemberId}, {"id", "77"}}));
        EXPECT_EQ(editor->view()->findChild<Label*>("titleLabel")->text(), "编辑地址");
        // In change mode the detail placeholder label starts hidden because the field is already
        // filled.
        EXPECT_TRUE(editor->detailLabel->isHidden());
        EXPECT_EQ(editor->nameTextFd->text(), "林汐");
        EXPECT_EQ(editor->phoneTextFd->text(), "13900139000");
        EXPECT_EQ(editor->detailPlaceTextFd->text(), "文三路 90 号");
        EXPECT_EQ(editor->placeLabel->text(), "浙江省/杭州市/西湖区");
        if (c.picks > 0) {
            openPanel();
            turn(1, 1);
            if (c.picks == 1)
                confirm();
            else
                h.tap(editor->pickerPriceView->cancelBtn);
        }
        editor->detailPlaceTextFd->setText(c.detail);
        save();
        EXPECT_EQ(h.hudHistory().value(0), "status:修改中...");
        ASSERT_TRUE(services.main.waitForRequests(kModify));
        QMap<QString, QString> expected{{"token", kToken}, {"mid", kMemberId},        {"id", "77"},
                                        {"name", "林汐"},  {"mobile", "13900139000"}, {"default", "0"}};
        // QMap::insert with a map overwrites the shared keys, so each case supplies only the
        // region and the address.
        expected.insert(c.region);
        EXPECT_EQ(services.main.lastRequest(kModify).form, expected);
        // The editor closes only after the save succeeds; waiting for that keeps the next
        // iteration's push from racing it.
        ASSERT_TRUE(h.waitFor([&] { return h.app()->navOne->topViewController() != editor; }));
        // In change mode the success notice is already in the history when the refresh goes out,
        // the opposite of add mode.
        EXPECT_EQ(hudAtRefresh, (QStringList{"status:修改中...", "success:修改成功"}))
            << "announced after the notice";
        EXPECT_FALSE(refreshCarriedEditor);
        h.advance(1);
    }
}

// When the entry fails to load, the form stays empty and any later save shows a failure notice
// without sending. A load refused because the sign-in expired also signs the member out and
// presents the login stack.
TEST_F(EditorTest, AnEntryThatDidNotLoadIsNeverSavedAndAnExpiredSignInEndsThere) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString hud;
        bool signedOut;
    };
    // A refusal shows the server's Msg; a success without Data and a 500 both show the same
    // generic load-failure error.
    const Case cases[] = {
        {"a refusal", 200, R"({"IsSuccess":false,"Code":103,"Msg":"地址不存在"})", "error:地址不存在", false},
        {"a success without an entry", 200, R"({"IsSuccess":true,"Data":null})", "error:加载失败", false},
        {"a server error", 500, "oops", "error:加载失败", false},
        {"an expired sign-in", 200, R"({"IsSuccess":false,"Code":101,"Msg":"请重新登录"})",
         "error:请重新登录", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Signed in again each round, because the expired case leaves the member signed out.
        signIn();
        services.main.clearRequests();
        services.main.reply(kShow, c.status, "application/json", c.body);
        ProgressHUD::clearHistory();
        openEditor(true);
        EXPECT_EQ(h.hudHistory().last(), c.hud);
        EXPECT_EQ(editor->nameTextFd->text(), "") << "the form stays empty";
        EXPECT_EQ(SignInRecord::isLogin(), !c.signedOut);
        EXPECT_EQ(h.app()->loginNv->presentingViewController() != nullptr, c.signedOut);
        // The login stack is dismissed before filling the form, so taps reach the editor.
        if (c.signedOut) h.app()->loginNv->dismissViewControllerAnimated(false);
        h.advance(1);

        // Filled by hand and saved: nothing goes out for an entry that is not there.
        fill(editor->nameTextFd, "林汐");
        fill(editor->phoneTextFd, kValidPhone);
        editor->placeLabel->setText("浙江省/杭州市/西湖区");
        save();
        h.settle();
        // The name, phone and region checks all pass, yet the save still stops at one notice
        // because no entry was loaded.
        EXPECT_EQ(h.hudHistory(), QStringList{"notice:修改失败"});
        EXPECT_EQ(services.main.requestCount(kModify), 0);
        if (c.signedOut) {
            // In the expired case the failed save presents the login stack once more.
            EXPECT_NE(h.app()->loginNv->presentingViewController(), nullptr)
                << "the member is asked to sign in";
            h.app()->loginNv->dismissViewControllerAnimated(false);
        }
        // Popping to the root and advancing two units clears the stack and lets the HUDs run out
        // before the next case.
        h.app()->navOne->popToRootViewControllerAnimated(false);
        h.advance(2);
    }
}

// A refused or failed add keeps the editor on top with its input intact and announces nothing;
// each case sends exactly one request.
TEST_F(EditorTest, ARefusedOrFailedSaveKeepsTheScreenAndItsInput) {
    struct Case {
        const char* why;
        int status;
        QByteArray body;
        QString hud;
    };
    // A refusal shows the server's Msg, while a 503 with an empty body shows the generic
    // add-failure error.
    const Case cases[] = {
        {"refused", 200, R"({"IsSuccess":false,"Code":0,"Msg":"地址已满"})", "error:地址已满"},
        {"server error", 503, "", "error:添加地址失败"},
    };
    openEditor(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        services.main.reply(kAdd, c.status, "application/json", c.body);
        fill(editor->nameTextFd, "林汐");
        fill(editor->phoneTextFd, kValidPhone);
        // Opening and confirming without turning accepts the first rows on every level, which is
        // enough to pass the region check.
        openPanel();
        confirm();
        save();
        ASSERT_TRUE(waitForHud(h, c.hud));
        EXPECT_EQ(h.app()->navOne->topViewController(), editor);
        EXPECT_EQ(editor->nameTextFd->text(), "林汐");
        EXPECT_TRUE(hudAtRefresh.isEmpty()) << "nothing announced";
        h.advance(1);
    }
    // One request per case: neither outcome retried.
    EXPECT_EQ(services.main.requestCount(kAdd), 2);
}

// Focusing the detail field moves the form from y 64 up to 0; ending the edit moves it back. The
// placeholder label shows again only if the field is empty when editing ends.
TEST_F(EditorTest, TheDetailAddressSlidesTheFormUpToTheTopAndBack) {
    openEditor(false);
    EXPECT_EQ(editor->belowView->frame().y, 64);
    h.tap(editor->nameTextFd);
    EXPECT_EQ(editor->belowView->frame().y, 64) << "the name field never moves the form";
    h.tap(editor->detailPlaceTextFd);
    ASSERT_TRUE(editor->detailPlaceTextFd->isFirstResponder());
    EXPECT_TRUE(editor->detailLabel->isHidden());
    EXPECT_EQ(editor->belowView->frame().y, 0);
    QTest::keyClicks(editor->detailPlaceTextFd->editor(), "A");
    // A tap near the top of the screen, outside the fields, ends the editing.
    h.tapAt(QPointF(160, 20));
    EXPECT_FALSE(editor->detailPlaceTextFd->isFirstResponder());
    EXPECT_EQ(editor->belowView->frame().y, 64);
    EXPECT_TRUE(editor->detailLabel->isHidden()) << "text typed: the placeholder stays away";
    // Text is cleared without focus, so the placeholder can only come back at the next end of
    // editing.
    editor->detailPlaceTextFd->setText("");
    h.tap(editor->detailPlaceTextFd);
    h.tapAt(QPointF(160, 20));
    EXPECT_FALSE(editor->detailLabel->isHidden());
}

// On the 480 screen the detail field lifts the form to -22 rather than 0, and the region sheet
// sits on the screen's bottom edge.
TEST_F(SmallScreenEditorTest, OnTheSmallScreenTheFormStopsBelowTheBar) {
    openEditor(false);
    h.tap(editor->detailPlaceTextFd);
    EXPECT_EQ(editor->belowView->frame().y, -22);
    openPanel();
    // upView's top is the screen height minus 260, so with 480 it is at 220.
    EXPECT_EQ(editor->pickerPriceView->upView->frame().y, 480 - 260)
        << "the sheet sits on the screen's bottom";
    confirm();
    // Opening the panel is followed here by the form back at 64 once confirm closes it.
    EXPECT_EQ(editor->belowView->frame().y, 64);
}

// A member adds an address with the region picker, finds it in the book, changes it,
// swipes it open and deletes it.
TEST_F(EditorTest, AnAddressIsAddedChangedAndDeletedThroughTheBook) {
    // The List answer is built from listed at request time, since the lambda captures it by
    // reference; the test sets listed before each save so the book's refresh sees the new state.
    QJsonArray listed;
    services.main.replyBy("MA/List.ashx", [&listed](const WireRequest&) {
        return FirmService::Answer{200, "application/json", QJsonDocument(listAnswer(listed)).toJson(), {}};
    });
    services.main.replyJson(kAdd, QJsonObject{{"IsSuccess", true}, {"Msg", "添加成功"}});
    services.main.replyJson(kModify, QJsonObject{{"IsSuccess", true}, {"Msg", "修改成功"}});
    services.main.replyJson(kDel, QJsonObject{{"IsSuccess", true}, {"Msg", "删除成功"}});
    services.main.replyJson(kShow, shownEntry());
    CommonAddressViewController* book = openBook(h);
    // The first list is empty, so the book shows its no-addresses notice.
    ASSERT_TRUE(waitForHud(h, "notice:暂无常用地址信息"));

    h.tap(book->addBtn);
    // The add button pushes the editor; the test takes whatever screen is visible and checks its
    // type.
    editor = dynamic_cast<AddAddressViewController*>(h.visibleScreen());
    ASSERT_NE(editor, nullptr);
    fill(editor->nameTextFd, "林汐");
    fill(editor->phoneTextFd, kValidPhone);
    h.tap(editor->detailPlaceTextFd);
    QTest::keyClicks(editor->detailPlaceTextFd->editor(), "Wensan Road 90");
    h.advance(1);
    openPanel();
    turn(0, 2);
    const QString shots = qEnvironmentVariable("TORVASK_SCREENSHOT_DIR");
    if (!shots.isEmpty()) h.screenshot(shots + "/editor-with-picker.png");
    confirm();
    // Set before save so the refresh that follows the add finds one entry.
    listed = {entry("77", "林汐")};
    save();
    ASSERT_TRUE(h.waitFor([&] { return h.visibleScreen() == book && book->commonAddressArray.size() == 1; }));
    // The book's reload after the add shows its refreshing status.
    EXPECT_TRUE(h.hudHistory().contains("status:刷新中..."));
    h.advance(1);

    // Dragging the row sideways reveals its right-hand buttons: the first opens the editor in
    // change mode, the second deletes.
    dragBookRow(book, 0, 300, 100);
    h.tap(bookCell(book, 0)->rightUtilityButtons.at(0));
    editor = dynamic_cast<AddAddressViewController*>(h.visibleScreen());
    ASSERT_NE(editor, nullptr);
    // The editor loads entry 77 through Show; waiting for the name means the load has been
    // handled.
    ASSERT_TRUE(h.waitFor([&] { return editor->nameTextFd->text() == "林汐"; }));
    h.advance(1);
    fill(editor->nameTextFd, "林汐汐");
    listed = {entry("77", "林汐汐")};
    save();
    // The book shows the new name only after its refresh, which reads the updated listed.
    ASSERT_TRUE(h.waitFor([&] {
        return h.visibleScreen() == book && bookCell(book, 0) &&
               bookCell(book, 0)->nameLabel->text() == "林汐汐";
    }));
    EXPECT_EQ(services.main.lastRequest(kModify).form.value("name"), "林汐汐");
    h.advance(1);

    dragBookRow(book, 0, 300, 100);
    h.tap(bookCell(book, 0)->rightUtilityButtons.at(1));
    // The deletion is complete when the book's list is empty, and the Del request carries id 77.
    ASSERT_TRUE(h.waitFor([&] { return book->commonAddressArray.isEmpty(); }));
    EXPECT_EQ(services.main.lastRequest(kDel).form.value("id"), "77");
}

// Answers that arrive after the editor has been popped still act on it, but never pop the book.
// The Show and Modify replies are delayed so that the pops happen first.
TEST_F(EditorTest, AnswersThatArriveAfterTheEditorLeftNeverCloseTheBook) {
    services.main.replyJson(kList, listAnswer({}));
    services.main.reply(kShow, 200, "application/json", QJsonDocument(shownEntry()).toJson(), 300);
    services.main.reply(kModify, 200, "application/json", R"({"IsSuccess":true,"Msg":"修改成功"})", 300);
    CommonAddressViewController* book = openBook(h);
    // Waits until the book's first list has been answered, so that the later count of 2 means a
    // refresh.
    ASSERT_TRUE(h.waitFor(
        [&] { return services.main.requestCount(kList) == 1 && h.hudKind() != ProgressHUD::Kind::Status; }));

    // The entry comes after its screen was taken away: it fills the form out of sight.
    auto screen =
        Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("addAddressVC");
    auto shared = std::dynamic_pointer_cast<AddAddressViewController>(screen);
    shared->setIsEdit("YES");
    shared->setAddressId("77");
    h.app()->navOne->pushViewController(shared, false);
    // Popped at once, before the delayed entry answers; the form still fills out of sight.
    h.app()->navOne->popViewControllerAnimated(false);
    ASSERT_TRUE(h.waitFor([&] { return shared->nameTextFd->text() == "林汐"; }));

    // A change saved just before leaving: the book hears of it and stays open.
    h.app()->navOne->pushViewController(shared, false);
    shared->placeLabel->setText("浙江省/杭州市/西湖区");
    // The region label is set by hand because this editor was given no region names; the name and
    // phone come from the late load.
    h.tap(shared->confirmBtn);
    ASSERT_TRUE(services.main.waitForRequests(kModify));
    // Popped while the Modify answer is still on its way.
    h.app()->navOne->popViewControllerAnimated(false);
    // The save's refresh still reaches the book, which asks for its list a second time.
    ASSERT_TRUE(h.waitFor([&] { return services.main.requestCount(kList) == 2; }));
    h.settle();
    // The late answer does not pop the book, and Modify went out once.
    EXPECT_EQ(h.app()->navOne->topViewController(), book);
    EXPECT_EQ(services.main.requestCount(kModify), 1);
}
