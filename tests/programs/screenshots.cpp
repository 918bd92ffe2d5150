// The README's pictures of the app: each test drives the real app through the test harness
// against loopback services with plausible data, as far as one of the main screens, and saves
// what the window shows as a PNG in the folder TORVASK_SCREENS_DIR names. scripts/screenshots
// builds and runs it; it is no test of ctest's.
#include "AccountSupport.h"
#include "AddressSupport.h"
#include "Clock.h"
#include "CommonAddressViewController.h"
#include "ConfirmOrderViewController.h"
#include "CustomAnnotationView.h"
#include "ExpressDetailViewController.h"
#include "HomeSupport.h"
#include "Keyboard.h"
#include "ListScreenSupport.h"
#include "LoginViewController.h"
#include "MapServers.h"
#include "MapView.h"
#include "MemberSupport.h"
#include "MyExpressViewController.h"
#include "NavigationController.h"
#include "OrderSupport.h"
#include "PointsSupport.h"
#include "RefreshFooterView.h"
#include "RefreshHeaderView.h"
#include "ResourcePageViewController.h"
#include "SampleData.h"
#include "ServiceDetailViewController.h"
#include "SignInRecord.h"
#include "StatequeryViewController.h"
#include "Storyboard.h"
#include "ToolViewController.h"
#include "WebView.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Saves what the window shows as `name`.png in the pictures' folder, once nothing edits (no
// caret) and no HUD text is left fading.
void keep(AppHarness& h, const QString& name) {
    // The folder is read on every call; an ASSERT here returns from keep early and leaves the test
    // failed without saving.
    const QString folder = qEnvironmentVariable("TORVASK_SCREENS_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "TORVASK_SCREENS_DIR names no folder for the pictures";
    // Resigning the first responder hides the caret and the keyboard before the shot.
    if (Keyboard::Responder* editing = Keyboard::current()) editing->resignFirstResponder();
    // Two seconds of harness time let any HUD text fade away.
    h.advance(2.0);
    // A HUD still showing fails the shot and prints its text.
    ASSERT_EQ(h.hudKind(), ProgressHUD::Kind::None) << h.hudText().toStdString();
    // mkpath also makes any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    ASSERT_TRUE(h.screenshot(path)) << path.toStdString();
    std::printf("saved %s\n", qPrintable(path));
}

// Waits, with waitFor's default timeout, until ProgressHUD no longer shows the Status kind.
bool hudEnded(AppHarness& h) {
    return h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; });
}

// The member's sent waybills, dated from the harness's day.
QList<SampleData::Waybill> sentWaybills() {
    // Dates follow the harness's Clock, not the machine's, so the sample dates agree with the
    // app's idea of today.
    return SampleData::sentWaybills(Clock::now().date());
}

// The order form filled in: the default sender, a receiver from the book, goods, weight and
// a pick-up time.
OnlineOrderViewController* filledOrderForm(AppHarness& h, FirmServices& services) {
    // The sender's reply is registered on the main service before the form opens, together with
    // the sign-in below.
    QJsonObject sender = OrderSupport::defaultSender();
    sender["Name"] = "王建国";
    services.main.replyJson("MA/ShowDefault.ashx", OrderSupport::defaultSenderAnswer(sender));
    OrderSupport::signIn();
    OnlineOrderViewController* form = OrderSupport::openForm(h, services);
    EXPECT_NE(form, nullptr);
    // EXPECT rather than ASSERT, since this returns a pointer; callers ASSERT on the null it
    // returns.
    if (!form) return nullptr;
    QJsonObject receiver = OrderSupport::bookEntry("9", "李晓梅");
    receiver["mobile"] = "13611112222";
    OrderSupport::chooseInBook(h, services, form, receiver, false);
    ExpressInfoView* info = form->expressInfoView;
    info->sendProductTextFd->setText("书和衣服");
    info->weightTextFd->setText("2.5");
    info->remarkTextFd->setText("请下午来取");
    // The first offered pick-up slot completes the form.
    OrderSupport::pickFirstSlot(h, form);
    return form;
}

} // namespace

TEST(Screens, Home) {
    FirmServices services;
    AppHarness h;
    ASSERT_NE(HomeSupport::home(h), nullptr);
    keep(h, "home");
}

