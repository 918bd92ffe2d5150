/*
 * Builds the order tests' JSON fixtures and walks the order form as a user would. openForm reaches
 * the form from the home screen, and tapInForm, chooseInBook, pickFirstSlot and submit all act on
 * the form it returns. Steps that cause a request read the service's request count first and then
 * wait for one more, so replies on services.main must be scripted before the tap that asks for
 * them.
 */
#include "OrderSupport.h"

#include "AddressSupport.h"
#include "CommonAddressViewController.h"
#include "ConfirmOrderViewController.h"
#include "HomeSupport.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "PickerPriceView.h"
#include "SignInRecord.h"
#include "TouchTracker.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace OrderSupport {

void signIn() {
    SignInRecord::save({{"Id", "42"}, {"Token", "tk-42"}, {"Mobile", "13912345678"}, {"NickName", ""}});
}

QJsonObject defaultSender(const QJsonValue& county) {
    QJsonObject data{{"Address", "张江路 88 号"}, {"CName", "上海市"}, {"City", "310100"},    {"County", "310115"},
                     {"Default", true},          {"Id", 7},         {"MemberId", 42},         {"Mobile", "13700000001"},
                     {"Name", "王寄"},           {"PName", "上海"}, {"Province", "310000"}, {"UpdateTime", "2026-12-01"}};
    // The county name goes in by insert, so a null `county` still leaves "COName" present with a
    // null value; tests get an answer whose county name is null rather than absent.
    data.insert("COName", county);
    return data;
}

QJsonObject defaultSenderAnswer(const QJsonObject& data) {
    return QJsonObject{{"IsSuccess", true}, {"Msg", "成功"}, {"Code", 0}, {"Data", data}};
}

QJsonObject bookEntry(const QString& id, const QString& name, const QJsonValue& county) {
    QJsonObject entry{{"id", id},         {"name", name},        {"mobile", "13800000002"}, {"pname", "北京"},
                      {"cname", "北京市"}, {"address", "中关村大街 1 号"}, {"province", "110000"},
                      {"city", "110100"}, {"county", "110108"},  {"isDefault", false}};
    // As in defaultSender, a null `county` keeps "coname" with a null value.
    entry.insert("coname", county);
    return entry;
}

OnlineOrderViewController* openForm(AppHarness& h, FirmServices& services) {
    // Counted before the tap, so waiting for before + 1 waits for the request this open causes and
    // not an earlier one.
    const int before = services.main.requestCount("MA/ShowDefault.ashx");
    IndexViewController* home = HomeSupport::home(h);
    if (!home) return nullptr;
    h.tap(home->itemButtons.at(1));
    // The form's stack: an answer that ends the sign-in may already have covered it.
    auto* form = dynamic_cast<OnlineOrderViewController*>(h.app()->navOne->topViewController());
    // dynamic_cast yields null when another screen is on top, and the caller then gets null
    // instead of a form.
    if (!form) return nullptr;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in void functions; this
    // one returns the form even when a wait fails.
    EXPECT_TRUE(services.main.waitForRequests("MA/ShowDefault.ashx", before + 1));
    EXPECT_TRUE(h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; }));
    return form;
}

void tapInForm(AppHarness& h, OnlineOrderViewController* form, QWidget* widget) {
    // The widget's origin in the scroll view's content coordinates gives the rect to scroll into
    // view; settling afterwards lets the scroll take effect before the tap lands.
    const QPoint at = widget->mapTo(form->scrollView->contentContainer(), QPoint(0, 0));
    form->scrollView->scrollRectToVisible(Rect{double(at.x()), double(at.y()), double(widget->width()),
                                               double(widget->height())},
                                          false);
    h.settle();
    h.tap(widget);
}

void chooseInBook(AppHarness& h, FirmServices& services, OnlineOrderViewController* form, const QJsonObject& entry,
                  bool forSender) {
    // Both replies are scripted before the tap, so the book's list request gets this one entry and
    // the pick it makes is accepted.
    services.main.replyJson("MA/List.ashx", AddressSupport::listAnswer(QJsonArray{entry}));
    services.main.replyJson("MA/Set.ashx", QJsonObject{{"IsSuccess", true}, {"Msg", "设置成功"}});
    const int lists = services.main.requestCount("MA/List.ashx");
    tapInForm(h, form, forSender ? form->onlineOrderFirstView->firstBtn : form->onlineOrderFirstView->secondBtn);
    auto* book = h.visible<CommonAddressViewController>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->identify(), forSender ? "SendOnlineOrder" : "ReceiveOnlineOrder");
    ASSERT_TRUE(services.main.waitForRequests("MA/List.ashx", lists + 1));
    ASSERT_TRUE(h.waitFor([book] { return book->commonAddressArray.size() == 1; }));
    TouchTracker::simulateTap(h.window(), AddressSupport::onBookRow(book, 0, 100));
    ASSERT_TRUE(h.waitFor([&h, form] { return h.visibleScreen() == form; }));
}

void pickFirstSlot(AppHarness& h, OnlineOrderViewController* form) {
    tapInForm(h, form, form->expressInfoView->chooseTimeBtn);
    ASSERT_NE(form->pickerPriceView, nullptr);
    // The wheels are left as they open, so confirming takes the first day and the first slot.
    h.tap(form->pickerPriceView->confirmBtn);
}

ConfirmOrderViewController* submit(AppHarness& h, OnlineOrderViewController* form) {
    form->expressInfoView->sendProductTextFd->setText("书");
    h.type(form->expressInfoView->weightTextFd, "2.5");
    pickFirstSlot(h, form);
    tapInForm(h, form, form->expressInfoView->submitBtn);
    return h.visible<ConfirmOrderViewController>();
}

} // namespace OrderSupport
