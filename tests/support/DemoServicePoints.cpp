// The stand-in's service points: where they are (from the app's region file and the real
// places of the provinces' capitals), their records, the follow operations and the geocoder.
#include "DemoState.h"

#include "MapServers.h"

#include <QStringList>
#include <cmath>
#include <cstdio>

namespace {

// A number worked out from a text, the same in every run (Qt's own hash is seeded per run).
quint32 stableHash(const QString& text, quint32 salt = 0) {
    // Each UTF-8 byte is xored in and the value is then multiplied, wrapping modulo 2^32. The salt
    // changes the start value, so one text gives a different number for each salt.
    quint32 h = 2166136261u ^ salt;
    for (const char byte : text.toUtf8()) {
        h ^= quint8(byte);
        h *= 16777619u;
    }
    return h;
}

// -1..1, from a text.
double spread(const QString& code, quint32 salt) {
    // The hash modulo 2001 lies in 0..2000, so the result runs from -1.0 to 1.0 in steps of 0.001;
    // a remainder of 1500 gives 0.5.
    return double(stableHash(code, salt) % 2001) / 1000.0 - 1.0;
}

// Where the provinces' capitals and a few other cities are.
const QHash<QString, QPair<double, double>>& knownPlaces() {
    // Latitude comes first, then longitude, matching what coordinate returns.
    static const QHash<QString, QPair<double, double>> places = {
        {"11", {39.9042, 116.4074}},
        {"12", {39.0842, 117.2009}},
        {"13", {38.0428, 114.5149}},
        {"14", {37.8706, 112.5489}},
        {"15", {40.8424, 111.7490}},
        {"21", {41.8057, 123.4315}},
        {"22", {43.8171, 125.3235}},
        {"23", {45.8038, 126.5349}},
        {"31", {31.2304, 121.4737}},
        {"32", {32.0603, 118.7969}},
        {"33", {30.2741, 120.1551}},
        {"34", {31.8206, 117.2272}},
        {"35", {26.0745, 119.2965}},
        {"36", {28.6820, 115.8579}},
        {"37", {36.6512, 117.1201}},
        {"41", {34.7466, 113.6254}},
        {"42", {30.5928, 114.3055}},
        {"43", {28.2282, 112.9388}},
        {"44", {23.1291, 113.2644}},
        {"45", {22.8170, 108.3665}},
        {"46", {20.0440, 110.1999}},
        {"50", {29.5630, 106.5516}},
        {"51", {30.5728, 104.0668}},
        {"52", {26.6470, 106.6302}},
        {"53", {25.0389, 102.7183}},
        {"54", {29.6520, 91.1721}},
        {"61", {34.3416, 108.9398}},
        {"62", {36.0611, 103.8343}},
        {"63", {36.6171, 101.7782}},
        {"64", {38.4872, 106.2309}},
        {"65", {43.8256, 87.6168}},
        // Cities the sample data names, and the districts of 杭州 its address book uses.
        {"2102", {38.9140, 121.6147}},
        {"3202", {31.4912, 120.3119}},
        {"3205", {31.2989, 120.5853}},
        {"3302", {29.8683, 121.5440}},
        {"3502", {24.4798, 118.0894}},
        {"3702", {36.0671, 120.3826}},
        {"4403", {22.5431, 114.0579}},
        {"4419", {23.0207, 113.7518}},
        {"330102", {30.2500, 120.1700}},
        {"330105", {30.3190, 120.1420}},
        {"330106", {30.2595, 120.1302}},
        {"330108", {30.2084, 120.2120}},
    };
    return places;
}

// A place's name without the word for its kind: "上城" of "上城区", "清波" of "清波街道".
QString shortName(const QString& name) {
    // Suffixes are tried in order and the first that fits is cut, but only when at least two
    // characters remain, so a two-character name ending in one of them is kept whole.
    for (const char* suffix : {"街道", "自治县", "自治州", "地区", "区", "县", "市", "镇", "乡", "省"})
        if (name.size() > QString::fromUtf8(suffix).size() + 1 && name.endsWith(QString::fromUtf8(suffix)))
            return name.chopped(QString::fromUtf8(suffix).size());
    return name;
}

// Each is picked by a point's hash, so a given point always gets the same road, services and
// hours.
const char* const kRoads[] = {"解放路", "人民路", "中山路", "建设路", "文化路",   "和平路",
                              "新华路", "胜利路", "青年路", "朝阳路", "环城东路", "学院路"};
const char* const kServices[] = {"全天收件，上门取件", "收件、派件，代收货款", "收件、派件，保价服务",
                                 "上门取件，到付件"};
const char* const kHours[] = {"8:00-20:00", "8:30-18:30", "9:00-21:00"};

} // namespace

