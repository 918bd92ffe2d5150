// The stand-in's parcels: orders, the member's waybills by page, notices, freight and
// complaints.
#include "DemoState.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

using namespace DemoAnswers;

// "1" gives the sent waybills and "2" the received ones, both built from the state's today; any
// other type gives none.
QList<SampleData::Waybill> DemoAnswers::waybillsOfKind(const State& s, const QString& type) {
    if (type == QLatin1String("1")) return SampleData::sentWaybills(s.today);
    if (type == QLatin1String("2")) return SampleData::receivedWaybills(s.today);
    return {};
}

namespace {

// ---- orders, waybills, notices, freight

QJsonObject addOrder(State& s, const Form& f) {
    // Six text fields must be non-blank after trimming. The time window must parse in the given
    // format, with end strictly after start, so equal times are refused. Nothing is stored; only
    // the message is built.
    if (!signedInMember(s, f)) return expired();
    for (const char* key : {"sname", "saddress", "rname", "rcontact", "raddress", "itemname"})
        if (f.value(key).trimmed().isEmpty()) return refused(QStringLiteral("订单信息不完整"));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime start = QDateTime::fromString(f.value("makesdate"), format);
    const QDateTime end = QDateTime::fromString(f.value("makeedate"), format);
    if (!start.isValid() || !end.isValid() || end <= start) return refused(QStringLiteral("预约时间有误"));
    return accepted(
        QStringLiteral("下单成功，快递员将在 %1 至 %2 上门取件")
            .arg(start.toString(QStringLiteral("MM-dd HH:mm")), end.toString(QStringLiteral("HH:mm"))));
}

// No sign-in is needed, and only the phone's format is checked; the list is the same whichever
// phone is sent.
QJsonObject phoneList(State& s, const Form& f) {
    if (!wellFormedMobile(f.value("phone"))) return refused(QStringLiteral("手机号格式不正确"));
    const QList<SampleData::Waybill> all = waybillsOfKind(s, f.value("type"));
    // Row count and page are at least 1, and non-numeric values read as 0 and so become 1. Page 3
    // of 10 rows starts at index 20 and numbers its rows 21 to 30; a page past the end gives an
    // empty array.
    const int rows = std::max(1, f.value("row").toInt());
    const int first = (std::max(1, f.value("page").toInt()) - 1) * rows;
    QJsonArray page;
    for (int i = first; i < all.size() && i < first + rows; ++i)
        page.append(SampleData::listRow(all[i], i + 1));
    return accepted(QStringLiteral("成功"), "data", page);
}

// Notices of the newest waybills: "0" those the member sent, "1" those sent to the member.
QJsonObject pushList(State& s, const Form& f) {
    // Maps the notice type onto waybillsOfKind's types: "0" to "1", "1" to "2", and anything else
    // to "", which gives no notices.
    const QString kind = f.value("type") == QLatin1String("0")   ? "1"
                         : f.value("type") == QLatin1String("1") ? "2"
                                                                 : "";
    QJsonArray notices;
    // Takes at most the first eight waybills. Each must have at least one step, since the last
    // step's remark is read.
    for (const SampleData::Waybill& w : waybillsOfKind(s, kind).mid(0, 8)) {
        const QString whose = kind == QLatin1String("1")
                                  ? QStringLiteral("您寄往%1的快件").arg(w.acceptAddress)
                                  : QStringLiteral("%1寄给您的快件").arg(w.sendAddress);
        notices.append(QJsonObject{
            {"title", QStringLiteral("快件%1").arg(w.status)},
            {"description", QStringLiteral("%1 %2：%3").arg(whose, w.code, w.steps.last().remark)},
            {"insertdate", w.time()}});
    }
    return accepted(QStringLiteral("成功"), "data", notices);
}

QJsonObject freight(State& s, const Form& f) {
    const QString from = f.value("fromCity"), to = f.value("toCity");
    if (!s.regions.contains(from) || !s.regions.contains(to)) return refused(QStringLiteral("省份有误"));
    // A weight under 1, or a non-numeric one, counts as one kilogram.
    const int kilos = std::max(1, f.value("weight").toInt());
    // The firm's zones by the distance between the two capitals: first kilogram, then each more.
    const auto [lat1, lon1] = s.coordinate(from);
    const auto [lat2, lon2] = s.coordinate(to);
    // Distance in degrees, with the longitude difference scaled by the cosine of the mean
    // latitude.
    const double degrees = std::hypot(lat1 - lat2, (lon1 - lon2) * std::cos((lat1 + lat2) / 2 * M_PI / 180));
    // The same code is zone 0. Otherwise under 5 degrees is zone 1, under 13 is zone 2, and
    // anything farther is zone 3. Zone 2 at 3 kg costs 12 + 6 × 2 = 24.
    const int zone = from == to ? 0 : degrees < 5 ? 1 : degrees < 13 ? 2 : 3;
    const int firstKilo[] = {8, 10, 12, 18}, moreKilo[] = {2, 4, 6, 10};
    QJsonObject answer = accepted(QStringLiteral("成功"));
    answer.insert("count", firstKilo[zone] + moreKilo[zone] * (kilos - 1));
    return answer;
}

// ---- complaints

const QList<QPair<QString, QString>>& complaintTypes() {
    static const QList<QPair<QString, QString>> types = {{"1", "服务态度"}, {"2", "派送延误"},
                                                         {"3", "快件破损"}, {"4", "快件丢失"},
                                                         {"5", "收费争议"}, {"6", "意见建议"}};
    return types;
}

// Needs no sign-in and lists the fixed types in their order.
QJsonObject complaintTypeList(State&, const Form&) {
    QJsonArray types;
    for (const auto& [id, name] : complaintTypes())
        types.append(QJsonObject{{"id", id}, {"name", name}});
    return accepted(QStringLiteral("成功"), "data", types);
}

QJsonObject addComplaint(State& s, const Form& f) {
    if (!signedInMember(s, f)) return expired();
    // The type id must be one of the listed ids; nothing is stored.
    const bool knownType = std::any_of(complaintTypes().cbegin(), complaintTypes().cend(),
                                       [&](const auto& type) { return type.first == f.value("tid"); });
    if (!knownType) return refused(QStringLiteral("请选择投诉类型"));
    if (f.value("content").trimmed().isEmpty()) return refused(QStringLiteral("请填写内容"));
    return accepted(QStringLiteral("感谢您的反馈，我们会尽快处理"));
}

} // namespace

DemoAnswers::Operations DemoAnswers::parcelOperations() {
    return {
        {"Order/Add.ashx", addOrder},
        {"Order/PhoneList.ashx", phoneList},
        {"Order/PushList.ashx", pushList},
        {"Freight/Calculate.ashx", freight},
        {"Complain/TypeList.ashx", complaintTypeList},
        {"Complain/Add.ashx", addComplaint},
    };
}
