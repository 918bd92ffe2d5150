/*
 * Tests the tracking detail screen against a local tracking service. The screen sends one GET for
 * billQuery.do with the bill code, reads the XML Steps and lists them newest first in 60-point
 * rows under a header. The header holds the number, and also both addresses when the screen is
 * opened from a status record. The helpers build the XML answer, make the screen from its scene
 * with a setup applied before the push, and wait until the progress HUD leaves its status state.
 * PastGuide sets firstLogin before launch so the app opens past its guide. Other tests cover
 * empty, malformed, huge, failed and late answers.
 */
#include "AppHarness.h"
#include "ExpressDetailViewController.h"
#include "ExpressTableViewCellThree.h"
#include "FirmServices.h"
#include "Image.h"
#include "RawLoopbackServer.h"
#include "Storyboard.h"
#include "TabBarController.h"
#include "TestEnv.h"
#include "UserDefaults.h"

#include <QFontMetricsF>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <functional>
#include <gtest/gtest.h>

namespace {
// The colour of the header's number and of every step but the newest.
const QColor lightGray(170, 170, 170);

// A null field leaves its element out of the step, which differs from an empty one.
struct StepXml {
    QByteArray time, remark;
};

// Builds a whole answer: the declaration, a fixed BillCode and one Step per entry in the given
// order, each with Status 2. Tests list the steps oldest first, and the screen shows them
// reversed.
QByteArray answer(const QList<StepXml>& steps,
                  const QByteArray& declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)") {
    QByteArray xml =
        declaration +
        "\n<QueryResponse>\n <Orders>\n  <Order>\n   <BillCode>7700123456</BillCode>\n   <Steps>\n";
    for (const StepXml& s : steps) {
        xml += "    <Step>";
        if (!s.time.isNull()) xml += "<AcceptTime>" + s.time + "</AcceptTime>";
        if (!s.remark.isNull()) xml += "<Remark>" + s.remark + "</Remark>";
        xml += "<Status>2</Status></Step>\n";
    }
    return xml + "   </Steps>\n  </Order>\n </Orders>\n</QueryResponse>\n";
}

using Setup = std::function<void(ExpressDetailViewController&)>;

Setup withOrder(const QString& order) {
    return [order](ExpressDetailViewController& vc) { vc.setExpressOrder(order); };
}

Setup withRecord(const QJsonObject& row) {
    return
        [row](ExpressDetailViewController& vc) { vc.setStateQueryModel(StateQueryListModel::fromJson(row)); };
}

// The detail made from its scene and pushed on the home stack, as the openers do.
std::shared_ptr<ExpressDetailViewController> open(AppHarness& h, const Setup& setup) {
    // A scene of another type gives null, and nothing is pushed.
    auto vc = std::dynamic_pointer_cast<ExpressDetailViewController>(
        Storyboard::storyboardWithName("Main")->instantiateViewControllerWithIdentifier("expressDetailVC"));
    if (!vc) return nullptr;
    setup(*vc);
    h.app()->navOne->pushViewController(vc, true);
    h.settle();
    return vc;
}

bool answered(AppHarness& h) {
    // True once the HUD has moved past its status state, to an error or to nothing; otherwise it
    // is whatever waitFor returns when it gives up.
    return h.waitFor([] { return ProgressHUD::kind() != ProgressHUD::Kind::Status; });
}

// Null for a row without a visible cell of this type.
ExpressTableViewCellThree* row(ExpressDetailViewController& vc, int r) {
    return qobject_cast<ExpressTableViewCellThree*>(
        vc.expressTableView->cellForRowAtIndexPath(IndexPath::forRow(r, 0)));
}

QWidget* header(ExpressDetailViewController& vc) {
    return vc.expressTableView->headerViewForSection(0);
}

Label* headerLabel(ExpressDetailViewController& vc, const char* name) {
    return header(vc) ? header(vc)->findChild<Label*>(name) : nullptr;
}

// The height of one line of 15-point system text at width 230, the width of the address labels;
// two characters always fit one line.
double lineHeight() {
    return Label::heightForText(QStringLiteral("上海"), Font::systemFontOfSize(15), 230);
}

AppHarness::Options unlaunched(double height) {
    AppHarness::Options o;
    o.screenHeight = height;
    // The harness starts unlaunched so that defaults can be written before launch.
    o.launch = false;
    return o;
}

