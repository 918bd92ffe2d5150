// The demo's stand-in of the firm's services (what `./run --demo` starts), in this process on
// its loopback address, with the real app walked along the roads a demo user takes: every
// request answered (none unknown or refused), no error on screen.
#include "AccountSupport.h"
#include "ActiveNewsViewController.h"
#include "AddAddressViewController.h"
#include "CommonAddressViewController.h"
#include "CustomAnnotationView.h"
#include "DBMessage.h"
#include "DemoServices.h"
#include "ExpressDetailViewController.h"
#include "HomeSupport.h"
#include "HttpClient.h"
#include "LoginViewController.h"
#include "MD5.h"
#include "MapTileCache.h"
#include "MapTileLoader.h"
#include "MapView.h"
#include "MemberSupport.h"
#include "MyExpressViewController.h"
#include "PointsSupport.h"
#include "RefreshFooterView.h"
#include "RefreshHeaderView.h"
#include "SampleData.h"
#include "SegmentedControl.h"
#include "ServiceDetailViewController.h"
#include "ServiceListPointViewController.h"
#include "ServicePointViewController.h"
#include "Settings.h"
#include "SignInRecord.h"
#include "StatequeryViewController.h"
#include "TextView.h"
#include "TouchTracker.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using AccountSupport::waitForHud;

namespace {

// The harness's day: the stand-in's sample dates follow it.
const QDate kToday(2026, 12, 14);

// Starts DemoServices on the loopback address with the harness's day, so the sample waybill dates
// follow that day, and holds an app harness that is not yet launched. SetUp copies the services'
// settings into the app before launch and resets the tile loader and disk cache, so map tiles load
// fresh. TearDown compares the requests the services could not answer with expectedMisses and
// rejects any error or notice shown on screen.
class Demo : public ::testing::Test {
protected:
    // services is declared before h, so the services exist before the harness is built.
    Demo() : services(TestEnv::loopbackAddress(), kToday), h(AccountSupport::unlaunched()) {}

    void SetUp() override {
        ASSERT_TRUE(services.started()) << services.failure().toStdString();
        // The settings are copied before launchPastGuide, so the app that launches already uses
        // them.
        for (auto [key, value] : services.appSettings().asKeyValueRange())
            Settings::set(key, value);
        MapTileLoader::shared().reset();
        MapTileCache::shared().clearDisk();
        AccountSupport::launchPastGuide(h);
        // Launch messages are dropped here so that TearDown judges only this test's HUD history.
        ProgressHUD::clearHistory();
    }

    // Nothing the stand-in was asked went unanswered (but what a test expects); nothing on
    // screen was an error.
    void TearDown() override {
        EXPECT_EQ(services.misses(), expectedMisses);
        // Entries have the form kind:text, as in "success:…" below, so the pattern catches every
        // error or notice.
        EXPECT_TRUE(h.hudHistory().filter(QRegularExpression("^(error|notice):")).isEmpty())
            << h.hudHistory().join(", ").toStdString();
    }

    // Signs in as a user does: the member's tab brings the login screen up.
    void signIn() {
        LoginViewController* login = AccountSupport::openLoginFromMemberTab(h);
        ASSERT_NE(login, nullptr);
        h.type(login->phoneNumberTextFd, SampleData::kPhone);
        h.type(login->passwordTextFd, SampleData::kPassword);
        h.tap(login->loginBtn);
        // Signing in is done once the stored record has a non-empty Id and the member screen
        // shows.
        ASSERT_TRUE(h.waitFor([] { return !SignInRecord::value("Id").value_or(QString()).isEmpty(); }));
        ASSERT_TRUE(h.waitFor([this] { return h.visible<MyExpressViewController>() != nullptr; }));
        h.advance(1); // the login's notice fades
    }

    // The HUD counts as down whenever it shows anything other than a Status message.
    static bool hudDown() { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }
    bool hudEnded() { return h.waitFor(hudDown); }

    void back() {
        // leftBtn is found by object name on the visible screen, then navigation is allowed to
        // settle.
        h.tap(h.visibleScreen()->view()->findChild<Button*>("leftBtn"));
        h.settle();
    }

    DemoServices services;
    AppHarness h;
    // Requests the services are expected to leave unanswered; empty unless a test sets it, and
    // checked in TearDown.
    QStringList expectedMisses;
};

} // namespace

