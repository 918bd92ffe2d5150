// The README's pictures of the app: each test drives the real app through the test harness
// against loopback services with plausible data, as far as one of the main screens, and saves
// what the window shows as a PNG in the folder TORVASK_SCREENS_DIR names. scripts/screenshots
// builds and runs it; it is no test of ctest's.
#include "AccountSupport.h"
#include "AddressSupport.h"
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
#include "ServiceDetailViewController.h"
#include "SignInRecord.h"
#include "StatequeryViewController.h"
#include "Storyboard.h"
#include "ToolViewController.h"
#include "WebView.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Saves what the window shows as `name`.png in the pictures' folder, once nothing edits (no
// caret) and no HUD text is left fading.
void keep(AppHarness& h, const QString& name) {
    const QString folder = qEnvironmentVariable("TORVASK_SCREENS_DIR");
    ASSERT_FALSE(folder.isEmpty()) << "TORVASK_SCREENS_DIR names no folder for the pictures";
    if (Keyboard::Responder* editing = Keyboard::current()) editing->resignFirstResponder();
    h.advance(2.0);
    ASSERT_EQ(h.hudKind(), ProgressHUD::Kind::None) << h.hudText().toStdString();
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    ASSERT_TRUE(h.screenshot(path)) << path.toStdString();
    std::printf("saved %s\n", qPrintable(path));
}

bool hudEnded(AppHarness& h) {
    return h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; });
}

