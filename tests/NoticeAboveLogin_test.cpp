// Answers that end the sign-in bring up the login stack and end the HUD with their text, in
// either order: whichever comes first, the text is drawn above the login screen, where the
// member sees it.
#include "AccountSupport.h"
#include "AddressSupport.h"
#include "ChangePhoneViewController.h"
#include "ConfirmOrderViewController.h"
#include "LoginViewController.h"
#include "MapServers.h"
#include "MemberSupport.h"
#include "MyExpressViewController.h"
#include "NavigationController.h"
#include "NickNameViewController.h"
#include "OrderSupport.h"
#include "PersonalInfoViewController.h"
#include "PointsSupport.h"
#include "PutAwayViewController.h"
#include "ServiceDetailViewController.h"
#include "ServicePointViewController.h"
#include "SignInRecord.h"
#include "Storyboard.h"
#include "SuggestViewController.h"
#include "TableView.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every refusal in this file is built through this call from a text and a code.
QJsonObject refusal(const QString& msg, int code) { return AccountSupport::refusal(msg, code); }

// Each method scripts the service's answer first, then walks the app to the screen that sends the
// request and sets it off. It returns false when a screen on the way does not appear, so the case
// stops at its ASSERT instead of tapping through a null pointer.
struct Road {
    // The services and the app are both owned by the test; a fresh Road is built for each case.
    FirmServices& services;
    AppHarness& h;

    // A scene of the storyboard pushed on the home stack, as the screens that open it push it.
    template <class T> T* push(const QString& scene) {
        // dynamic_pointer_cast gives null when the scene is not a T, and then nothing is pushed.
        auto vc = std::dynamic_pointer_cast<T>(
            Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier(scene));
        if (!vc) return nullptr;
        // Pushed without animation on navOne, the home stack, and settled so the screen has loaded
        // before the caller touches it.
        h.app()->navOne->pushViewController(vc, false);
        h.settle();
        return vc.get();
    }

    // The member's page of a signed-in member.
    MyExpressViewController* memberPage() {
        // The member record is saved before the tap, so tab 1 opens for a signed-in member.
        SignInRecord::save(MemberSupport::memberRecord());
        h.tap(h.tabs()->buttons().at(1));
        return h.visible<MyExpressViewController>();
    }

    // A row of the personal information page, opened from the member's page.
    template <class T> T* personalInfoRow(int row) {
        MyExpressViewController* page = memberPage();
        if (!page) return nullptr;
        h.tap(page->personalInfoBtn);
        auto* info = h.visible<PersonalInfoViewController>();
        if (!info) return nullptr;
        // Row 0 of this table opens the nickname screen and row 2 the phone change screen, as
        // changeNickname and changePhone use them.
        MemberSupport::tapRow(h, info->personalInfoTableView, row);
        return h.visible<T>();
    }

    bool logout(const QJsonObject& answer) {
        // The answer is registered before the tap, so it is ready when the logout request goes
        // out.
        services.main.replyJson("Logout.ashx", answer);
        MyExpressViewController* page = memberPage();
        if (!page) return false;
        h.tap(page->logoutBtn);
        return true;
    }

    bool changePhone(const QJsonObject& answer) {
        services.main.replyJson("ModifyMobile.ashx", answer);
        auto* phone = personalInfoRow<ChangePhoneViewController>(2);
        if (!phone) return false;
        AccountSupport::fill(phone->oldPhoneNumberTextFd, AccountSupport::kPhone);
        AccountSupport::fill(phone->newPhoneNumberTextFd, "13912345678");
        AccountSupport::fill(phone->activeCodeTextFd, "654321");
        h.tap(phone->confirmBtn);
        return true;
    }

    bool changeNickname(const QJsonObject& answer) {
        services.main.replyJson("ModifyNN.ashx", answer);
        auto* nick = personalInfoRow<NickNameViewController>(0);
        if (!nick) return false;
        AccountSupport::fill(nick->nickNameTextFd, "新名字");
        h.tap(nick->confirmBtn);
        return true;
    }

    bool searchPoints(const QJsonObject& answer) {
        PointsSupport::installRegionFile(h);
        PointsSupport::signIn();
        services.main.replyJson("Site/Query.ashx", answer);
        auto* search = push<ServicePointViewController>("servicePointVC");
        if (!search) return false;
        PointsSupport::chooseRegion(h, search, 0);
        h.tap(search->searchBtn);
        return true;
    }

    bool showPoint(const QJsonObject& answer) {
        PointsSupport::signIn();
        // The detail screen also asks Site/IsFocus.ashx, which gets a refusal with code 0, so only
        // Site/Show.ashx carries the case's answer.
        services.main.replyJson("Site/IsFocus.ashx", refusal("未关注", 0));
        services.main.replyJson("Site/Show.ashx", answer);
        auto* detail = push<ServiceDetailViewController>("serviceDetailVC");
        // No tap follows, because opening the detail screen sends Site/Show.ashx by itself.
        return detail != nullptr;
    }

    bool queryRange(const QJsonObject& answer) {
        PointsSupport::installRegionFile(h);
        PointsSupport::signIn();
        services.main.replyJson("Site/Range.ashx", answer);
        auto* range = push<PutAwayViewController>("putAwayVC");
        if (!range) return false;
        PointsSupport::chooseRegion(h, range, 0);
        h.tap(range->searchBtn);
        return true;
    }

