/*
 * Builds one member's sample waybills, tracking answers and address book, dated from a given day.
 * Times come from at and from signedFor, which lays out a five-step route from pickup to signature
 * whose clock times clockOf derives from the waybill number. The output therefore depends only on
 * the codes and the day passed in. sentWaybills and receivedWaybills put written-out and generated
 * waybills into lists, newest first. listRow and trackingAnswer turn a waybill, or its steps, into
 * the JSON row and XML body the services answer with.
 */
#include "SampleData.h"

#include <QStringList>
#include <iterator>

namespace SampleData {

namespace {

// A time `days` from `today` at "HH:mm:ss".
QString at(const QDate& today, int days, const char* clock) {
    // The date format ends in a space, so `clock` is appended as it is and must already be
    // "HH:mm:ss".
    return today.addDays(days).toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(clock);
}

// A time of day worked out from a waybill number, so older waybills do not all share one.
QString clockOf(const QString& code, int hour, int salt) {
    // Only the last four characters count, and a non-numeric tail gives 0. For "7700119982" with
    // salt 1, n = 9982 + 37 = 10019, so the minutes are 10019 % 60 = 59 and the seconds (10019 /
    // 7) % 60 = 51, and hour 16 yields "16:59:51".
    const int n = code.right(4).toInt() + salt * 37;
    return QStringLiteral("%1:%2:%3")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(n % 60, 2, 10, QLatin1Char('0'))
        .arg((n / 7) % 60, 2, 10, QLatin1Char('0'));
}

// The usual road of a parcel that was signed for `days` from `today`: taken in at the sending
// point two days before, through the destination's transit centre to its delivering point.
QList<Step> signedFor(const QString& code, const QDate& today, int days, const QString& fromPoint,
                      const QString& toCity, const QString& toPoint, const QString& signedClock = QString()) {
    // Three date prefixes, each ending in a space: the signing day, the day before it and two days
    // before it. Pickup (hour 16) and dispatch (21) fall on the earliest day, arrival (5) on the
    // middle one, and delivery (8) and signing (11) on the last, so the fixed hours keep the steps
    // in order within each day.
    const QString day = today.addDays(days).toString(QStringLiteral("yyyy-MM-dd "));
    const QString before = today.addDays(days - 1).toString(QStringLiteral("yyyy-MM-dd "));
    const QString sent = today.addDays(days - 2).toString(QStringLiteral("yyyy-MM-dd "));
    // A non-empty signedClock replaces only the signature step's derived time; the other four
    // steps use clockOf with salts 1 to 4.
    return {{sent + clockOf(code, 16, 1), QStringLiteral("【%1网点】已揽收").arg(fromPoint)},
            {sent + clockOf(code, 21, 2), QStringLiteral("已发往%1转运中心").arg(toCity)},
            {before + clockOf(code, 5, 3), QStringLiteral("到达%1转运中心").arg(toCity)},
            {day + clockOf(code, 8, 4), QStringLiteral("【%1网点】快递员正在派件").arg(toPoint)},
            {day + (signedClock.isEmpty() ? clockOf(code, 11, 5) : signedClock),
             QStringLiteral("已签收，签收人：本人")}};
}

// One generated destination: the full address for the waybill, the city named in the
// transit-centre steps, and the delivering point's name, all UTF-8 literals.
struct Destination {
    const char* address;
    const char* city;
    const char* point;
};

// Where the member's older parcels went.
const Destination kDestinations[] = {
    {"湖北省武汉市武昌区中南路 99 号", "武汉", "武昌"},
    {"福建省厦门市思明区湖滨南路 57 号", "厦门", "思明"},
    {"江苏省苏州市姑苏区人民路 1188 号", "苏州", "姑苏"},
    {"山东省青岛市市南区香港中路 40 号", "青岛", "市南"},
    {"陕西省西安市雁塔区小寨东路 126 号", "西安", "雁塔"},
    {"广东省深圳市南山区科技园南路 16 号", "深圳", "南山"},
    {"湖南省长沙市岳麓区麓山南路 932 号", "长沙", "岳麓"},
    {"浙江省宁波市海曙区中山西路 2 号", "宁波", "海曙"},
    {"四川省成都市锦江区春熙路 9 号", "成都", "锦江"},
};

} // namespace

// Four written-out waybills (today back to day -2), then two signed ones with fixed signature
// times at days -6 and -9, then 18 generated ones: 24 in all.
QList<Waybill> sentWaybills(const QDate& today) {
    QList<Waybill> list = {
        {"7700126044",
         "已揽收",
         kHomeAddress,
         "江苏省南京市鼓楼区中山路 18 号",
         {{at(today, 0, "08:31:17"), "【杭州西湖网点】快递员赵师傅已接单，正在上门取件"},
          {at(today, 0, "09:05:30"), "【杭州西湖网点】已揽收"}}},
        {"7700125317",
         "运输中",
         kHomeAddress,
         "广东省广州市天河区体育西路 103 号",
         {{at(today, -1, "15:20:06"), "【杭州西湖网点】已揽收"},
          {at(today, -1, "19:12:47"), "已发往广州转运中心"}}},
        {"7700124890",
         "派送中",
         kHomeAddress,
         "北京市海淀区中关村大街 1 号",
         {{at(today, -3, "14:55:21"), "【杭州西湖网点】已揽收"},
          {at(today, -3, "20:40:09"), "已发往北京转运中心"},
          {at(today, -2, "18:22:47"), "到达北京转运中心"},
          {at(today, -1, "06:15:30"), "已发往北京海淀区中关村网点"},
          {at(today, -1, "08:40:02"), "【中关村网点】李师傅正在派件，电话 13911112222"}}},
        {"7700123456",
         "已签收",
         kHomeAddress,
         "上海市浦东新区张江路 88 号",
         {{at(today, -4, "16:42:08"), "【杭州西湖网点】已揽收"},
          {at(today, -4, "21:15:33"), "已发往上海转运中心"},
          {at(today, -3, "04:08:51"), "到达上海转运中心"},
          {at(today, -3, "06:30:12"), "已发往上海浦东新区张江网点"},
          {at(today, -2, "08:02:45"), "【张江网点】王师傅正在派件"},
          {at(today, -2, "11:26:10"), "已签收，签收人：前台"}}},
    };
    list.append({"7700119982", "已签收", kHomeAddress, "浙江省宁波市海曙区中山西路 2 号",
                 signedFor("7700119982", today, -6, "杭州西湖", "宁波", "海曙", "15:31:09")});
    list.append({"7700118735", "已签收", kHomeAddress, "四川省成都市锦江区春熙路 9 号",
                 signedFor("7700118735", today, -9, "杭州西湖", "成都", "锦江", "10:02:56")});
    // Older ones, a few days apart, back over two months.
    int days = -11;
    // Needs 64 bits, because these waybill numbers exceed the 32-bit int range.
    qint64 number = 7700117488;
    for (int i = 0; i < 18; ++i) {
        // The nine destinations cycle, so each one is used twice over the 18 waybills.
        const Destination& to = kDestinations[i % std::size(kDestinations)];
        const QString code = QString::number(number);
        list.append({code, "已签收", kHomeAddress, QString::fromUtf8(to.address),
                     signedFor(code, today, days, QStringLiteral("杭州西湖"), QString::fromUtf8(to.city),
                               QString::fromUtf8(to.point))});
        // The gaps of 2, 3 and 4 days repeat, so signature days run from -11 down to -61 for i =
        // 17. Numbers fall by 1247 to 1603 each round, so both dates and numbers keep descending.
        days -= 2 + i % 3;
        number -= 1247 + 89 * (i % 5);
    }
    return list;
}

// One parcel still out for delivery today comes first, then the three signed ones from rows, at
// days -1, -4 and -11, so the list stays newest first; each of these is routed through the 杭州
// transit centre to the home point.
QList<Waybill> receivedWaybills(const QDate& today) {
    const struct {
        const char *code, *from, *fromPoint;
        int days;
    } rows[] = {
        {"7700125902", "上海市徐汇区漕溪北路 331 号", "上海徐汇", -1},
        {"7700121377", "广东省广州市越秀区北京路 238 号", "广州越秀", -4},
        {"7700116040", "北京市朝阳区建国路 87 号", "北京朝阳", -11},
    };
    QList<Waybill> list = {
        {"7700126510",
         "派送中",
         "江苏省苏州市工业园区星湖街 328 号",
         kHomeAddress,
         {{at(today, -2, "17:48:36"), "【苏州园区网点】已揽收"},
          {at(today, -2, "22:03:12"), "已发往杭州转运中心"},
          {at(today, -1, "03:36:58"), "到达杭州转运中心"},
          {at(today, 0, "07:52:20"), "【杭州西湖网点】周师傅正在派件，电话 13822223333"}}},
    };
    for (const auto& row : rows) {
        const QString code = QString::fromUtf8(row.code);
        list.append({code, "已签收", QString::fromUtf8(row.from), kHomeAddress,
                     signedFor(code, today, row.days, QString::fromUtf8(row.fromPoint),
                               QStringLiteral("杭州"), QStringLiteral("杭州西湖"))});
    }
    return list;
}

// Listed by ascending number, which is the reverse of their order in sentWaybills.
QStringList featuredWaybills() {
    return {"7700123456", "7700124890", "7700125317", "7700126044"};
}

// accepttime is the last step's time, or empty for a waybill without steps.
QJsonObject listRow(const Waybill& waybill, int rowNumber) {
    return QJsonObject{{"RowNumber", rowNumber},
                       {"billcode", waybill.code},
                       {"status", waybill.status},
                       {"accepttime", waybill.time()},
                       {"sendaddress", waybill.sendAddress},
                       {"acceptaddress", waybill.acceptAddress}};
}

// Every step carries Status 2 whatever its remark; the text is built as a QString and encoded to
// UTF-8 only at the end.
QByteArray trackingAnswer(const QString& code, const QList<Step>& steps) {
    QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QueryResponse><Orders><Order><BillCode>" +
                  code + "</BillCode><Steps>";
    for (const Step& step : steps)
        xml += "<Step><AcceptTime>" + step.time + "</AcceptTime><Remark>" + step.remark +
               "</Remark><Status>2</Status></Step>";
    return (xml + "</Steps></Order></Orders></QueryResponse>").toUtf8();
}

QByteArray trackingNotFound(const QString& code) {
    // The order is there with the number asked for, but without a single step.
    return trackingAnswer(code, {});
}

QList<Contact> addressBook() {
    return {
        {"王建国", "13700000001", "330106", "西湖区", "文三路 90 号东部软件园 2 号楼"},
        {"李晓梅", "13611112222", "330102", "上城区", "解放路 128 号"},
        {"陈大文", "13955556666", "330105", "拱墅区", "湖墅南路 56 号 3 单元 502 室"},
        {"周敏", "18800001234", "330108", "滨江区", "江南大道 3850 号"},
    };
}

} // namespace SampleData