TEST_F(Demo, SignsInAndKeepsAnAddressAddedToTheBook) {
    signIn();
    auto* page = h.visible<MyExpressViewController>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->phoneLabel->text(), SampleData::kPhone);
    EXPECT_EQ(page->nameLabel->text(), SampleData::kNickName);

    // The version the app has is the newest.
    MemberSupport::tapRow(h, page->myExpressTableView, 3);
    ASSERT_TRUE(waitForHud(h, "success:您使用的是最新版本!"));
    h.advance(1);

    MemberSupport::tapRow(h, page->myExpressTableView, 0);
    auto* book = h.visible<CommonAddressViewController>();
    ASSERT_NE(book, nullptr);
    const int sample = int(SampleData::addressBook().size());
    // Waiting for the sample count with the HUD gone gives the baseline that the +1 checks below
    // compare against.
    ASSERT_TRUE(h.waitFor([&] { return book->commonAddressArray.size() == sample && hudDown(); }));

    h.tap(book->addBtn);
    auto* editor = h.visible<AddAddressViewController>();
    ASSERT_NE(editor, nullptr);
    AccountSupport::fill(editor->nameTextFd, "林汐");
    AccountSupport::fill(editor->phoneTextFd, "13912345678");
    h.tap(editor->detailPlaceTextFd);
    QTest::keyClicks(editor->detailPlaceTextFd->editor(), "Wensan Road 90");
    h.tap(editor->chooseNewPlaceBtn);
    ASSERT_NE(editor->pickerPriceView, nullptr);
    // The label check below shows which three-level place rows 10 and 0 select.
    PointsSupport::pick(editor->pickerPriceView->pricePicker, 10, 0); // 浙江省, then 杭州市 and 上城区
    h.tap(editor->pickerPriceView->confirmBtn);
    EXPECT_EQ(editor->placeLabel->text(), "浙江省/杭州市/上城区");
    h.tap(editor->confirmBtn);
    // Success means the editor returned to the book and the book grew by one, with the new entry
    // last.
    ASSERT_TRUE(h.waitFor(
        [&] { return h.visibleScreen() == book && book->commonAddressArray.size() == sample + 1; }));
    EXPECT_EQ(book->commonAddressArray.last().name, "林汐");
    EXPECT_EQ(book->commonAddressArray.last().countryName, "上城区");
    h.advance(1);

    // Kept: the book opened again lists it.
    back();
    MemberSupport::tapRow(h, page->myExpressTableView, 0);
    book = h.visible<CommonAddressViewController>();
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(h.waitFor([&] { return book->commonAddressArray.size() == sample + 1 && hudDown(); }));
    EXPECT_EQ(book->commonAddressArray.last().address, "Wensan Road 90");
    h.advance(1);
}

TEST_F(Demo, TheStatusListPagesAndARowIsTracked) {
    signIn();
    h.tap(h.tabs()->buttons().at(0));
    h.tap(HomeSupport::home(h)->itemButtons.at(0));
    auto* list = h.visible<StatequeryViewController>();
    ASSERT_NE(list, nullptr);
    const QList<SampleData::Waybill> sent = SampleData::sentWaybills(kToday);
    // More than 20 rows means a second page exists, and the first load is expected to give exactly
    // 20.
    ASSERT_GT(sent.size(), 20) << "the sample needs a second page";
    auto loaded = [&](int rows) {
        return h.waitFor([&] {
            return list->stateQueryArray.size() == rows && !list->refreshHeader->isRefreshing() &&
                   !list->refreshFooter->isRefreshing();
        });
    };
    ASSERT_TRUE(loaded(20));
    // Scrolling to the bottom and then dragging up 200 pixels over 1000 ms triggers the footer's
    // load of the remaining rows.
    list->statequeryTableView->setContentOffset(list->statequeryTableView->maximumContentOffset());
    TouchTracker::simulateDrag(h.window(), {160, 500}, {160, 300}, 1000);
    ASSERT_TRUE(loaded(int(sent.size())));
    // The last row matching the last sample shows that the pages arrive in sample order.
    EXPECT_EQ(list->stateQueryArray.last().billcode, sent.last().code);

    list->statequeryTableView->setContentOffset({0, 0});
    h.settle();
    // Row 3 is compared with sent[3], which relies on the list order matching the sample order.
    MemberSupport::tapRow(h, list->statequeryTableView, 3);
    auto* detail = h.visible<ExpressDetailViewController>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(
        h.waitFor([&] { return detail->dataSourceArray.size() == sent[3].steps.size() && hudDown(); }));
}