TEST(Screens, TrackingDetail) {
    FirmServices services;
    AppHarness h;
    // The fourth sent waybill, whose steps end in a signature.
    const SampleData::Waybill waybill = sentWaybills().at(3); // signed for, after six steps
    // The tracking service answers billQuery.do with XML built from this waybill's code and steps.
    services.tracking.reply("billQuery.do", 200, "text/xml", SampleData::trackingAnswer(waybill.code, waybill.steps));
    IndexViewController* home = HomeSupport::home(h);
    ASSERT_NE(home, nullptr);
    h.type(home->searchTextFd, waybill.code);
    h.tap(home->queryBtn);
    auto* detail = h.visible<ExpressDetailViewController>();
    ASSERT_NE(detail, nullptr);
    // All of the waybill's steps are on the screen, and then the HUD has ended, before the shot.
    ASSERT_TRUE(h.waitFor([&] { return detail->dataSourceArray.size() == waybill.steps.size(); }));
    ASSERT_TRUE(hudEnded(h));
    keep(h, "tracking-detail");
}

TEST(Screens, Login) {
    FirmServices services;
    AppHarness h(AccountSupport::unlaunched());
    // With AccountSupport's unlaunched options the harness has not started the app;
    // launchPastGuide starts it and moves past the guide.
    AccountSupport::launchPastGuide(h);
    LoginViewController* login = AccountSupport::openLoginFromMemberTab(h);
    ASSERT_NE(login, nullptr);
    AccountSupport::fill(login->phoneNumberTextFd, AccountSupport::kPhone);
    AccountSupport::fill(login->passwordTextFd, "secret12");
    keep(h, "login");
}

TEST(Screens, Member) {
    FirmServices services;
    AppHarness h(AccountSupport::unlaunched());
    AccountSupport::launchPastGuide(h);
    // The member record is saved before the tab is tapped, so the member screen opens for a
    // signed-in member.
    SignInRecord::save(MemberSupport::memberRecord());
    h.tap(h.tabs()->buttons().at(1));
    ASSERT_NE(h.visible<MyExpressViewController>(), nullptr);
    keep(h, "member");
}

TEST(Screens, OrderForm) {
    FirmServices services;
    AppHarness h;
    OnlineOrderViewController* form = filledOrderForm(h, services);
    ASSERT_NE(form, nullptr);
    // The form from its top, as it opens: the two addresses and the goods.
    form->scrollView->setContentOffset(Point{0, 0});
    keep(h, "order-form");
}

TEST(Screens, OrderConfirmation) {
    FirmServices services;
    AppHarness h;
    OnlineOrderViewController* form = filledOrderForm(h, services);
    ASSERT_NE(form, nullptr);
    // Submitting the filled form opens the confirmation screen.
    OrderSupport::tapInForm(h, form, form->expressInfoView->submitBtn);
    ASSERT_NE(h.visible<ConfirmOrderViewController>(), nullptr);
    keep(h, "order-confirmation");
}

TEST(Screens, AddressBook) {
    FirmServices services;
    AppHarness h(AccountSupport::unlaunched());
    AccountSupport::launchPastGuide(h);
    AddressSupport::signIn();
    const QList<SampleData::Contact> people = SampleData::addressBook();
    QJsonArray entries;
    // Book entries get ids from 1 up, and only the first is the default.
    for (int i = 0; i < people.size(); ++i) {
        QJsonObject entry =
            AddressSupport::entry(QString::number(i + 1), people[i].name, people[i].countyName, people[i].address);
        entry["mobile"] = people[i].mobile;
        entry["isDefault"] = i == 0;
        entries.append(entry);
    }
    services.main.replyJson("MA/List.ashx", AddressSupport::listAnswer(entries));
    h.tap(h.tabs()->buttons().at(1));
    auto* page = h.visible<MyExpressViewController>();
    ASSERT_NE(page, nullptr);
    MemberSupport::tapRow(h, page->myExpressTableView, 0);
    auto* book = h.visible<CommonAddressViewController>();
    ASSERT_NE(book, nullptr);
    // The shot expects four entries in the sample book; the waits that follow let the HUD and its
    // fading text end.
    ASSERT_TRUE(h.waitFor([book] { return book->commonAddressArray.size() == 4; }));
    ASSERT_TRUE(hudEnded(h));
    h.advance(2.0);
    // Dragging the second row opens it; tempCell is then expected to be that row's cell.
    AddressSupport::dragBookRow(book, 1, 300, 100);
    h.settle();
    ASSERT_NE(AddressSupport::bookCell(book, 1), nullptr);
    EXPECT_EQ(book->tempCell.data(), AddressSupport::bookCell(book, 1)) << "the second row did not open";
    keep(h, "address-book");
}