QPair<double, double> DemoServices::State::coordinate(const QString& code) const {
    // Known places are exact; any other place is set around its parent's coordinate, recursively.
    if (knownPlaces().contains(code)) return knownPlaces().value(code);
    const QString above = regions.parent(code);
    // A place with no parent, or whose parent is "0", falls back to one fixed point.
    if (above.isEmpty() || above == QLatin1String("0")) return {35.0, 105.0};
    const auto [lat, lon] = coordinate(above);
    // Around the place above, closer the smaller the place.
    const double reach = code.size() <= 4 ? 0.9 : code.size() <= 6 ? 0.06 : 0.015;
    return {lat + reach * spread(code, 1), lon + reach * 1.2 * spread(code, 2)};
}

QStringList DemoServices::State::pointsAt(const QString& place) const {
    if (!regions.contains(place)) return {};
    const QStringList streets = regions.children(place);
    // A place with no children gets two points, its code plus "01" and plus "02". Otherwise each
    // of the first six children gets one "01" point, so a point id is always a region code plus
    // two characters.
    if (streets.isEmpty()) return {place + QStringLiteral("01"), place + QStringLiteral("02")};
    QStringList points;
    for (const QString& street : streets.mid(0, 6))
        points.append(street + QStringLiteral("01"));
    return points;
}

namespace {

struct Point {
    // place is the region code the id was built from, and number is the id's last two characters.
    QString id, place, number;
    QString province, city, county, street; // codes, empty when the chain has none
    QString name, address;
    double lat = 0, lon = 0;
};

std::optional<Point> pointOf(const DemoServices::State& s, const QString& id) {
    // Fewer than four characters leaves no region code of at least two characters before the
    // number.
    if (id.size() < 4) return std::nullopt;
    Point p;
    p.id = id;
    p.place = id.chopped(2);
    p.number = id.right(2);
    // The id must be one that the place's parent hands out for this place, or one that a childless
    // place hands out for itself. "33010601" has place "330106" and passes if "330106" is among
    // the first six children of its parent.
    if (!s.pointsAt(s.regions.parent(p.place)).contains(id) && !s.pointsAt(p.place).contains(id))
        return std::nullopt;
    const QStringList chain = s.regions.chain(p.place);
    QString* levels[] = {&p.province, &p.city, &p.county, &p.street};
    // Levels are filled province first; a chain shorter than four leaves the lower levels empty.
    for (int i = 0; i < chain.size() && i < 4; ++i)
        *levels[i] = chain[i];
    // When the city's name is 市辖区, the province's name is used instead.
    const QString cityName = s.regions.name(p.city) == QStringLiteral("市辖区") ? s.regions.name(p.province)
                                                                                : s.regions.name(p.city);
    // Only the second point of a childless place gets an extra word in its name.
    const QString second = p.number == QLatin1String("02") ? QStringLiteral("二部") : QString();
    p.name = shortName(cityName) + shortName(s.regions.name(p.place)) + second + QStringLiteral("网点");
    const quint32 h = stableHash(id);
    // The road index is h modulo the number of roads, and the house number, 1 to 300, comes from h
    // / 13, so both are fixed for each id.
    p.address = QStringLiteral("%1 %2 号")
                    .arg(QString::fromUtf8(kRoads[h % std::size(kRoads)]))
                    .arg(1 + (h / 13) % 300);
    if (!p.street.isEmpty()) p.address.prepend(s.regions.name(p.street));
    const auto [lat, lon] = s.coordinate(p.place);
    // Lies within ±0.004 degrees of the place's coordinate; salts 3 and 4 keep these offsets apart
    // from coordinate's.
    p.lat = lat + 0.004 * spread(id, 3);
    p.lon = lon + 0.004 * spread(id, 4);
    return p;
}

QString cityNameOf(const DemoServices::State& s, const Point& p) {
    // The raw city name, without the province substitution used for point names.
    return s.regions.name(p.city);
}

} // namespace