// The app as a returning user sees it: the first-start guide was dismissed long ago.
class PastGuide : public AppHarness {
public:
    explicit PastGuide(double height = 568) : AppHarness(unlaunched(height)) {
        UserDefaults::standard().setBool(true, QStringLiteral("firstLogin"));
        launch();
    }
};

class ExpressDetail : public ::testing::Test {
protected:
    // Each test scripts services.tracking before it opens a screen.
    FirmServices services;
};
} // namespace

TEST_F(ExpressDetail, ShowsTheStepsNewestFirstUnderTheNumber) {
    // The newest step has only a date. The others carry seconds, which the rows drop, and an XML
    // entity, which the rows decode.
    services.tracking.reply("billQuery.do", 200, "text/xml",
                            answer({{"2026-12-01 08:00:00", "已揽收"},
                                    {"2026-12-02 09:30:45", "到达上海转运中心"},
                                    {"2026-12-03", "已签收 &amp; 完成"}}));
    PastGuide h;
    auto vc = open(h, withOrder("7700123456"));
    ASSERT_TRUE(vc);
    ASSERT_TRUE(answered(h));

    EXPECT_EQ(h.visibleScreen(), vc.get());
    EXPECT_EQ(vc->view()->findChild<Label*>("titleLabel")->text(), "运单详情");
    EXPECT_EQ(vc->expressTableView->frame(), (Rect{0, 66, 320, 568 - 66}));

    // The number travels only in the query; the request still names an XML content type.
    const WireRequest request = services.tracking.lastRequest("billQuery.do");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query, "billCode=7700123456");
    EXPECT_EQ(request.header("Content-Type"), "text/xml; charset=utf-8");
    // A successful query shows only the status HUD and then no HUD at all.
    EXPECT_EQ(h.hudHistory(), QStringList{"status:查询中..."});
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);

    ASSERT_EQ(vc->expressTableView->numberOfRowsInSection(0), 3);
    const struct {
        QString remark, time, image;
        QColor colour;
    } rows[] = {
        {"已签收 & 完成", "2026-12-03", "hork.png", QColor(Qt::red)},
        {"到达上海转运中心", "2026-12-02 09:30", "up-arrow.png", lightGray},
        {"已揽收", "2026-12-01 08:00", "up-arrow.png", lightGray},
    };
    for (int r = 0; r < 3; ++r) {
        ExpressTableViewCellThree* cell = row(*vc, r);
        ASSERT_TRUE(cell) << r;
        EXPECT_EQ(cell->stateContentLabel->text(), rows[r].remark) << r;
        EXPECT_EQ(cell->stateTimeLabel->text(), rows[r].time) << r;
        EXPECT_EQ(cell->stateImageView->imageName(), rows[r].image) << r;
        EXPECT_EQ(cell->stateContentLabel->textColor(), rows[r].colour) << r;
        EXPECT_EQ(vc->expressTableView->rectForRowAtIndexPath(IndexPath::forRow(r, 0)).height, 60);
    }

    // The short header: 40 high, the number in light grey.
    ASSERT_TRUE(header(*vc));
    EXPECT_EQ(header(*vc)->height(), 40);
    EXPECT_EQ(headerLabel(*vc, "orderCaption")->text(), "运单号:");
    EXPECT_EQ(headerLabel(*vc, "orderCaption")->frame(), (Rect{10, 10, 60, 20}));
    EXPECT_EQ(headerLabel(*vc, "orderLabel")->text(), "7700123456");
    EXPECT_EQ(headerLabel(*vc, "orderLabel")->frame(), (Rect{70, 10, 180, 20}));
    EXPECT_EQ(headerLabel(*vc, "orderLabel")->textColor(), lightGray);
    EXPECT_EQ(headerLabel(*vc, "sendCaption"), nullptr);

    // A tap on a step only passes; nothing stays selected.
    h.tap(row(*vc, 1));
    EXPECT_FALSE(vc->expressTableView->indexPathForSelectedRow().has_value());
    EXPECT_EQ(h.visibleScreen(), vc.get());

    // Back pops it.
    h.tap(vc->view()->findChild<Button*>("leftBtn"));
    EXPECT_NE(h.visibleScreen(), vc.get());
}

