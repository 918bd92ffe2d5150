// The stand-in's accounts and address books: sign-in, registration and its codes, password,
// phone and nickname changes, notice settings, and each member's book kept for the run.
#include "DemoState.h"

#include <QCryptographicHash>

using namespace DemoAnswers;

namespace {

// Builds the member record that sign-in and registration return. It carries the current token,
// which memberByToken later matches. "Status" is always 1, and an unset nickname goes out as JSON
// null rather than as an empty string.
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
    // One counter serves every member for the whole run and is bumped before use, so two sign-ins
    // by the same member within the same now() value still hash different seeds.
    static int signIns = 0;
    const QByteArray seed = (m.id + QLatin1Char(':') + m.mobile + QLatin1Char(':') +
                             QString::number(++signIns) + QLatin1Char(':') + now())
                                .toUtf8();
    // The MD5 digest as lowercase hex, 32 characters.
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex());
}

// ---- accounts

QJsonObject login(State& s, const Form& f) {
    const QString mobile = f.value("mobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("手机号格式不正确"));
    State::Member* m = s.memberByMobile(mobile);
    // An unknown but well-formed mobile is registered on the spot, so sign-in never fails for a
    // valid number.
    if (!m) m = &s.addMember(mobile);
    // The password is not checked; whatever is sent replaces the stored one.
    m->pwd = f.value("pwd");
    // Each sign-in replaces the token, so a token from an earlier sign-in no longer matches
    // memberByToken.
    m->token = newToken(*m);
    return accepted(QStringLiteral("登录成功"), "Data", memberData(*m));
}

QJsonObject registerMember(State& s, const Form& f) {
    const QString mobile = f.value("mobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("手机号格式不正确"));
    // Checks run in order: format, then code length, then duplicate. A taken mobile sent with a
    // five-character code is refused for the code. Any six characters pass, whether or not captcha
    // was called.
    if (f.value("code").size() != 6) return refused(QStringLiteral("验证码不正确"));
    if (s.memberByMobile(mobile)) return refused(QStringLiteral("该手机号已注册"));
    State::Member& m = s.addMember(mobile);
    m.pwd = f.value("pwd");
    m.token = newToken(m);
    return accepted(QStringLiteral("注册成功"), "Data", memberData(m));
}

// A code goes out by text message; the stand-in takes any six characters as the code sent.
QJsonObject captcha(State& s, const Form& f) {
    const QString mobile = f.value("mobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("手机号格式不正确"));
    // Type "1" needs an unknown mobile, "2" a known one and "3" an unknown one again; any other
    // type is accepted without a check. No code is stored for later operations to compare.
    const bool known = s.memberByMobile(mobile) != nullptr;
    const QString type = f.value("type");
    if (type == QLatin1String("1") && known) return refused(QStringLiteral("该手机号已注册"));
    if (type == QLatin1String("2") && !known) return refused(QStringLiteral("该手机号未注册"));
    if (type == QLatin1String("3") && known) return refused(QStringLiteral("该手机号已被使用"));
    return accepted(QStringLiteral("验证码已发送"));
}

QJsonObject findPassword(State& s, const Form& f) {
    // Unlike sign-in, the mobile's format is not checked here; an unknown number is refused before
    // the code is looked at.
    if (!s.memberByMobile(f.value("mobile"))) return refused(QStringLiteral("该手机号未注册"));
    if (f.value("code").size() != 6) return refused(QStringLiteral("验证码不正确"));
    return accepted(QStringLiteral("验证成功"));
}

QJsonObject resetPassword(State& s, const Form& f) {
    State::Member* m = s.memberByMobile(f.value("mobile"));
    if (!m) return refused(QStringLiteral("该手机号未注册"));
    // No code or token is checked here, and the member's current token is kept, so an open session
    // stays valid.
    m->pwd = f.value("pwd");
    return accepted(QStringLiteral("密码重置成功"));
}

QJsonObject modifyPassword(State& s, const Form& f) {
    // The token must match and the form's id must be that member's id; the old password is not
    // compared.
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    m->pwd = f.value("newPwd");
    return accepted(QStringLiteral("密码修改成功"));
}

QJsonObject modifyMobile(State& s, const Form& f) {
    // Called without the form's id, unlike the other account changes.
    State::Member* m = s.memberByToken(f.value("token"));
    if (!m) return expired();
    if (f.value("oldMobile") != m->mobile) return refused(QStringLiteral("旧手机号不正确"), 102);
    const QString mobile = f.value("newMobile");
    if (!wellFormedMobile(mobile)) return refused(QStringLiteral("新手机号不正确"));
    // A new mobile equal to the current one is found here and refused as already used, since the
    // old-mobile check has just shown it belongs to this member.
    if (s.memberByMobile(mobile)) return refused(QStringLiteral("该手机号已被使用"));
    if (f.value("code").size() != 6) return refused(QStringLiteral("验证码不正确"));
    // The token is kept, so the member stays signed in under the old token despite the message.
    m->mobile = mobile;
    return accepted(QStringLiteral("换绑成功，请用新手机号登录"));
}

QJsonObject modifyNickName(State& s, const Form& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    // Stores the form's text even when it is empty, after which memberData sends a string instead
    // of null.
    m->nickName = f.value("nickname");
    return accepted(QStringLiteral("修改成功"));
}

QJsonObject logout(State& s, const Form& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    // An empty token never matches memberByToken, so the member is signed out until the next
    // login.
    m->token.clear();
    return accepted(QStringLiteral("退出成功"));
}

QJsonObject noticeSettings(State& s, const Form& f) {
    State::Member* m = s.memberByToken(f.value("token"), f.value("id"));
    if (!m) return expired();
    // QString::toInt gives 0 for non-numeric text. Sound and vibrate turn on for any nonzero
    // number, so "2" turns them on and "abc" turns them off.
    m->receiveMess = f.value("receivemess").toInt();
    m->sound = f.value("sound").toInt() != 0;
    m->vibrate = f.value("vibrate").toInt() != 0;
    return accepted(QStringLiteral("设置成功"));
}

// ---- the address book

QJsonObject entryListed(const State& s, const State::Entry& e, bool isDefault) {
    // The list form uses lower-case keys and puts each region code beside its name; an empty
    // county gives an empty name.
    return {{"address", e.address},
            {"cname", s.regions.name(e.city)},
            {"coname", s.regions.name(e.county)},
            {"isDefault", isDefault},
            {"id", e.id},
            {"mobile", e.mobile},
            {"name", e.name},
            {"pname", s.regions.name(e.province)},
            {"city", e.city},
            {"province", e.province},
            {"county", e.county}};
}

QJsonObject entryShown(const State::Entry& e, const QString& memberId, bool isDefault) {
    // The detail form uses capitalised keys, region codes only, plus the owner's id; showDefault
    // adds the names itself.
    return {{"Address", e.address},      {"City", e.city}, {"County", e.county},
            {"Default", isDefault},      {"Id", e.id},     {"MemberId", memberId},
            {"Mobile", e.mobile},        {"Name", e.name}, {"Province", e.province},
            {"UpdateTime", e.updateTime}};
}

State::Entry* entryOf(State& s, const QString& memberId, const QString& id) {
    // Only the given member's book is searched. If that book does not exist yet, bookOf first
    // seeds it with the sample entries.
    for (State::Entry& e : s.bookOf(memberId))
        if (e.id == id) return &e;
    return nullptr;
}

// Fills an entry from the editor's fields; false when the place is not a place of the
// region file ("county" "-1" when the city has none).
bool fillEntry(const State& s, State::Entry& e, const Form& f) {
    // "-1" becomes an empty county, which skips the county check below.
    const QString county = f.value("county") == QLatin1String("-1") ? QString() : f.value("county");
    // The city's recorded parent must be the province; an unknown city has an empty parent and
    // fails.
    if (!s.regions.contains(f.value("province")) || s.regions.parent(f.value("city")) != f.value("province"))
        return false;
    if (!county.isEmpty() && s.regions.parent(county) != f.value("city")) return false;
    // Fields are written only after every check passes, so a refused edit leaves the entry
    // unchanged.
    e.name = f.value("name");
    e.mobile = f.value("mobile");
    e.province = f.value("province");
    e.city = f.value("city");
    e.county = county;
    e.address = f.value("address");
    e.updateTime = now();
    return true;
}

QJsonObject listBook(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    QJsonArray entries;
    for (const State::Entry& e : s.bookOf(m->id))
        entries.append(entryListed(s, e, s.defaultEntry.value(m->id) == e.id));
    return accepted(QStringLiteral("成功"), "data", entries);
}

QJsonObject showEntry(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    const State::Entry* e = entryOf(s, m->id, f.value("id"));
    if (!e) return refused(QStringLiteral("地址不存在"));
    return accepted(QStringLiteral("成功"), "Data",
                    entryShown(*e, m->id, s.defaultEntry.value(m->id) == e->id));
}

QJsonObject showDefault(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    // After the default is deleted no other entry takes its place, so this refuses until a default
    // is set again.
    const State::Entry* e = entryOf(s, m->id, s.defaultEntry.value(m->id));
    if (!e) return refused(QStringLiteral("暂无默认地址"));
    QJsonObject data = entryShown(*e, m->id, true);
    data.insert("PName", s.regions.name(e->province));
    data.insert("CName", s.regions.name(e->city));
    data.insert("COName", s.regions.name(e->county));
    return accepted(QStringLiteral("成功"), "Data", data);
}

QJsonObject addEntry(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    State::Entry e;
    if (!fillEntry(s, e, f)) return refused(QStringLiteral("所在地有误"));
    // The same counter numbers the sample entries of every book, so ids are unique across members.
    e.id = QString::number(s.nextEntryId++);
    QList<State::Entry>& book = s.bookOf(m->id);
    // The first address of a book is its default one.
    if (book.isEmpty() || f.value("default") == QLatin1String("1")) s.defaultEntry.insert(m->id, e.id);
    book.append(e);
    return accepted(QStringLiteral("添加成功"));
}

QJsonObject modifyEntry(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    State::Entry* e = entryOf(s, m->id, f.value("id"));
    if (!e) return refused(QStringLiteral("地址不存在"));
    // Edits a copy so that a refused place leaves the stored entry as it was; the copy keeps the
    // entry's id.
    State::Entry changed = *e;
    if (!fillEntry(s, changed, f)) return refused(QStringLiteral("所在地有误"));
    *e = changed;
    // Any "default" other than "1" leaves the current default in place; an entry cannot be unset
    // this way.
    if (f.value("default") == QLatin1String("1")) s.defaultEntry.insert(m->id, e->id);
    return accepted(QStringLiteral("修改成功"));
}

QJsonObject deleteEntry(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    QList<State::Entry>& book = s.bookOf(m->id);
    const qsizetype before = book.size();
    // Matches by id; the size comparison below tells a hit apart from an id that is not in this
    // book.
    book.removeIf([&](const State::Entry& e) { return e.id == f.value("id"); });
    if (book.size() == before) return refused(QStringLiteral("地址不存在"));
    // The default is dropped, not moved to another entry.
    if (s.defaultEntry.value(m->id) == f.value("id")) s.defaultEntry.remove(m->id);
    return accepted(QStringLiteral("删除成功"));
}

QJsonObject setDefaultEntry(State& s, const Form& f) {
    State::Member* m = signedInMember(s, f);
    if (!m) return expired();
    // Only ids in the member's own book can become the default.
    if (!entryOf(s, m->id, f.value("id"))) return refused(QStringLiteral("地址不存在"));
    s.defaultEntry.insert(m->id, f.value("id"));
    return accepted(QStringLiteral("设置成功"));
}

} // namespace

State::Member* DemoAnswers::signedInMember(State& s, const Form& f) {
    // Address-book operations send the member's id as "mid", where the account operations use
    // "id".
    return s.memberByToken(f.value("token"), f.value("mid"));
}

State::Member* State::memberByMobile(const QString& mobile) {
    // Returns the first member with the mobile. addMember is only reached after this lookup
    // misses, and registration and mobile changes refuse a taken number, so those paths never
    // create a second member with the same mobile.
    for (Member& m : members)
        if (m.mobile == mobile) return &m;
    return nullptr;
}

State::Member* State::memberByToken(const QString& token, const QString& id) {
    // Signed-out members have an empty token, so an empty token must not match them.
    if (token.isEmpty()) return nullptr;
    for (Member& m : members)
        if (m.token == token) return id.isNull() || m.id == id ? &m : nullptr;
    return nullptr;
}

State::Member& State::addMember(const QString& mobile) {
    Member m;
    // Ids are consecutive numbers from nextMemberId; each is used both as the hash key and as the
    // member's id.
    m.id = QString::number(nextMemberId++);
    m.mobile = mobile;
    m.createTime = now();
    // Returns the copy stored in members, so changes made through the reference persist.
    return members.insert(m.id, m).value();
}

QList<State::Entry>& State::bookOf(const QString& memberId) {
    // Books are created lazily on first access, so every lookup of a book, even a read, seeds it.
    if (!books.contains(memberId)) {
        // Every member starts with the sample book, its first entry the default sender.
        QList<Entry>& book = books[memberId];
        for (const SampleData::Contact& c : SampleData::addressBook()) {
            // Each sample contact names only its county; the city and province are the county's
            // parent and grandparent in the region file.
            const QString city = regions.parent(c.county);
            book.append({QString::number(nextEntryId++), c.name, c.mobile, regions.parent(city), city,
                         c.county, c.address, now()});
        }
        // The default is the book's first entry.
        defaultEntry.insert(memberId, book.first().id);
    }
    return books[memberId];
}

DemoAnswers::Operations DemoAnswers::accountOperations() {
    // Maps each request path to its handler.
    return {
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
    };
}