TEST_F(Demo, AServicePointShowsOnItsMapAndIsFollowed) {
    signIn();
    h.tap(h.tabs()->buttons().at(0));
    h.tap(HomeSupport::home(h)->itemButtons.at(2));
    auto* search = PointsSupport::top<ServicePointViewController>(h);
    ASSERT_NE(search, nullptr);
    PointsSupport::chooseRegion(h, search, 10, 0, 0); // 浙江省/杭州市/上城区
    h.tap(search->searchBtn);
    ServiceListPointViewController* list = nullptr;
    ASSERT_TRUE(h.waitFor([&] {
        list = PointsSupport::top<ServiceListPointViewController>(h);
        return list != nullptr;
    }));
    ASSERT_FALSE(list->dataSourceArray().isEmpty());
    const auto chosen = list->dataSourceArray().first().name;
    h.advance(1);

    MemberSupport::tapRow(h, list->serviceListTableView, 0);
    auto* detail = PointsSupport::top<ServiceDetailViewController>(h);
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(hudEnded());
    // pointAnnotation appears only after the point's address has been geocoded to one place.
    ASSERT_TRUE(h.waitFor([&] { return detail->pointAnnotation != nullptr; }))
        << "the geocoder found no one place";
    auto* pin =
        qobject_cast<CustomAnnotationView*>(detail->mapView->viewForAnnotation(detail->pointAnnotation));
    ASSERT_NE(pin, nullptr);
    // grab() renders the map on each poll so that tiles are requested and drawn; the wait ends
    // once every needed tile is drawn.
    ASSERT_TRUE(h.waitFor([&] {
        detail->mapView->grab();
        return detail->mapView->tilesNeeded() > 0 &&
               detail->mapView->tilesDrawn() == detail->mapView->tilesNeeded();
    }));
    ASSERT_TRUE(h.waitFor([&] { return detail->focusLabel->text() == "关注"; }));
    h.tap(detail->focusBtn);
    ASSERT_TRUE(h.waitFor([&] { return detail->focusLabel->text() == "已关注"; }));

    // The followed points list it.
    back();
    back();
    // Setting the index from code sends nothing, as the Controls tests show, so ValueChanged is
    // sent by hand to make the screen load the followed points.
    search->segmentedControl->setSelectedSegmentIndex(1);
    search->segmentedControl->sendActionsForControlEvents(ControlEvent::ValueChanged);
    ASSERT_TRUE(h.waitFor([&] { return search->myFocusArray.size() == 1 && hudDown(); }));
    EXPECT_EQ(search->myFocusArray.first().name, chosen);
}

TEST_F(Demo, TheSampleWaybillsAreTrackedAndAnUnknownOneIsNot) {
    const QList<SampleData::Waybill> sent = SampleData::sentWaybills(kToday);
    // The featured waybills plus one code not among them; each is looked up in sent to choose
    // which outcome to expect.
    const QStringList codes = SampleData::featuredWaybills() << "7700000001";
    for (const QString& code : codes) {
        SCOPED_TRACE(code.toStdString());
        const auto known =
            std::find_if(sent.cbegin(), sent.cend(), [&](const auto& w) { return w.code == code; });
        IndexViewController* home = HomeSupport::home(h);
        ASSERT_NE(home, nullptr);
        ProgressHUD::clearHistory();
        // Cleared first so that typing does not append to the previous code.
        home->searchTextFd->setText(QString());
        h.type(home->searchTextFd, code);
        h.tap(home->queryBtn);
        auto* detail = h.visible<ExpressDetailViewController>();
        ASSERT_NE(detail, nullptr);
        ASSERT_TRUE(hudEnded());
        if (known != sent.cend()) {
            EXPECT_EQ(detail->dataSourceArray.size(), known->steps.size());
        } else {
            EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:暂无跟踪记录"}));
            // Clearing drops the expected error so that TearDown's check still passes.
            ProgressHUD::clearHistory(); // the one error expected
        }
        // Lets the HUD fade before going back to the home screen.
        h.advance(2);
        back();
    }
}

