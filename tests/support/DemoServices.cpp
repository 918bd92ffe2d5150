#include "DemoServices.h"

#include "Clock.h"
#include "DemoState.h"
#include "PushService.h"
#include "Settings.h"
#include "StreetMap.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace {

using Answer = FirmService::Answer;
using State = DemoServices::State;
using Handler = std::function<QJsonObject(State&, const QMap<QString, QString>& form)>;

Answer json(const QJsonValue& value) {
    const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return {200, QStringLiteral("application/json"), body, {}};
}

QJsonObject accepted(const QString& msg) {
    return {{"IsSuccess", true}, {"Msg", msg}, {"Code", 0}};
}

QJsonObject accepted(const QString& msg, const QString& payloadKey, const QJsonValue& payload) {
    QJsonObject answer = accepted(msg);
    answer.insert(payloadKey, payload);
    return answer;
}

QJsonObject refused(const QString& msg, int code = 0) {
    return {{"IsSuccess", false}, {"Msg", msg}, {"Code", code}};
}

// What the firm answers a request whose sign-in it does not know (or no longer knows).
QJsonObject expired() {
    return refused(QStringLiteral("登录已过期，请重新登录"), 101);
}

QString now() {
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool wellFormedMobile(const QString& mobile) {
    static const QRegularExpression eleven(QStringLiteral("^1\\d{10}$"));
    return eleven.match(mobile).hasMatch();
}

QJsonObject memberData(const State::Member& m) {
    return {{"CreateTime", m.createTime},
            {"Id", m.id},
            {"Mobile", m.mobile},
            {"Points", m.points},
            {"Pwd", m.pwd},
            {"ReceiveMess", m.receiveMess},
            {"Sound", m.sound},
            {"Status", 1},
            {"Vibrate", m.vibrate},
            {"Token", m.token},
            {"NickName", m.nickName ? QJsonValue(*m.nickName) : QJsonValue(QJsonValue::Null)}};
}

// A fresh token for each sign-in.
QString newToken(const State::Member& m) {
    static int signIns = 0;
    const QByteArray seed = (m.id + QLatin1Char(':') + m.mobile + QLatin1Char(':') + QString::number(++signIns) +
                             QLatin1Char(':') + now())
                                .toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
}

// ---- accounts

QJsonObject login(State& s, const QMap<QString, QString>& f) {
    const QString mobile = f.value("mobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("手机号格式不正确"));
    State::Member* m = s.memberByMobile(mobile);
    if (!m) m = &s.addMember(mobile);
    m->pwd = f.value("pwd");
    m->token = newToken(*m);
    return accepted(QStringLiteral("登录成功"), "Data", memberData(*m));
}

QJsonObject registerMember(State& s, const QMap<QString, QString>& f) {
    const QString mobile = f.value("mobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("手机号格式不正确"));
    if (f.value("code").size() != 6) return refused(QStringLiteral("验证码不正确"));
    if (s.memberByMobile(mobile)) return refused(QStringLiteral("该手机号已注册"));
    State::Member& m = s.addMember(mobile);
    m.pwd = f.value("pwd");
    m.token = newToken(m);
    return accepted(QStringLiteral("注册成功"), "Data", memberData(m));
}

// A code goes out by text message; the stand-in takes any six characters as the code sent.
QJsonObject captcha(State& s, const QMap<QString, QString>& f) {
    const QString mobile = f.value("mobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("手机号格式不正确"));
    const bool known = s.memberByMobile(mobile) != nullptr;
    const QString type = f.value("type");
    if (type == QLatin1String("1") && known) return refused(QStringLiteral("该手机号已注册"));
    if (type == QLatin1String("2") && !known) return refused(QStringLiteral("该手机号未注册"));
    if (type == QLatin1String("3") && known) return refused(QStringLiteral("该手机号已被使用"));
    return accepted(QStringLiteral("验证码已发送"));
}

QJsonObject findPassword(State& s, const QMap<QString, QString>& f) {
    if (!s.memberByMobile(f.value("mobile"))) return refused(QStringLiteral("该手机号未注册"));
    if (f.value("code").size() != 6) return refused(QStringLiteral("验证码不正确"));
    return accepted(QStringLiteral("验证成功"));
}

QJsonObject resetPassword(State& s, const QMap<QString, QString>& f) {
    State::Member* m = s.memberByMobile(f.value("mobile"));
    if (!m) return refused(QStringLiteral("该手机号未注册"));
    m->pwd = f.value("pwd");
    return accepted(QStringLiteral("密码重置成功"));
}

QJsonObject modifyPassword(State& s, const QMap<QString, QString>& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    m->pwd = f.value("newPwd");
    return accepted(QStringLiteral("密码修改成功"));
}

QJsonObject modifyMobile(State& s, const QMap<QString, QString>& f) {
    State::Member* m = s.memberByToken(f.value("token"));
    if (!m) return expired();
    if (f.value("oldMobile") != m->mobile) return refused(QStringLiteral("旧手机号不正确"), 102);
    const QString mobile = f.value("newMobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("新手机号不正确"));
    if (s.memberByMobile(mobile)) return refused(QStringLiteral("该手机号已被使用"));
    if (f.value("code").size() != 6) return refused(QStringLiteral("验证码不正确"));
    m->mobile = mobile;
    return accepted(QStringLiteral("换绑成功，请用新手机号登录"));
}

QJsonObject modifyNickName(State& s, const QMap<QString, QString>& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    m->nickName = f.value("nickname");
    return accepted(QStringLiteral("修改成功"));
}

QJsonObject logout(State& s, const QMap<QString, QString>& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    m->token.clear();
    return accepted(QStringLiteral("退出成功"));
}

QJsonObject noticeSettings(State& s, const QMap<QString, QString>& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    m->receiveMess = f.value("receivemess").toInt();
    m->sound = f.value("sound").toInt() != 0;
    m->vibrate = f.value("vibrate").toInt() != 0;
    return accepted(QStringLiteral("设置成功"));
}

// ---- the address book

QJsonObject entryListed(const State& s, const State::Entry& e, bool isDefault) {
    return {{"address", e.address},   {"cname", s.regions.name(e.city)}, {"coname", s.regions.name(e.county)},
            {"isDefault", isDefault}, {"id", e.id},                      {"mobile", e.mobile},
            {"name", e.name},         {"pname", s.regions.name(e.province)}, {"city", e.city},
            {"province", e.province}, {"county", e.county}};
}

QJsonObject entryShown(const State::Entry& e, const QString& memberId, bool isDefault) {
    return {{"Address", e.address}, {"City", e.city},     {"County", e.county},     {"Default", isDefault},
            {"Id", e.id},           {"MemberId", memberId}, {"Mobile", e.mobile},   {"Name", e.name},
            {"Province", e.province}, {"UpdateTime", e.updateTime}};
}

// The member of a request that carries "token" and "mid".
State::Member* bookOwner(State& s, const QMap<QString, QString>& f) {
    return s.memberByToken(f.value("token"), f.value("mid"));
}

State::Entry* entryOf(State& s, const QString& memberId, const QString& id) {
    for (State::Entry& e : s.bookOf(memberId))
        if (e.id == id) return &e;
    return nullptr;
}

// Fills an entry from the editor's fields; false when the place is not a place of the
// region file ("county" "-1" when the city has none).
bool fillEntry(const State& s, State::Entry& e, const QMap<QString, QString>& f) {
    const QString county = f.value("county") == QLatin1String("-1") ? QString() : f.value("county");
    if (!s.regions.contains(f.value("province")) || s.regions.parent(f.value("city")) != f.value("province"))
        return false;
    if (!county.isEmpty() && s.regions.parent(county) != f.value("city")) return false;
    e.name = f.value("name");
    e.mobile = f.value("mobile");
    e.province = f.value("province");
    e.city = f.value("city");
    e.county = county;
    e.address = f.value("address");
    e.updateTime = now();
    return true;
}

QJsonObject listBook(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    QJsonArray entries;
    for (const State::Entry& e : s.bookOf(m->id))
        entries.append(entryListed(s, e, s.defaultEntry.value(m->id) == e.id));
    return accepted(QStringLiteral("成功"), "data", entries);
}

QJsonObject showEntry(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    const State::Entry* e = entryOf(s, m->id, f.value("id"));
    if (!e) return refused(QStringLiteral("地址不存在"));
    return accepted(QStringLiteral("成功"), "Data", entryShown(*e, m->id, s.defaultEntry.value(m->id) == e->id));
}

QJsonObject showDefault(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    const State::Entry* e = entryOf(s, m->id, s.defaultEntry.value(m->id));
    if (!e) return refused(QStringLiteral("暂无默认地址"));
    QJsonObject data = entryShown(*e, m->id, true);
    data.insert("PName", s.regions.name(e->province));
    data.insert("CName", s.regions.name(e->city));
    data.insert("COName", s.regions.name(e->county));
    return accepted(QStringLiteral("成功"), "Data", data);
}

QJsonObject addEntry(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    State::Entry e;
    if (!fillEntry(s, e, f)) return refused(QStringLiteral("所在地有误"));
    e.id = QString::number(s.nextEntryId++);
    QList<State::Entry>& book = s.bookOf(m->id);
    // The first address of a book is its default one.
    if (book.isEmpty() || f.value("default") == QLatin1String("1")) s.defaultEntry.insert(m->id, e.id);
    book.append(e);
    return accepted(QStringLiteral("添加成功"));
}

QJsonObject modifyEntry(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    State::Entry* e = entryOf(s, m->id, f.value("id"));
    if (!e) return refused(QStringLiteral("地址不存在"));
    State::Entry changed = *e;
    if (!fillEntry(s, changed, f)) return refused(QStringLiteral("所在地有误"));
    *e = changed;
    if (f.value("default") == QLatin1String("1")) s.defaultEntry.insert(m->id, e->id);
    return accepted(QStringLiteral("修改成功"));
}

QJsonObject deleteEntry(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    QList<State::Entry>& book = s.bookOf(m->id);
    const qsizetype before = book.size();
    book.removeIf([&](const State::Entry& e) { return e.id == f.value("id"); });
    if (book.size() == before) return refused(QStringLiteral("地址不存在"));
    if (s.defaultEntry.value(m->id) == f.value("id")) s.defaultEntry.remove(m->id);
    return accepted(QStringLiteral("删除成功"));
}

QJsonObject setDefaultEntry(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    if (!entryOf(s, m->id, f.value("id"))) return refused(QStringLiteral("地址不存在"));
    s.defaultEntry.insert(m->id, f.value("id"));
    return accepted(QStringLiteral("设置成功"));
}

// ---- orders, waybills, notices, freight

QJsonObject addOrder(State& s, const QMap<QString, QString>& f) {
    if (!bookOwner(s, f)) return expired();
    for (const char* key : {"sname", "saddress", "rname", "rcontact", "raddress", "itemname"})
        if (f.value(key).trimmed().isEmpty()) return refused(QStringLiteral("订单信息不完整"));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime start = QDateTime::fromString(f.value("makesdate"), format);
    const QDateTime end = QDateTime::fromString(f.value("makeedate"), format);
    if (!start.isValid() || !end.isValid() || end <= start) return refused(QStringLiteral("预约时间有误"));
    return accepted(QStringLiteral("下单成功，快递员将在 %1 至 %2 上门取件")
                        .arg(start.toString(QStringLiteral("MM-dd HH:mm")), end.toString(QStringLiteral("HH:mm"))));
}

QList<SampleData::Waybill> waybillsOfKind(const State& s, const QString& type) {
    if (type == QLatin1String("1")) return SampleData::sentWaybills(s.today);
    if (type == QLatin1String("2")) return SampleData::receivedWaybills(s.today);
    return {};
}

QJsonObject phoneList(State& s, const QMap<QString, QString>& f) {
    if (!wellFormedMobile(f.value("phone"))) return refused(QStringLiteral("手机号格式不正确"));
    const QList<SampleData::Waybill> all = waybillsOfKind(s, f.value("type"));
    const int rows = std::max(1, f.value("row").toInt());
    const int first = (std::max(1, f.value("page").toInt()) - 1) * rows;
    QJsonArray page;
    for (int i = first; i < all.size() && i < first + rows; ++i)
        page.append(QJsonObject{{"RowNumber", i + 1},
                                {"billcode", all[i].code},
                                {"status", all[i].status},
                                {"accepttime", all[i].time()},
                                {"sendaddress", all[i].sendAddress},
                                {"acceptaddress", all[i].acceptAddress}});
    return accepted(QStringLiteral("成功"), "data", page);
}

// Notices of the newest waybills: "0" those the member sent, "1" those sent to the member.
QJsonObject pushList(State& s, const QMap<QString, QString>& f) {
    const QString kind = f.value("type") == QLatin1String("0") ? "1" : f.value("type") == QLatin1String("1") ? "2" : "";
    QJsonArray notices;
    for (const SampleData::Waybill& w : waybillsOfKind(s, kind).mid(0, 8)) {
        const QString whose = kind == QLatin1String("1") ? QStringLiteral("您寄往%1的快件").arg(w.acceptAddress)
                                                         : QStringLiteral("%1寄给您的快件").arg(w.sendAddress);
        notices.append(QJsonObject{{"title", QStringLiteral("快件%1").arg(w.status)},
                                   {"description", QStringLiteral("%1 %2：%3").arg(whose, w.code, w.steps.last().remark)},
                                   {"insertdate", w.time()}});
    }
    return accepted(QStringLiteral("成功"), "data", notices);
}

QJsonObject freight(State& s, const QMap<QString, QString>& f) {
    const QString from = f.value("fromCity"), to = f.value("toCity");
    if (!s.regions.contains(from) || !s.regions.contains(to)) return refused(QStringLiteral("省份有误"));
    const int kilos = std::max(1, f.value("weight").toInt());
    // The firm's zones by the distance between the two capitals: first kilogram, then each more.
    const auto [lat1, lon1] = s.coordinate(from);
    const auto [lat2, lon2] = s.coordinate(to);
    const double degrees = std::hypot(lat1 - lat2, (lon1 - lon2) * std::cos((lat1 + lat2) / 2 * M_PI / 180));
    const int zone = from == to ? 0 : degrees < 5 ? 1 : degrees < 13 ? 2 : 3;
    const int firstKilo[] = {8, 10, 12, 18}, moreKilo[] = {2, 4, 6, 10};
    QJsonObject answer = accepted(QStringLiteral("成功"));
    answer.insert("count", firstKilo[zone] + moreKilo[zone] * (kilos - 1));
    return answer;
}

// ---- service points

QJsonObject pointsAnswer(State& s, const QStringList& ids, const QString& listKey) {
    QJsonArray points;
    for (const QString& id : ids)
        points.append(s.pointListed(id));
    return accepted(QStringLiteral("成功"), listKey, points);
}

// The place a search names: its street, else its county, else its city.
QString placeOf(const QMap<QString, QString>& f) {
    for (const char* key : {"stree", "county", "city"})
        if (!f.value(key).isEmpty()) return f.value(key);
    return QString();
}

QJsonObject queryPoints(State& s, const QMap<QString, QString>& f) {
    return pointsAnswer(s, s.pointsAt(placeOf(f)), "data");
}

QJsonObject range(State& s, const QMap<QString, QString>& f) {
    const QString place = placeOf(f);
    QJsonObject answer = pointsAnswer(s, s.pointsAt(place), "Site");
    const QStringList ranges = {QStringLiteral("全境收送"), QStringLiteral("市区收送"), QStringLiteral("部分收送")};
    answer.insert("Range", s.regions.contains(place) ? ranges.at(place.toLongLong() % ranges.size())
                                                     : QStringLiteral("暂不收送"));
    return answer;
}

QJsonObject showPoint(State& s, const QMap<QString, QString>& f) {
    const QJsonObject point = s.pointShown(f.value("id"));
    if (point.isEmpty()) return refused(QStringLiteral("网点不存在"));
    return accepted(QStringLiteral("成功"), "Data", point);
}

QJsonObject followed(State& s, const QMap<QString, QString>& f) {
    State::Member* m = bookOwner(s, f);
    if (!m) return expired();
    return pointsAnswer(s, s.follows.value(m->id), "data");
}

// The follow operations carry the member's id without a token.
QJsonObject isFollowed(State& s, const QMap<QString, QString>& f) {
    if (!s.members.contains(f.value("mid"))) return expired();
    if (s.follows.value(f.value("mid")).contains(f.value("sid"))) return accepted(QStringLiteral("已关注"));
    return refused(QStringLiteral("未关注"));
}

QJsonObject follow(State& s, const QMap<QString, QString>& f) {
    if (!s.members.contains(f.value("mid"))) return expired();
    if (s.pointShown(f.value("sid")).isEmpty()) return refused(QStringLiteral("网点不存在"));
    QStringList& points = s.follows[f.value("mid")];
    if (!points.contains(f.value("sid"))) points.append(f.value("sid"));
    return accepted(QStringLiteral("关注成功"));
}

QJsonObject unfollow(State& s, const QMap<QString, QString>& f) {
    if (!s.members.contains(f.value("mid"))) return expired();
    s.follows[f.value("mid")].removeAll(f.value("sid"));
    return accepted(QStringLiteral("已取消关注"));
}

// ---- complaints

const QList<QPair<QString, QString>>& complaintTypes() {
    static const QList<QPair<QString, QString>> types = {
        {"1", "服务态度"}, {"2", "派送延误"}, {"3", "快件破损"}, {"4", "快件丢失"}, {"5", "收费争议"}, {"6", "意见建议"}};
    return types;
}

QJsonObject complaintTypeList(State&, const QMap<QString, QString>&) {
    QJsonArray types;
    for (const auto& [id, name] : complaintTypes())
        types.append(QJsonObject{{"id", id}, {"name", name}});
    return accepted(QStringLiteral("成功"), "data", types);
}

QJsonObject addComplaint(State& s, const QMap<QString, QString>& f) {
    if (!bookOwner(s, f)) return expired();
    const bool knownType = std::any_of(complaintTypes().cbegin(), complaintTypes().cend(),
                                       [&](const auto& type) { return type.first == f.value("tid"); });
    if (!knownType) return refused(QStringLiteral("请选择投诉类型"));
    if (f.value("content").trimmed().isEmpty()) return refused(QStringLiteral("请填写内容"));
    return accepted(QStringLiteral("感谢您的反馈，我们会尽快处理"));
}

const QList<QPair<QString, Handler>>& mainOperations() {
    static const QList<QPair<QString, Handler>> operations = {
        {"Login.ashx", login},
        {"Register.ashx", registerMember},
        {"Captcha.ashx", captcha},
        {"FindPwd.ashx", findPassword},
        {"ResetPwd.ashx", resetPassword},
        {"ModifyPwd.ashx", modifyPassword},
        {"ModifyMobile.ashx", modifyMobile},
        {"ModifyNN.ashx", modifyNickName},
        {"Logout.ashx", logout},
        {"MessSetting.ashx", noticeSettings},
        {"MA/List.ashx", listBook},
        {"MA/Show.ashx", showEntry},
        {"MA/ShowDefault.ashx", showDefault},
        {"MA/Add.ashx", addEntry},
        {"MA/Modify.ashx", modifyEntry},
        {"MA/Del.ashx", deleteEntry},
        {"MA/Set.ashx", setDefaultEntry},
        {"Order/Add.ashx", addOrder},
        {"Order/PhoneList.ashx", phoneList},
        {"Order/PushList.ashx", pushList},
        {"Freight/Calculate.ashx", freight},
        {"Site/Query.ashx", queryPoints},
        {"Site/Range.ashx", range},
        {"Site/Show.ashx", showPoint},
        {"Site/FocusList.ashx", followed},
        {"Site/IsFocus.ashx", isFollowed},
        {"Site/AddFocus.ashx", follow},
        {"Site/CancelFocus.ashx", unfollow},
        {"Complain/TypeList.ashx", complaintTypeList},
        {"Complain/Add.ashx", addComplaint},
    };
    return operations;
}

} // namespace

State::Member* State::memberByMobile(const QString& mobile) {
    for (Member& m : members)
        if (m.mobile == mobile) return &m;
    return nullptr;
}

State::Member* State::memberByToken(const QString& token, const QString& id) {
    if (token.isEmpty()) return nullptr;
    for (Member& m : members)
        if (m.token == token) return id.isNull() || m.id == id ? &m : nullptr;
    return nullptr;
}

State::Member& State::addMember(const QString& mobile) {
    Member m;
    m.id = QString::number(nextMemberId++);
    m.mobile = mobile;
    m.createTime = now();
    return members.insert(m.id, m).value();
}

QList<State::Entry>& State::bookOf(const QString& memberId) {
    if (!books.contains(memberId)) {
        // Every member starts with the sample book, its first entry the default sender.
        QList<Entry>& book = books[memberId];
        for (const SampleData::Contact& c : SampleData::addressBook()) {
            const QString city = regions.parent(c.county);
            book.append({QString::number(nextEntryId++), c.name, c.mobile, regions.parent(city), city, c.county,
                         c.address, now()});
        }
        defaultEntry.insert(memberId, book.first().id);
    }
    return books[memberId];
}

DemoServices::DemoServices(const QString& address, const QDate& today)
    : address_(address), firm_(address), maps_(address), push_(QStringLiteral("/"), address, 0),
      state_(std::make_shared<State>(today)) {
    pushUp_ = push_.start();
    {
        // The member a demo signs in as, known from the start with a nickname and points.
        std::lock_guard lock(state_->mutex);
        State::Member& m = state_->addMember(SampleData::kPhone);
        m.nickName = SampleData::kNickName;
        m.points = 120;
        m.createTime = QStringLiteral("2014-05-06 10:21:00");
    }

    for (const auto& [operation, handler] : mainOperations())
        firm_.main.replyBy(operation, [state = state_, handler](const WireRequest& r) {
            std::lock_guard lock(state->mutex);
            return json(handler(*state, r.form));
        });

    firm_.tracking.replyBy(QStringLiteral("billQuery.do"), [state = state_](const WireRequest& r) {
        const QString code = r.queryItems.value(QStringLiteral("billCode")).trimmed();
        QByteArray body = SampleData::trackingNotFound(code);
        for (const QString& kind : {QStringLiteral("1"), QStringLiteral("2")})
            for (const SampleData::Waybill& w : waybillsOfKind(*state, kind))
                if (w.code == code) body = SampleData::trackingAnswer(code, w.steps);
        return Answer{200, QStringLiteral("text/xml; charset=utf-8"), body, {}};
    });

    // The version the app has is the newest there is.
    firm_.lookup.replyBy(QStringLiteral("lookup"), [](const WireRequest& r) {
        const QString id = r.queryItems.value(QStringLiteral("id"));
        const QJsonObject app{{"version", Device::appVersion()},
                              {"trackViewUrl", QStringLiteral("https://apps.apple.com/cn/app/id%1").arg(id)}};
        return json(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}});
    });

    push_.replyBy(QString::fromLatin1(PushService::bindPath).mid(1),
                  PushService::bindResponder(Settings::value(QStringLiteral("push_api_key"))));

    maps_.tiles.replyByDefault([](const WireRequest& r) {
        const QStringList zxy = QString(r.operation).remove(QStringLiteral(".png")).split(QLatin1Char('/'));
        bool ok[3] = {};
        const int z = zxy.value(0).toInt(&ok[0]), x = zxy.value(1).toInt(&ok[1]), y = zxy.value(2).toInt(&ok[2]);
        if (zxy.size() != 3 || !ok[0] || !ok[1] || !ok[2])
            return Answer{404, QStringLiteral("text/plain"), "no such tile", {}};
        return Answer{200, QStringLiteral("image/png"), StreetMap::tilePng(z, x, y), {}};
    });
    maps_.geocoder.replyBy(QStringLiteral("search"), [state = state_](const WireRequest& r) {
        std::lock_guard lock(state->mutex);
        return json(state->geocode(r.queryItems.value(QStringLiteral("q"))));
    });

    // Whatever goes unanswered shows, as it comes.
    for (FirmService* service : {&firm_.main, &firm_.tracking, &firm_.lookup, &maps_.tiles, &maps_.geocoder, &push_})
        service->watchAnswers([state = state_](const WireRequest& r, int status) {
            if (status < 400) return;
            const QString miss = QStringLiteral("%1 %2 -> %3").arg(r.method, r.target).arg(status);
            std::fprintf(stderr, "torvask demo: not answered: %s\n", qPrintable(miss));
            std::lock_guard lock(state->mutex);
            state->misses.append(miss);
        });
}

DemoServices::~DemoServices() {
    // The servers go before what their answers read.
    firm_.main.stop();
    firm_.tracking.stop();
    firm_.lookup.stop();
    maps_.tiles.stop();
    maps_.geocoder.stop();
    push_.stop();
}

bool DemoServices::started() const {
    return firm_.started() && maps_.started() && pushUp_;
}

QString DemoServices::failure() const {
    if (!firm_.failure().isEmpty()) return firm_.failure();
    if (!maps_.started()) return QStringLiteral("the map servers on %1 did not start").arg(address_);
    if (!pushUp_) return QStringLiteral("the push service on %1 did not start").arg(address_);
    return QString();
}

QMap<QString, QString> DemoServices::appSettings() const {
    QMap<QString, QString> settings = firm_.settings();
    settings.insert(maps_.settings());
    settings.insert(QStringLiteral("push_host"), push_.hostAndPort());
    return settings;
}

QStringList DemoServices::misses() const {
    std::lock_guard lock(state_->mutex);
    return state_->misses;
}