TEST_F(ExpressDetail, ASingleStepIsAListOfOneAndMissingTextsShowEmpty) {
    // An untyped binary content type is parsed all the same. With a single step, that step gets
    // the newest style, and its missing Remark gives an empty label.
    services.tracking.reply("billQuery.do", 200, "application/octet-stream",
                            answer({{"2026-12-03 10:11:12", QByteArray()}}));
    PastGuide h(480);
    auto vc = open(h, withOrder("7700123456"));
    ASSERT_TRUE(vc && answered(h));
    EXPECT_EQ(vc->expressTableView->frame(), (Rect{0, 66, 320, 480 - 66}));
    ASSERT_EQ(vc->expressTableView->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(*vc, 0)->stateImageView->imageName(), "hork.png");
    EXPECT_EQ(row(*vc, 0)->stateContentLabel->textColor(), QColor(Qt::red));
    EXPECT_EQ(row(*vc, 0)->stateContentLabel->text(), "");
    EXPECT_EQ(row(*vc, 0)->stateTimeLabel->text(), "2026-12-03 10:11");
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);
}

TEST_F(ExpressDetail, TheTimeSitsRightUnderTheRemarkOfOneLineOrTwo) {
    const QByteArray two = QStringLiteral("快件已从上海转运中心发出，正在发往北京分拨中心，请耐心等待").toUtf8();
    const QByteArray one = QStringLiteral("已揽收").toUtf8();
    // Newest first: rows alternate two lines, one line, two, one...
    QList<StepXml> steps;
    // Steps with an odd index get the two-line text. Reversed, row 0 holds step 19, so rows go two
    // lines, one line, two, and so on.
    for (int i = 0; i < 20; ++i)
        steps.append({"2026-12-01 08:00:00", i % 2 ? two : one});
    services.tracking.reply("billQuery.do", 200, "text/xml", answer(steps));
    PastGuide h;
    auto vc = open(h, withOrder("7700123456"));
    ASSERT_TRUE(vc && answered(h));
    auto gap = [&](int r) {
        ExpressTableViewCellThree* cell = row(*vc, r);
        return cell->stateTimeLabel->frame().y - cell->stateContentLabel->frame().y;
    };
    const double line = QFontMetricsF(row(*vc, 0)->stateContentLabel->font()).lineSpacing();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "reused cells, the other way round" : "first cells");
        for (int r = 0; r < 4; ++r) {
            ASSERT_TRUE(row(*vc, r));
            // The short text has three characters and the long one far more, so 10 tells them
            // apart.
            const bool twoLines = row(*vc, r)->stateContentLabel->text().size() > 10;
            // The time label starts about one line spacing below the remark for each line the
            // remark uses, within 6 points.
            EXPECT_NEAR(gap(r), (twoLines ? 2 : 1) * line, 6) << r;
            // Both stay inside the row.
            EXPECT_LE(row(*vc, r)->stateTimeLabel->frame().maxY(), 60) << r;
        }
        // One row further down, every row's cell comes from a row of the other kind.
        vc->expressTableView->setContentOffset({0, 60 * 9});
        vc->expressTableView->setContentOffset({0, 0});
        if (pass == 0) vc->expressTableView->reloadData();
    }
}

// The declaration names GBK, yet the bytes are UTF-8 and read as such.
TEST_F(ExpressDetail, ReadsTheAnswerAsUtf8WhateverItsDeclarationSays) {
    services.tracking.reply("billQuery.do", 200, "text/xml",
                            answer({{"2026-12-03 10:11:12", QStringLiteral("快件已签收").toUtf8()}},
                                   R"(<?xml version="1.0" encoding="GBK"?>)"));
    PastGuide h;
    auto vc = open(h, withOrder("7700123456"));
    ASSERT_TRUE(vc && answered(h));
    ASSERT_EQ(vc->expressTableView->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(*vc, 0)->stateContentLabel->text(), "快件已签收");
}