// A street map's tile, drawn from the tile's place in the world so that roads, blocks and the
// river run on across tile edges: it stands in for a real map server's tiles.
QByteArray streetTile(int z, int x, int y) {
    constexpr int size = 256;
    const double left = double(x) * size, top = double(y) * size;
    auto hash = [z](qint64 a, qint64 b) {
        quint64 v = quint64(a) * 0x9E3779B97F4A7C15ull ^ quint64(b) * 0xC2B2AE3D27D4EB4Full ^ quint64(z);
        v ^= v >> 29;
        return quint32(v * 0xBF58476D1CE4E5B9ull >> 32);
    };
    // A road every 48 pixels or so, each line shifted and weighted by its own hash.
    constexpr int spacing = 48;
    auto lineAt = [&](qint64 k, int axis) { return double(k * spacing) + double(hash(k, axis) % 16) - 8; };
    auto major = [&](qint64 k, int axis) { return hash(k, axis + 7) % 4 == 0; };
    // The world's pixel row of a latitude at this zoom (Web Mercator).
    auto rowOf = [z](double latitude) {
        const double phi = latitude * M_PI / 180;
        return (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / M_PI) / 2 * size * std::pow(2.0, z);
    };

    QImage image(size, size, QImage::Format_RGB32);
    image.fill(QColor(242, 239, 233));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-left, -top);
    const qint64 k0x = qint64(left) / spacing - 1, k0y = qint64(top) / spacing - 1;
    constexpr int lines = size / spacing + 3;
    // A river winding across from west to east, south of the point the pictures show; no
    // building stands in it and no street runs along it.
    const double riverRow = rowOf(30.2525);
    auto riverAt = [riverRow](double px) { return riverRow + 14 * std::sin(px / 90.0); };
    constexpr double riverWidth = 16;
    // Blocks: parks, and built-up blocks with a few buildings each, by the block's hash.
    for (qint64 i = k0x; i < k0x + lines; ++i)
        for (qint64 j = k0y; j < k0y + lines; ++j) {
            const QRectF block =
                QRectF(QPointF(lineAt(i, 0), lineAt(j, 1)), QPointF(lineAt(i + 1, 0), lineAt(j + 1, 1)))
                    .adjusted(5, 5, -5, -5);
            const quint32 kind = hash(i * 31 + 5, j * 17 + 3);
            if (kind % 7 == 0) {
                p.fillRect(block, QColor(205, 235, 176));
                continue;
            }
            if (kind % 7 > 4) continue;
            const double w = block.width() / 2, hgt = block.height() / 2;
            for (int c = 0; c < 4; ++c) {
                if ((kind >> (c + 3)) % 4 == 0) continue;
                const QRectF cell(block.left() + (c % 2) * w, block.top() + (c / 2) * hgt, w, hgt);
                const double river = riverAt(cell.center().x());
                if (cell.bottom() > river - riverWidth && cell.top() < river + riverWidth) continue;
                p.fillRect(cell.adjusted(3, 3, -3, -3), QColor(217, 208, 201));
            }
        }
    QPainterPath river;
    river.moveTo(left - 64, riverAt(left - 64));
    for (double px = left - 60; px <= left + size + 64; px += 4)
        river.lineTo(px, riverAt(px));
    p.setPen(QPen(QColor(170, 211, 223), riverWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(river);
    // Road casings first, then the roads, so crossings join cleanly.
    for (int pass = 0; pass < 2; ++pass)
        for (int axis = 0; axis < 2; ++axis) {
            const qint64 k0 = axis == 0 ? k0x : k0y;
            for (qint64 k = k0; k < k0 + lines; ++k) {
                const bool big = major(k, axis);
                const double width = (big ? 7 : 4) + (pass == 0 ? 2 : 0);
                const QColor colour = pass == 0 ? QColor(200, 194, 186)
                                      : big     ? QColor(252, 214, 164)
                                                : Qt::white;
                p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
                const double at = lineAt(k, axis);
                if (axis == 1 && std::abs(at - riverRow) < 14 + riverWidth) continue;
                if (axis == 0)
                    p.drawLine(QPointF(at, top - 8), QPointF(at, top + size + 8));
                else
                    p.drawLine(QPointF(left - 8, at), QPointF(left + size + 8, at));
            }
        }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray trackingAnswer(const QString& code, const QList<std::pair<QString, QString>>& steps) {
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResponse><Orders><Order><BillCode>" +
                  code + "</BillCode><Steps>";
    for (const auto& [time, remark] : steps)
        xml += "<Step><AcceptTime>" + time + "</AcceptTime><Remark>" + remark +
               "</Remark><Status>2</Status></Step>";
    return (xml + "</Steps></Order></Orders></QueryResponse>").toUtf8();
}

// The order form filled in: the default sender, a receiver from the book, goods, weight and
// a pick-up time.
OnlineOrderViewController* filledOrderForm(AppHarness& h, FirmServices& services) {
    QJsonObject sender = OrderSupport::defaultSender();
    sender["Name"] = "王建国";
    services.main.replyJson("MA/ShowDefault.ashx", OrderSupport::defaultSenderAnswer(sender));
    OrderSupport::signIn();
    OnlineOrderViewController* form = OrderSupport::openForm(h, services);
    EXPECT_NE(form, nullptr);
    if (!form) return nullptr;
    QJsonObject receiver = OrderSupport::bookEntry("9", "李晓梅");
    receiver["mobile"] = "13611112222";
    OrderSupport::chooseInBook(h, services, form, receiver, false);
    ExpressInfoView* info = form->expressInfoView;
    info->sendProductTextFd->setText("书和衣服");
    info->weightTextFd->setText("2.5");
    info->remarkTextFd->setText("请下午来取");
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
    const QString code = "7700123456";
    services.tracking.reply("billQuery.do", 200, "text/xml",
                            trackingAnswer(code, {{"2026-12-10 16:42:08", "【杭州西湖网点】已揽收"},
                                                  {"2026-12-10 21:15:33", "已发往上海转运中心"},
                                                  {"2026-12-11 04:08:51", "到达上海转运中心"},
                                                  {"2026-12-11 06:30:12", "已发往上海浦东新区张江网点"},
                                                  {"2026-12-12 08:02:45", "【张江网点】王师傅正在派件"},
                                                  {"2026-12-12 11:26:10", "已签收，签收人：前台"}}));
    AppHarness h;
    IndexViewController* home = HomeSupport::home(h);
    ASSERT_NE(home, nullptr);
    h.type(home->searchTextFd, code);
    h.tap(home->queryBtn);
    auto* detail = h.visible<ExpressDetailViewController>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(h.waitFor([detail] { return detail->dataSourceArray.size() == 6; }));
    ASSERT_TRUE(hudEnded(h));
    keep(h, "tracking-detail");
}

TEST(Screens, Login) {
    FirmServices services;
    AppHarness h(AccountSupport::unlaunched());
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
    OrderSupport::tapInForm(h, form, form->expressInfoView->submitBtn);
    ASSERT_NE(h.visible<ConfirmOrderViewController>(), nullptr);
    keep(h, "order-confirmation");
}

TEST(Screens, AddressBook) {
    FirmServices services;
    AppHarness h(AccountSupport::unlaunched());
    AccountSupport::launchPastGuide(h);
    AddressSupport::signIn();
    const struct {
        const char *name, *mobile, *county, *address;
    } people[] = {
        {"王建国", "13700000001", "西湖区", "文三路 90 号东部软件园 2 号楼"},
        {"李晓梅", "13611112222", "上城区", "解放路 128 号"},
        {"陈大文", "13955556666", "拱墅区", "湖墅南路 56 号 3 单元 502 室"},
        {"周敏", "18800001234", "滨江区", "江南大道 3850 号"},
    };
    QJsonArray entries;
    for (int i = 0; i < 4; ++i) {
        QJsonObject entry = AddressSupport::entry(QString::number(i + 1), people[i].name, people[i].county,
                                                  people[i].address);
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
    ASSERT_TRUE(h.waitFor([book] { return book->commonAddressArray.size() == 4; }));
    ASSERT_TRUE(hudEnded(h));
    h.advance(2.0);
    AddressSupport::dragBookRow(book, 1, 300, 100);
    h.settle();
    ASSERT_NE(AddressSupport::bookCell(book, 1), nullptr);
    EXPECT_EQ(book->tempCell.data(), AddressSupport::bookCell(book, 1)) << "the second row did not open";
    keep(h, "address-book");
}

TEST(Screens, StatusList) {
    FirmServices services;
    const struct {
        const char *code, *status, *time, *to;
    } rows[] = {
        {"7700126044", "已揽收", "2026-12-14 09:05:30", "江苏省南京市鼓楼区中山路 18 号"},
        {"7700125317", "运输中", "2026-12-13 19:12:47", "广东省广州市天河区体育西路 103 号"},
        {"7700124890", "派送中", "2026-12-13 08:40:02", "北京市海淀区中关村大街 1 号"},
        {"7700123456", "已签收", "2026-12-12 11:26:10", "上海市浦东新区张江路 88 号"},
        {"7700119982", "已签收", "2026-12-08 15:31:09", "浙江省宁波市海曙区中山西路 2 号"},
        {"7700118735", "已签收", "2026-12-05 10:02:56", "四川省成都市锦江区春熙路 9 号"},
    };
    QJsonArray list;
    for (int i = 0; i < 6; ++i)
        list.append(QJsonObject{{"RowNumber", i + 1},
                                {"billcode", rows[i].code},
                                {"status", rows[i].status},
                                {"accepttime", rows[i].time},
                                {"sendaddress", "浙江省杭州市西湖区文三路 90 号"},
                                {"acceptaddress", rows[i].to}});
    services.main.replyJson("Order/PhoneList.ashx", ListScreenSupport::listAnswer(list));
    AppHarness h;
    ListScreenSupport::signIn();
    h.tap(HomeSupport::home(h)->itemButtons.at(0));
    auto* screen = h.visible<StatequeryViewController>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(h.waitFor([screen] {
        return screen->stateQueryArray.size() == 6 && !screen->refreshHeader->isRefreshing() &&
               !screen->refreshFooter->isRefreshing();
    }));
    keep(h, "status-list");
}

TEST(Screens, ServicePoint) {
    FirmServices services;
    MapServers maps;
    ASSERT_TRUE(maps.started());
    maps.tiles.replyByDefault([](const WireRequest& r) {
        const QStringList zxy = QString(r.operation).remove(".png").split('/');
        FirmService::Answer a;
        a.contentType = "image/png";
        a.body = streetTile(zxy.value(0).toInt(), zxy.value(1).toInt(), zxy.value(2).toInt());
        return a;
    });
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
    h.app()->navOne->pushViewController(vc, true);
    h.settle();
    ASSERT_TRUE(services.main.waitForRequests("Site/Show.ashx"));
    ASSERT_TRUE(hudEnded(h));
    ASSERT_TRUE(h.waitFor([&] { return vc->pointAnnotation != nullptr; }));
    auto* pin = qobject_cast<CustomAnnotationView*>(vc->mapView->viewForAnnotation(vc->pointAnnotation));
    ASSERT_NE(pin, nullptr);
    h.tap(pin);
    ASSERT_TRUE(pin->isSelected());
    ASSERT_NE(pin->calloutView, nullptr);
    // Every tile the map needs, after the bubble moved it, is drawn.
    ASSERT_TRUE(h.waitFor([&] {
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
    ASSERT_TRUE(h.waitFor([web] { return web->finishedLoads() >= 1; }));
    ASSERT_TRUE(web->lastLoadSucceeded());
    ASSERT_FALSE(web->showsUnavailable());
    // The engine draws the page some time after its load ends: wait for its pixels.
    ASSERT_TRUE(h.waitFor([web] {
        const QImage shown = web->grab().toImage();
        for (int y = 0; y < shown.height(); y += 4)
            for (int x = 0; x < shown.width(); x += 4)
                if (shown.pixelColor(x, y) != QColor(Qt::white)) return true;
        return false;
    }));
    keep(h, "information-page");
}