    bool complain(const QJsonObject& answer) {
        // A record with only Id, Token and Mobile is saved directly, not through a support helper.
        SignInRecord::save({{"Id", "42"}, {"Token", "tk-42"}, {"Mobile", AccountSupport::kPhone}});
        // The type list holds one type, id 100, which the screen has loaded by the time the text
        // is sent.
        services.main.replyJson("Complain/TypeList.ashx",
                                QJsonObject{{"IsSuccess", true},
                                            {"Msg", "ok"},
                                            {"data", QJsonArray{QJsonObject{{"id", 100}, {"name", "服务"}}}}});
        services.main.replyJson("Complain/Add.ashx", answer);
        auto* suggest = push<SuggestViewController>("suggestVC");
        // The type list loads as the screen opens; waiting for the HUD to leave its status kind,
        // then one more second, keeps that load's HUD apart from the case's answer.
        if (!suggest || !h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; })) return false;
        h.advance(1.0);
        suggest->contentTextView->setText("快递员态度很好");
        h.tap(suggest->sendBtn);
        return true;
    }

    // The default sender and a freight count of 18 let the form and the confirm screen fill before
    // Order/Add.ashx meets the case's answer.
    bool order(const QJsonObject& answer) {
        OrderSupport::signIn();
        services.main.replyJson("MA/ShowDefault.ashx", OrderSupport::defaultSenderAnswer());
        services.main.replyJson("Freight/Calculate.ashx", QJsonObject{{"count", 18}});
        services.main.replyJson("Order/Add.ashx", answer);
        OnlineOrderViewController* form = OrderSupport::openForm(h, services);
        if (!form) return false;
        OrderSupport::chooseInBook(h, services, form, OrderSupport::bookEntry("9", "李收"), false);
        ConfirmOrderViewController* confirm = OrderSupport::submit(h, form);
        if (!confirm) return false;
        TableView* table = confirm->confirmOrderTableView;
        // An offset of content height minus frame height scrolls to the bottom, where the confirm
        // button can be tapped.
        table->setContentOffset(Point{0, table->contentSize().height - table->frame().height});
        h.settle();
        h.tap(table->findChild<Button*>("confirmBtn"));
        return true;
    }

    bool listAddresses(const QJsonObject& answer) {
        AddressSupport::signIn();
        services.main.replyJson("MA/List.ashx", answer);
        // Opening the book sends MA/List.ashx, so no further step is needed.
        return AddressSupport::openBook(h) != nullptr;
    }
};

} // namespace

TEST(NoticeAboveLogin, TheTextOfAnAnswerThatEndsTheSignInIsSeenOverTheLoginScreen) {
    // act returns false when its screen was not reached; shown is the expected HUD entry, written
    // as "kind:text".
    struct Case {
        const char* name;
        std::function<bool(Road&)> act;
        QString shown;
    };
    // The first case answers with success and still expects the login stack; every other case
    // answers with a refusal of code 101 or 102.
    const Case cases[] = {
        {"logout", [](Road& r) { return r.logout(QJsonObject{{"IsSuccess", true}, {"Msg", "退出成功"}}); },
         "success:退出成功"},
        {"logout, expired (text first)", [](Road& r) { return r.logout(refusal("登录已过期", 101)); },
         "error:登录已过期"},
        {"phone change", [](Road& r) { return r.changePhone(QJsonObject{{"IsSuccess", true}, {"Msg", "换绑成功"}}); },
         "success:换绑成功"},
        {"phone change, expired", [](Road& r) { return r.changePhone(refusal("请重新登录", 101)); },
         "error:请重新登录"},
        {"nickname, expired", [](Road& r) { return r.changeNickname(refusal("请重新登录", 102)); },
         "error:请重新登录"},
        {"service-point search, expired", [](Road& r) { return r.searchPoints(refusal("登录已过期", 101)); },
         "error:登录已过期"},
        {"service-point detail, expired", [](Road& r) { return r.showPoint(refusal("登录已过期", 101)); },
         "error:登录已过期"},
        {"delivery range, expired", [](Road& r) { return r.queryRange(refusal("登录已过期", 101)); },
         "error:登录已过期"},
        {"complaint, expired", [](Road& r) { return r.complain(refusal("请重新登录", 102)); }, "error:请重新登录"},
        {"order, expired", [](Road& r) { return r.order(refusal("请重新登录", 101)); }, "error:请重新登录"},
        {"address book, expired", [](Road& r) { return r.listAddresses(refusal("登录已过期", 101)); },
         "error:登录已过期"},
    };
    // One set of services serves every case, and each case registers its own answers before it
    // acts.
    FirmServices services;
    MapServers maps;
    ASSERT_TRUE(services.started());
    ASSERT_TRUE(maps.started());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh harness, so a login stack brought up by one case is gone before
        // the next.
        AppHarness h(AccountSupport::unlaunched());
        AccountSupport::launchPastGuide(h);
        // A short notice seen earlier on: its panel lies on the window with the HUD's.
        ProgressHUD::showShortError("请先登录");
        // The second passes before the history is cleared, so the wait below sees only what the
        // case's answer brings.
        h.advance(1.0);
        ProgressHUD::clearHistory();
        Road run{services, h};
        ASSERT_TRUE(c.act(run));
        // waitForHud waits for the expected entry; settling afterwards lets the login presentation
        // finish if it came second.
        ASSERT_TRUE(AccountSupport::waitForHud(h, c.shown));
        h.settle();
        ASSERT_NE(h.app()->loginNv->presentingViewController(), nullptr) << "the login stack is not up";
        EXPECT_EQ(h.visibleScreen(), h.app()->loginVC.get());
        // section(':', 1) keeps the text after the kind, so "error:登录已过期" gives "登录已过期".
        EXPECT_EQ(h.hudText(), c.shown.section(':', 1));
        // On failure, the message names the widget drawn at the centre of the HUD box.
        EXPECT_TRUE(h.hudSeen()) << "covered by " << h.drawnAt(ProgressHUD::hudBox().center())->objectName().toStdString();
        // A second passes before this case's harness goes away.
        h.advance(1.0);
    }
}