// Every case ends in the no-records error with zero rows, while the header still shows the number.
// Unreadable, truncated, empty, wrongly rooted or stepless answers count, and so do GBK bytes,
// whether declared as GBK or not, and answers that are oversized, deeply nested or random.
TEST_F(ExpressDetail, AnswersWithoutStepsEndInNoRecords) {
    QStringEncoder toGbk("GBK");
    QByteArray deep = "<QueryResponse><Orders><Order><Steps><Step>";
    for (int i = 0; i < 100000; ++i)
        deep += "<x>";
    // Noise, sent as a type the loopback server does not compress (it would take ages).
    // 2.3 MB of attributes on one element: checking them for duplicates would take minutes.
    QByteArray attributes = "<QueryResponse><Orders><Order><Steps><Step";
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    attributes += "><Remark>x</Remark></Step></Steps></Order></Orders></QueryResponse>";
    // 12 MiB of seeded random bytes; the size divides by 4, as fillRange's 32-bit words need.
    QByteArray garbage(12 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator noise(7);
    noise.fillRange(reinterpret_cast<quint32*>(garbage.data()), garbage.size() / 4);
    const struct {
        const char* name;
        QByteArray body;
        // Cases that name no content type are sent as XML.
        const char* type = "text/xml";
    } cases[] = {
        {"not XML", "<html><body>502 Bad Gateway</body>"},
        {"cut short", answer({{"2026-12-01 08:00:00", "已揽收"}}).left(120)},
        {"empty body", ""},
        {"no Order", "<QueryResponse><Orders/></QueryResponse>"},
        {"no Steps", "<QueryResponse><Orders><Order><BillCode>1</BillCode></Order></Orders></QueryResponse>"},
        {"empty Steps", answer({})},
        {"another root", "<Response><Orders><Order><Steps><Step><Remark>x</Remark></Step></Steps></Order></"
                         "Orders></Response>"},
        {"GBK bytes sent as UTF-8",
         answer({{"2026-12-01 08:00:00", toGbk.encode(QStringLiteral("已揽收"))}})},
        {"GBK bytes declared as GBK",
         answer({{"2026-12-01 08:00:00", toGbk.encode(QStringLiteral("已揽收"))}},
                R"(<?xml version="1.0" encoding="GBK"?>)")},
        {"huge and endlessly nested", deep},
        {"an element with 200,000 attributes", attributes},
        {"huge garbage", garbage, "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        services.tracking.reply("billQuery.do", 200, c.type, c.body);
        PastGuide h;
        auto vc = open(h, withOrder("7700123456"));
        ASSERT_TRUE(vc && answered(h));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:暂无跟踪记录"}));
        EXPECT_EQ(vc->expressTableView->numberOfRowsInSection(0), 0);
        ASSERT_TRUE(header(*vc));
        EXPECT_EQ(headerLabel(*vc, "orderLabel")->text(), "7700123456");
    }
}

TEST_F(ExpressDetail, AHugeAnswerShowsEveryStep) {
    QList<StepXml> steps;
    // 3000 steps of more than 400 bytes each make an answer above a megabyte.
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i)
        steps.append(
            {"2026-12-01 08:00:00", "到达第" + QByteArray::number(i) + "站 " + QByteArray(400, '.')});
    services.tracking.reply("billQuery.do", 200, "application/octet-stream", answer(steps));
    PastGuide h;
    auto vc = open(h, withOrder("7700123456"));
    ASSERT_TRUE(vc && answered(h));
    EXPECT_EQ(h.hudKind(), ProgressHUD::Kind::None);
    ASSERT_EQ(vc->expressTableView->numberOfRowsInSection(0), count);
    // Newest first, so row 0 holds the last step written, 2999.
    EXPECT_TRUE(row(*vc, 0)->stateContentLabel->text().startsWith("到达第2999站"));
    // The oldest step is there too, at the end of the list.
    vc->expressTableView->scrollToRowAtIndexPath(IndexPath::forRow(count - 1, 0),
                                                 TableViewScrollPosition::Bottom, false);
    ASSERT_TRUE(row(*vc, count - 1));
    EXPECT_TRUE(row(*vc, count - 1)->stateContentLabel->text().startsWith("到达第0站"));
    EXPECT_EQ(row(*vc, count - 1)->stateImageView->imageName(), "up-arrow.png");
    // Fewer than 30 cells exist for 3000 rows, so cells are reused as the table scrolls.
    EXPECT_LT(vc->expressTableView->findChildren<ExpressTableViewCellThree*>().size(), 30)
        << "cells for the rows in view only";
}

TEST_F(ExpressDetail, FailedQueriesEndInQueryFailed) {
    // A server error, a connection cut mid-answer and a stopped service all end in the
    // query-failed error, and they differ from an answer that has no steps.
    const struct {
        const char* name;
        std::function<void(FirmService&)> script;
    } cases[] = {
        {"server error",
         [](FirmService& s) {
             s.reply("billQuery.do", 500, "text/xml", answer({{"2026-12-01", "x"}}));
         }},
        {"cut mid-answer",
         [](FirmService& s) {
             s.closeMidAnswer("billQuery.do", 200, "text/xml", answer({{"2026-12-01", "x"}}));
         }},
        {"no connection", [](FirmService& s) { s.stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(services.tracking);
        PastGuide h;
        // Cleared after the harness starts, so the log check sees only lines from this query.
        TestEnv::clearLog();
        auto vc = open(h, withOrder("7700123456"));
        ASSERT_TRUE(vc && answered(h));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:查询失败"}));
        EXPECT_EQ(vc->expressTableView->numberOfRowsInSection(0), 0);
        ASSERT_TRUE(header(*vc)) << "the header still shows";
        EXPECT_EQ(header(*vc)->height(), 40);
        EXPECT_TRUE(TestEnv::logLines().join('\n').contains("billQuery.do")) << "the error goes to the log";
    }
}

// The query goes to the tracking service only, and once: a redirect, or a connection the
// service drops after reading the query, ends in the failure text.
TEST_F(ExpressDetail, ARedirectOrADroppedConnectionEndsInQueryFailedAfterOneQuery) {
    // A second service on any free loopback port, ready to answer at the path the redirect points
    // to.
    FirmService elsewhere(QStringLiteral("/"), TestEnv::loopbackAddress(), 0);
    ASSERT_TRUE(elsewhere.start());
    elsewhere.reply("TaoBaoInterfaceCod/billQuery.do", 200, "text/xml", answer({{"2026-12-01", "x"}}));
    // The tracking service answers with a 302 to the other server at the same target. The screen
    // does not follow it, so that server receives no request.
    services.tracking.replyBy("billQuery.do", [&](const WireRequest& r) {
        return FirmService::Answer{
            302, "text/html", "", {{"Location", "http://" + elsewhere.hostAndPort() + r.target}}};
    });
    {
        PastGuide h;
        auto vc = open(h, withOrder("7700123456"));
        ASSERT_TRUE(vc && answered(h));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:查询失败"}));
        EXPECT_EQ(elsewhere.requestCount(), 0);
    }
    services.tracking.stop(); // its fixed port is the dropping server's now
    for (const auto behaviour :
         {RawLoopbackServer::Behaviour::CloseAfterRequest, RawLoopbackServer::Behaviour::ResetAfterRequest}) {
        // One server closes and the other resets after reading the request; a request count of 1
        // shows the screen never retries.
        RawLoopbackServer dropping(TestEnv::loopbackAddress(), 7989, behaviour);
        ASSERT_TRUE(dropping.isListening());
        PastGuide h;
        auto vc = open(h, withOrder("7700123456"));
        ASSERT_TRUE(vc && answered(h));
        EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:查询失败"}));
        EXPECT_EQ(dropping.requestCount(), 1);
    }
}

// Opened from a status record, the query uses the record's billcode. The header becomes 60 + s + a
// high, where s and a are the two address heights. For one line each (L), the receiving caption
// sits at 40 + L + 10 and the bottom line at 60 + 2L - 1.
TEST_F(ExpressDetail, OpenedFromTheStatusListShowsBothAddresses) {
    services.tracking.reply("billQuery.do", 200, "text/xml", answer({{"2026-12-01 08:00:00", "已揽收"}}));
    const QString longAddress =
        QStringLiteral("浙江省杭州市西湖区文三路 478 号华星时代广场 A 座十二楼汐垣快递西湖营业部收发室");
    const struct {
        const char* name;
        QString send, accept;
        int sendLines;
    } cases[] = {
        {"one line each", QStringLiteral("上海市徐汇区"), QStringLiteral("北京市朝阳区"), 1},
        {"a wrapped sender", longAddress, QStringLiteral("北京市朝阳区"), 3},
        // Broken anywhere this fits two lines; broken between words, as drawn, it needs three.
        {"a sender wrapped between words",
         QStringLiteral("广州市天河区 Guangzhou International Finance Center 汐垣营业部"),
         QStringLiteral("北京市朝阳区"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PastGuide h;
        auto vc = open(h, withRecord({{"RowNumber", 3},
                                      {"billcode", "8800654321"},
                                      {"status", "已签收"},
                                      {"sendaddress", c.send},
                                      {"acceptaddress", c.accept}}));
        ASSERT_TRUE(vc && answered(h));
        EXPECT_EQ(services.tracking.lastRequest("billQuery.do").queryItems.value("billCode"), "8800654321");
        EXPECT_EQ(vc->expressTableView->numberOfRowsInSection(0), 1);

        const double s = ExpressDetailViewController::textSizeForText(c.send).height;
        const double a = ExpressDetailViewController::textSizeForText(c.accept).height;
        EXPECT_EQ(a, lineHeight());
        if (c.sendLines == 1) {
            EXPECT_EQ(s, lineHeight());
        } else {
            // A wrapped address of n lines is taller than n - 1 lines and at most n.
            EXPECT_GT(s, (c.sendLines - 1) * lineHeight()) << "a long address wraps within 230 points";
            EXPECT_LE(s, c.sendLines * lineHeight());
        }

        QWidget* hv = header(*vc);
        ASSERT_TRUE(hv);
        EXPECT_EQ(hv->height(), int(60 + s + a));
        EXPECT_EQ(ViewGeometry::frame(hv->findChild<View*>("headerLine")), (Rect{0, 60 + s + a - 1, 320, 1}));
        EXPECT_EQ(headerLabel(*vc, "orderLabel")->text(), "8800654321");
        EXPECT_EQ(headerLabel(*vc, "orderLabel")->frame(), (Rect{70, 10, 180, 20}));
        EXPECT_EQ(headerLabel(*vc, "sendCaption")->text(), "寄件地址:");
        EXPECT_EQ(headerLabel(*vc, "sendCaption")->frame(), (Rect{10, 40, 70, 20}));
        EXPECT_EQ(headerLabel(*vc, "sendAddressLabel")->text(), c.send);
        EXPECT_EQ(headerLabel(*vc, "sendAddressLabel")->frame(), (Rect{80, 40, 230, s}));
        EXPECT_EQ(headerLabel(*vc, "sendAddressLabel")->numberOfLines(), 0);
        EXPECT_EQ(headerLabel(*vc, "sendAddressLabel")->textColor(), lightGray);
        EXPECT_EQ(headerLabel(*vc, "acceptCaption")->text(), "收件地址:");
        EXPECT_EQ(headerLabel(*vc, "acceptCaption")->frame(), (Rect{10, 40 + s + 10, 70, 20}));
        EXPECT_EQ(headerLabel(*vc, "acceptAddressLabel")->text(), c.accept);
        EXPECT_EQ(headerLabel(*vc, "acceptAddressLabel")->frame(), (Rect{80, 40 + s + 10, 230, a}));
        EXPECT_EQ(headerLabel(*vc, "acceptAddressLabel")->font().pointSizeF(),
                  Font::systemFontOfSize(15).pointSizeF());
    }
}

TEST_F(ExpressDetail, ARecordWithoutANumberAsksNothing) {
    PastGuide h;
    // A record with no billcode sends no request, yet the HUD still goes from status to the
    // no-records error, and the header keeps room for both addresses.
    auto vc = open(h, withRecord({{"sendaddress", "上海市"}, {"acceptaddress", "北京市"}}));
    ASSERT_TRUE(vc);
    h.settle();
    EXPECT_EQ(services.tracking.requestCount(), 0);
    EXPECT_EQ(h.hudHistory(), (QStringList{"status:查询中...", "error:暂无跟踪记录"}));
    ASSERT_TRUE(header(*vc));
    EXPECT_EQ(header(*vc)->height(), int(60 + 2 * lineHeight()));
}

TEST_F(ExpressDetail, AnAnswerAfterTheScreenClosedIsHarmless) {
    // The answer is held back by the given delay, so the screen can close while the query is still
    // pending.
    services.tracking.reply("billQuery.do", 200, "text/xml", answer({{"2026-12-01 08:00:00", "已揽收"}}),
                            300);
    PastGuide h;
    std::weak_ptr<ExpressDetailViewController> weak;
    {
        auto vc = open(h, withOrder("7700123456"));
        ASSERT_TRUE(vc);
        weak = vc;
        // Waiting until the request has arrived ensures the screen closes with its query pending.
        ASSERT_TRUE(services.tracking.waitForRequests("billQuery.do"));
        h.app()->navOne->popViewControllerAnimated(true);
        h.settle();
    }
    // The pending query keeps the closed screen alive; its answer shows no HUD change, and only
    // after it arrives is the screen released.
    EXPECT_FALSE(weak.expired()) << "the pending query keeps the screen";
    ASSERT_TRUE(answered(h));
    EXPECT_EQ(h.hudHistory(), QStringList{"status:查询中..."});
    EXPECT_TRUE(h.waitFor([&] { return weak.expired(); })) << "and lets it go once answered";
}