QJsonObject DemoServices::State::pointListed(const QString& id) {
    const std::optional<Point> p = pointOf(*this, id);
    // An id that pointOf rejects gives an empty object.
    if (!p) return {};
    // Records the point's exact coordinate under its city, county and address text, so geocode
    // later answers that string precisely. Only points already listed or shown can be found this
    // way.
    geocodes.insert(cityNameOf(*this, *p) + regions.name(p->county) + p->address, {p->lat, p->lon});
    return QJsonObject{{"id", p->id},
                       {"name", p->name},
                       {"pname", regions.name(p->province)},
                       {"cname", cityNameOf(*this, *p)},
                       {"coname", regions.name(p->county)},
                       {"sname", regions.name(p->street)},
                       {"address", p->address},
                       {"x", QString::number(p->lon, 'f', 6)},
                       {"y", QString::number(p->lat, 'f', 6)}};
}

QJsonObject DemoServices::State::pointShown(const QString& id) {
    const std::optional<Point> p = pointOf(*this, id);
    if (!p) return {};
    // Salt 7 draws the phone, services and hours independently of the address hash.
    const quint32 h = stableHash(id, 7);
    // The detail screen geocodes the city's, the county's and the point's address together.
    geocodes.insert(cityNameOf(*this, *p) + regions.name(p->county) + p->address, {p->lat, p->lon});
    // The last eight digits are the hash modulo 100000000, zero-padded.
    const QString phone = QStringLiteral("4008268826/139%1").arg(h % 100000000, 8, 10, QLatin1Char('0'));
    return QJsonObject{{"Address", p->address},
                       {"CName", cityNameOf(*this, *p)},
                       {"COName", regions.name(p->county)},
                       {"City", p->city},
                       {"Code", QStringLiteral("TV%1").arg(id)},
                       {"County", p->county},
                       {"Id", id},
                       {"Name", p->name},
                       {"PName", regions.name(p->province)},
                       {"Province", p->province},
                       {"SName", regions.name(p->street)},
                       {"Service", QString::fromUtf8(kServices[h % std::size(kServices)])},
                       {"ServiceTel", phone},
                       {"ServiceTime", QString::fromUtf8(kHours[(h / 7) % std::size(kHours)])},
                       {"Stree", p->street},
                       {"X", QString::number(p->lon, 'f', 6)},
                       {"Y", QString::number(p->lat, 'f', 6)}};
}

QJsonArray DemoServices::State::geocode(const QString& query) const {
    const QString q = query.trimmed();
    auto place = [](double lat, double lon, const QString& name) {
        return MapServers::place(QString::number(lat, 'f', 7), QString::number(lon, 'f', 7), name);
    };
    // An exact match of the trimmed query against the recorded point addresses is tried first.
    if (geocodes.contains(q)) {
        const auto [lat, lon] = geocodes.value(q);
        return {place(lat, lon, q)};
    }
    // Anything else: the most detailed place whose name (and its city's) the query holds.
    for (const QString& code : regions.placesByDetail()) {
        const QString name = regions.name(code);
        // Names equal to 市辖区 are never matched.
        if (name == QStringLiteral("市辖区") || !q.contains(name)) continue;
        // A six-character code also needs its city's name in the query, unless that city is named
        // 市辖区.
        if (code.size() == 6) {
            const QString city = regions.name(regions.parent(code));
            if (city != QStringLiteral("市辖区") && !q.contains(city)) continue;
        }
        const auto [lat, lon] = coordinate(code);
        QStringList names;
        // The chain runs province first and prepending reverses it, so the name reads from the
        // place itself up to its province, joined by commas.
        for (const QString& c : regions.chain(code))
            names.prepend(regions.name(c));
        return {place(lat, lon, names.join(QStringLiteral(", ")))};
    }
    // If the query names no place, the result is an empty array.
    return {};
}