namespace {

// One operation posted through the app's own service client; its answer, or none.
std::optional<QJsonObject> post(const QString& operation, const QMap<QString, QString>& params) {
    // The outcome is shared between both callbacks and the wait, so whichever callback runs can
    // record its result.
    struct Outcome {
        std::optional<QJsonObject> answer;
        bool failed = false;
    };
    auto outcome = std::make_shared<Outcome>();
    DBMessage::shareInstance()->callInterfaceByType(
        params, operation, [outcome](const QJsonValue& answer) { outcome->answer = answer.toObject(); },
        [outcome](const HttpError&) { outcome->failed = true; });
    // Waits for either callback. A failure leaves answer unset, so the caller gets nullopt.
    TestEnv::waitUntil([outcome] { return outcome->answer || outcome->failed; });
    return outcome->answer;
}

} // namespace

// The operations that no walk above reaches, each with what the app sends: all accepted.
TEST_F(Demo, EveryOperationOfTheAppIsAcceptedAndAnUnknownOneShows) {
    // The app sends the password as an MD5 hex digest, so these operations send it the same way.
    const QString pwd = MD5(QByteArray("abc123456")).MD5HexDigest();
    const std::optional<QJsonObject> login =
        post("Login.ashx", {{"mobile", SampleData::kPhone}, {"pwd", pwd}});
    ASSERT_TRUE(login && login->value("IsSuccess").toBool());
    const QJsonObject member = login->value("Data").toObject();
    const QString id = member.value("Id").toString(), token = member.value("Token").toString();
    const QMap<QString, QString> signedIn{{"token", token}, {"mid", id}};
    // Adds the token and mid to the given params; QMap::insert of a map overwrites matching keys.
    auto with = [&](QMap<QString, QString> params) {
        params.insert(signedIn);
        return params;
    };
    const std::optional<QJsonObject> book = post("MA/List.ashx", signedIn);
    ASSERT_TRUE(book);
    // The id of the last book entry, used by the Show, Modify, Set and Del operations below.
    const QString entry = book->value("data").toArray().last().toObject().value("id").toString();
    const std::optional<QJsonObject> points =
        post("Site/Query.ashx", {{"province", "44"}, {"city", "4419"}, {"county", "441900"}, {"stree", ""}});
    ASSERT_TRUE(points && !points->value("data").toArray().isEmpty());
    const QString point = points->value("data").toArray().first().toObject().value("id").toString();
    const QMap<QString, QString> address = with({{"name", "林汐"},
                                                 {"mobile", "13912345678"},
                                                 {"province", "11"},
                                                 {"city", "1101"},
                                                 {"county", "110108"},
                                                 {"address", "中关村大街 1 号"},
                                                 {"default", "0"}});
    QMap<QString, QString> changed = address;
    changed.insert("id", entry);

    // Order matters: Del comes after the operations that use the entry, and Logout comes last
    // because it invalidates the token the earlier entries send.
    const struct {
        const char* operation;
        QMap<QString, QString> params;
    } operations[] = {
        {"Captcha.ashx", {{"mobile", "13912340000"}, {"type", "1"}}},
        {"Register.ashx", {{"mobile", "13912340000"}, {"pwd", pwd}, {"code", "123456"}}},
        {"FindPwd.ashx", {{"mobile", SampleData::kPhone}, {"code", "123456"}}},
        {"ResetPwd.ashx", {{"mobile", SampleData::kPhone}, {"pwd", pwd}}},
        {"ModifyPwd.ashx", {{"token", token}, {"id", id}, {"oldPwd", pwd}, {"newPwd", pwd}}},
        {"ModifyNN.ashx", {{"token", token}, {"id", id}, {"nickname", "汐汐"}}},
        {"MessSetting.ashx",
         {{"token", token}, {"id", id}, {"receivemess", "1"}, {"sound", "0"}, {"vibrate", "1"}}},
        {"MA/ShowDefault.ashx", signedIn},
        {"MA/Show.ashx", with({{"id", entry}})},
        {"MA/Add.ashx", address},
        {"MA/Modify.ashx", changed},
        {"MA/Set.ashx", with({{"id", entry}})},
        {"MA/Del.ashx", with({{"id", entry}})},
        {"Order/Add.ashx", with({{"sname", "王建国"},
                                 {"sprovince", "浙江省"},
                                 {"scity", "杭州市"},
                                 {"scounty", "西湖区"},
                                 {"saddress", "文三路 90 号"},
                                 {"rname", "林汐"},
                                 {"rcontact", "13912345678"},
                                 {"rprovince", "北京市"},
                                 {"rcity", "市辖区"},
                                 {"rcounty", "海淀区"},
                                 {"raddress", "中关村大街 1 号"},
                                 {"payment", "1"},
                                 {"itemname", "书"},
                                 {"piece", "1"},
                                 {"offeramount", ""},
                                 {"camount", "0"},
                                 {"weight", "2.5"},
                                 {"freight", "18"},
                                 {"smobile", SampleData::kPhone},
                                 {"remark", ""},
                                 {"makesdate", "2026-12-15 08:00:00"},
                                 {"makeedate", "2026-12-15 11:00:00"}})},
        {"Order/PushList.ashx", {{"phone", SampleData::kPhone}, {"type", "1"}}},
        {"Freight/Calculate.ashx", {{"weight", "3"}, {"fromCity", "33"}, {"toCity", "11"}}},
        {"Site/Range.ashx", {{"province", "33"}, {"city", "3301"}, {"county", "330106"}, {"stree", ""}}},
        {"Site/Show.ashx", {{"id", point}}},
        {"Site/AddFocus.ashx", {{"mid", id}, {"sid", point}}},
        {"Site/IsFocus.ashx", {{"mid", id}, {"sid", point}}},
        {"Site/FocusList.ashx", signedIn},
        {"Site/CancelFocus.ashx", {{"mid", id}, {"sid", point}}},
        {"Complain/TypeList.ashx", {}},
        {"Complain/Add.ashx", with({{"tid", "2"}, {"no", "7700124890"}, {"content", "派送慢了一天"}})},
        {"ModifyMobile.ashx",
         {{"token", token},
          {"oldMobile", SampleData::kPhone},
          {"newMobile", "13912349999"},
          {"code", "123456"}}},
        {"Logout.ashx", {{"token", token}, {"id", id}}},
    };
    for (const auto& o : operations) {
        SCOPED_TRACE(o.operation);
        const std::optional<QJsonObject> answer = post(o.operation, o.params);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->value("IsSuccess").toBool()) << answer->value("Msg").toString().toStdString();
    }
    // The freight answer must carry a positive count, not just IsSuccess.
    EXPECT_GT(post("Freight/Calculate.ashx", {{"weight", "3"}, {"fromCity", "33"}, {"toCity", "11"}})
                  ->value("count")
                  .toInt(),
              0);
    // After the logout the token is no longer known: the member must sign in again.
    EXPECT_EQ(post("MA/List.ashx", signedIn)->value("Code").toInt(), 101);

    // An unknown operation gets no answer. The services log it as a 404 miss, which expectedMisses
    // then allows in TearDown.
    EXPECT_FALSE(post("Nope.ashx", {}));
    expectedMisses = {"POST /Invoke/Nope.ashx -> 404"};
}