TEST(Screens, StatusList) {
    FirmServices services;
    AppHarness h;
    // The first six sent waybills, numbered from 1 in the list's rows.
    const QList<SampleData::Waybill> rows = sentWaybills().mid(0, 6);
    QJsonArray list;
    for (int i = 0; i < rows.size(); ++i)
        list.append(SampleData::listRow(rows[i], i + 1));
    services.main.replyJson("Order/PhoneList.ashx", ListScreenSupport::listAnswer(list));
    ListScreenSupport::signIn();
    h.tap(HomeSupport::home(h)->itemButtons.at(0));
    auto* screen = h.visible<StatequeryViewController>();
    ASSERT_NE(screen, nullptr);
    // Every row has arrived and neither the refresh header nor the footer is still refreshing.
    ASSERT_TRUE(h.waitFor([&] {
        return screen->stateQueryArray.size() == rows.size() && !screen->refreshHeader->isRefreshing() &&
               !screen->refreshFooter->isRefreshing();
    }));
    keep(h, "status-list");
}

TEST(Screens, ServicePoint) {
    FirmServices services;
    // Loopback map servers; every tile request gets a street tile unless another reply is set.
    MapServers maps;
    ASSERT_TRUE(maps.started());
    maps.tiles.replyByDefault(MapServers::streetTile);
    // The focus query is refused, and the point's details come with empty X and Y, while the
    // geocoder is given one place for the address.
    services.main.replyJson("Site/IsFocus.ashx", PointsSupport::refusal("未关注", 0));
    services.main.replyJson("Site/Show.ashx",
                            QJsonObject{{"IsSuccess", true},
                                        {"Msg", "成功"},
                                        {"Data", QJsonObject{{"Address", "解放路 128 号"},
                                                             {"CName", "杭州市"},
                                                             {"COName", "上城区"},
                                                             {"Code", "ZJ-0571"},
                                                             {"Id", "7"},
                                                             {"Name", "杭州湖滨网点"},
                                                             {"PName", "浙江省"},
                                                             {"Service", "全天收件，上门取件"},
                                                             {"ServiceTel", "0571-88886666"},
                                                             {"ServiceTime", "8:00-20:00"},
                                                             {"X", ""},
                                                             {"Y", ""}}}});
    maps.answerGeocodes({MapServers::place("30.2570", "120.1680", "上城区解放路 128 号")});
    AppHarness h(PointsSupport::unlaunched());
    PointsSupport::launch(h);
    // Pushed on the home stack as the point lists push it.
    auto vc = std::dynamic_pointer_cast<ServiceDetailViewController>(
        Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("serviceDetailVC"));
    ASSERT_TRUE(vc);
    vc->setServiceId("7");
    // Pushed on navOne with animation, then settled before waiting on the service.
    h.app()->navOne->pushViewController(vc, true);
    h.settle();
    // The details are requested, the HUD ends and the point's annotation exists before the pin is
    // looked up.
    ASSERT_TRUE(services.main.waitForRequests("Site/Show.ashx"));
    ASSERT_TRUE(hudEnded(h));
    ASSERT_TRUE(h.waitFor([&] { return vc->pointAnnotation != nullptr; }));
    // The pin is the view the map gives for that annotation; tapping it selects it and opens its
    // callout.
    auto* pin = qobject_cast<CustomAnnotationView*>(vc->mapView->viewForAnnotation(vc->pointAnnotation));
    ASSERT_NE(pin, nullptr);
    h.tap(pin);
    ASSERT_TRUE(pin->isSelected());
    ASSERT_NE(pin->calloutView, nullptr);
    // Every tile the map needs, after the bubble moved it, is drawn.
    ASSERT_TRUE(h.waitFor([&] {
        // grab makes the map draw, so its tile counts move on; tilesNeeded above 0 keeps an empty
        // map from passing as fully drawn.
        vc->mapView->grab();
        return vc->mapView->tilesNeeded() > 0 && vc->mapView->tilesDrawn() == vc->mapView->tilesNeeded();
    }));
    keep(h, "service-point");
}

TEST(Screens, InformationPage) {
    AppHarness h;
    h.tap(HomeSupport::home(h)->itemButtons.at(4));
    auto* tools = h.visible<ToolViewController>();
    ASSERT_NE(tools, nullptr);
    h.tap(tools->linkButtons.at(3)); // 服务介绍
    auto* page = dynamic_cast<ResourcePageViewController*>(h.app()->navOne->topViewController());
    ASSERT_NE(page, nullptr);
    WebView* web = page->webView;
    // Waits for the first finished load, and the page must have loaded without the unavailable
    // text.
    ASSERT_TRUE(h.waitFor([web] { return web->finishedLoads() >= 1; }));
    ASSERT_TRUE(web->lastLoadSucceeded());
    ASSERT_FALSE(web->showsUnavailable());
    // The engine draws the page some time after its load ends: wait for its pixels.
    ASSERT_TRUE(h.waitFor([web] {
        // Every fourth pixel in each direction is sampled; any pixel that is not white means the
        // engine has drawn the page.
        const QImage shown = web->grab().toImage();
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4)
                if (shown.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    }));
    keep(h, "information-page");
}