namespace {

using namespace DemoAnswers;

QJsonObject pointsAnswer(State& s, const QStringList& ids, const QString& listKey) {
    QJsonArray points;
    for (const QString& id : ids)
        points.append(s.pointListed(id));
    return accepted(QStringLiteral("成功"), listKey, points);
}

// The place a search names: its street, else its county, else its city.
QString placeOf(const Form& f) {
    // Keys are tried in this order; if none is set the place is empty, and so there are no points.
    for (const char* key : {"stree", "county", "city"})
        if (!f.value(key).isEmpty()) return f.value(key);
    return QString();
}

QJsonObject queryPoints(State& s, const Form& f) {
    return pointsAnswer(s, s.pointsAt(placeOf(f)), "data");
}

QJsonObject range(State& s, const Form& f) {
    const QString place = placeOf(f);
    QJsonObject answer = pointsAnswer(s, s.pointsAt(place), "Site");
    const QStringList ranges = {QStringLiteral("全境收送"), QStringLiteral("市区收送"),
                                QStringLiteral("部分收送")};
    // The place's code, read as a number modulo 3, picks the text: 330106 leaves 1 and so gives
    // the second text. Unknown places, the empty one included, get the refusal text.
    answer.insert("Range", s.regions.contains(place) ? ranges.at(place.toLongLong() % ranges.size())
                                                     : QStringLiteral("暂不收送"));
    return answer;
}

QJsonObject showPoint(State& s, const Form& f) {
    const QJsonObject point = s.pointShown(f.value("id"));
    if (point.isEmpty()) return refused(QStringLiteral("网点不存在"));
    return accepted(QStringLiteral("成功"), "Data", point);
}

QJsonObject followed(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    // A member who follows nothing gets an empty list.
    return pointsAnswer(s, s.follows.value(m->id), "data");
}

// The follow operations carry the member's id without a token.
QJsonObject isFollowed(State& s, const Form& f) {
    // members is keyed by member id, so any existing id passes, whether or not that member is
    // signed in.
    if (!s.members.contains(f.value("mid"))) return expired();
    if (s.follows.value(f.value("mid")).contains(f.value("sid"))) return accepted(QStringLiteral("已关注"));
    return refused(QStringLiteral("未关注"));
}

QJsonObject follow(State& s, const Form& f) {
    if (!s.members.contains(f.value("mid"))) return expired();
    // pointShown also records the point's geocode; a point already followed is not added twice.
    if (s.pointShown(f.value("sid")).isEmpty()) return refused(QStringLiteral("网点不存在"));
    QStringList& points = s.follows[f.value("mid")];
    if (!points.contains(f.value("sid"))) points.append(f.value("sid"));
    return accepted(QStringLiteral("关注成功"));
}

QJsonObject unfollow(State& s, const Form& f) {
    if (!s.members.contains(f.value("mid"))) return expired();
    // Removing a point that is not followed is still accepted; operator[] adds an empty list for a
    // member that had none.
    s.follows[f.value("mid")].removeAll(f.value("sid"));
    return accepted(QStringLiteral("已取消关注"));
}

} // namespace

DemoAnswers::Operations DemoAnswers::pointOperations() {
    // Maps each request path to its handler.
    return {
        {"Site/Query.ashx", queryPoints},    {"Site/Range.ashx", range},
        {"Site/Show.ashx", showPoint},       {"Site/FocusList.ashx", followed},
        {"Site/IsFocus.ashx", isFollowed},   {"Site/AddFocus.ashx", follow},
        {"Site/CancelFocus.ashx", unfollow},
    };
}