// The carousel's three activity-news pages come from the stand-in too, each a page of its own.
TEST_F(Demo, TheActivityNewsPagesAreServed) {
    QSet<QByteArray> pages;
    // Each type must map to a URL on the services' host that returns an HTML page with a title.
    for (const char* type : {"1", "2", "3"}) {
        const QUrl url = ActiveNewsViewController::addressForType(type);
        SCOPED_TRACE(url.toString().toStdString());
        EXPECT_EQ(url.host(), services.address());
        // Shared so the callbacks can store their result where the wait below reads it.
        auto page = std::make_shared<std::optional<QByteArray>>();
        auto failed = std::make_shared<bool>(false);
        HttpClient client;
        client.setAnswerKind(HttpClient::AnswerKind::Bytes);
        client.GET(
            url.toString(), {}, [page](const HttpAnswer& answer) { *page = answer.response.body; },
            [failed](const HttpError&) { *failed = true; });
        ASSERT_TRUE(TestEnv::waitUntil([&] { return page->has_value() || *failed; }));
        ASSERT_TRUE(page->has_value());
        EXPECT_TRUE((*page)->contains("<title>")) << (*page)->toStdString();
        pages.insert(**page);
    }
    // Three distinct bodies show that each type has its own page.
    EXPECT_EQ(pages.size(), 3);
}
