/*
 * Builds loopback HTTP services that answer the app's calls from one shared State. The constructor
 * starts the push and news servers, seeds the sample member, and then puts responders on the main,
 * tracking, lookup, map, push and news servers. Main-service operations and the geocoder lock
 * State::mutex before touching State, because each server answers on threads of its own. A watcher
 * on each server prints every answer of status 400 or more and keeps it in State::misses.
 * appSettings() gathers the addresses the app needs, and the destructor stops every server before
 * any member is torn down.
 */
#include "DemoServices.h"

#include "Clock.h"
#include "DemoState.h"
#include "PushService.h"
#include "Settings.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <cstdio>
#include <mutex>

using namespace DemoAnswers;

namespace {

using Answer = FirmService::Answer;

// The activity-news pages the home screen's carousel opens, one per kind of page the firm has.
const struct NewsPage {
    // File name the news server answers under "/news/", and the last part of the page's URL.
    const char* name;
    // Settings key that appSettings() points at this page.
    const char* setting;
    const char* title;
    const char* text;
} newsPages[] = {
    {"home.html", "news_home_url", "汐垣快递", "汐垣快递，连接城乡每一个角落。寄件、查件、网点查询，尽在掌中。"},
    {"post.html", "news_post_url", "冬季寄递提示",
     "进入冬季，部分地区有降雪。易碎、怕冻物品请加强包装，我们将尽力按时送达。"},
    {"story.html", "news_story_url", "快递员的一天",
     "清晨六点，网点的分拣线已经开始运转。这是一位汐垣快递员平凡而忙碌的一天。"},
};

// The two-argument arg() fills both placeholders in one pass, so %1 puts the title in both <title>
// and <h2>. A '%' inside the title is therefore never read as a placeholder for the text.
QByteArray newsPage(const NewsPage& page) {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width\"><title>%1</title></head>"
                          "<body style=\"font-family: sans-serif; margin: 16px; color: #333\">"
                          "<h2 style=\"color: #d9232e\">%1</h2><p style=\"line-height: 1.6\">%2</p>"
                          "<p style=\"color: #999; font-size: 13px\">示例页面，仅供演示</p></body></html>")
        .arg(QString::fromUtf8(page.title), QString::fromUtf8(page.text))
        .toUtf8();
}

// Turns a handler's result into a 200 answer with compact JSON. A value that is neither array nor
// object goes through toObject() and so goes out as {}.
Answer json(const QJsonValue& value) {
    const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return {200, QStringLiteral("application/json"), body, {}};
}
} // namespace

namespace DemoAnswers {

QJsonObject accepted(const QString& msg) {
    return {{"IsSuccess", true}, {"Msg", msg}, {"Code", 0}};
}

// QJsonObject::insert replaces an existing key, so a payloadKey of "IsSuccess", "Msg" or "Code"
// would overwrite the envelope's own field.
QJsonObject accepted(const QString& msg, const QString& payloadKey, const QJsonValue& payload) {
    QJsonObject answer = accepted(msg);
    answer.insert(payloadKey, payload);
    return answer;
}

QJsonObject refused(const QString& msg, int code) {
    return {{"IsSuccess", false}, {"Msg", msg}, {"Code", code}};
}

QJsonObject expired() {
    return refused(QStringLiteral("登录已过期，请重新登录"), 101);
}

// Seconds precision and 24-hour time, with zero padding, taken from Clock::now().
QString now() {
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The anchors make the whole string count: "10000000000" matches, while "1000000000" (ten digits)
// and "+10000000000" do not. The expression is compiled once, as a function static.
bool wellFormedMobile(const QString& mobile) {
    static const QRegularExpression eleven(QStringLiteral("^1\\d{10}$"));
    return eleven.match(mobile).hasMatch();
}

} // namespace DemoAnswers

DemoServices::DemoServices(const QString& address, const QDate& today)
    : address_(address), firm_(address), maps_(address), push_(QStringLiteral("/"), address, 0),
      news_(QStringLiteral("/news/"), address, 0), state_(std::make_shared<State>(today)) {
    // A failed start is kept rather than thrown; started() and failure() report it.
    pushUp_ = push_.start();
    for (const NewsPage& page : newsPages) {
        const QByteArray html = newsPage(page);
        // Each page is rendered once, and the responder answers every request for that name with a
        // copy of the same bytes.
        news_.replyBy(QString::fromLatin1(page.name), [html](const WireRequest&) {
            return Answer{200, QStringLiteral("text/html"), html, {}};
        });
    }
    newsUp_ = news_.start();
    {
        // The member a demo signs in as, known from the start with a nickname and points.
        std::lock_guard lock(state_->mutex);
        // State's member functions expect the mutex held, so the member is added inside this
        // scope.
        State::Member& m = state_->addMember(SampleData::kPhone);
        m.nickName = SampleData::kNickName;
        m.points = 120;
        m.createTime = QStringLiteral("2014-05-06 10:21:00");
    }

    // Every handler runs with State locked, and its JSON goes out as a 200 answer, so refusals
    // also arrive as 200 with IsSuccess false. If two lists share a name, the later one wins,
    // because replyBy replaces the standing reply.
    for (const auto& [operation, handler] : accountOperations() + parcelOperations() + pointOperations())
        firm_.main.replyBy(operation, [state = state_, handler](const WireRequest& r) {
            std::lock_guard lock(state->mutex);
            return json(handler(*state, r.form));
        });

    firm_.tracking.replyBy(QStringLiteral("billQuery.do"), [state = state_](const WireRequest& r) {
        // Trimmed, so a code sent with surrounding spaces still finds its waybill.
        const QString code = r.queryItems.value(QStringLiteral("billCode")).trimmed();
        // Starts from the not-found answer. Each waybill of either kind whose code matches
        // replaces it, so with repeated codes the last one found wins.
        QByteArray body = SampleData::trackingNotFound(code);
        for (const QString& kind : {QStringLiteral("1"), QStringLiteral("2")})
            for (const SampleData::Waybill& w : waybillsOfKind(*state, kind))
                if (w.code == code) body = SampleData::trackingAnswer(code, w.steps);
        return Answer{200, QStringLiteral("text/xml; charset=utf-8"), body, {}};
    });

    // The version the app has is the newest there is.
    firm_.lookup.replyBy(QStringLiteral("lookup"), [](const WireRequest& r) {
        // The requested id is echoed into trackViewUrl.
        const QString id = r.queryItems.value(QStringLiteral("id"));
        const QJsonObject app{{"version", Device::appVersion()},
                              {"trackViewUrl", QStringLiteral("https://apps.apple.com/cn/app/id%1").arg(id)}};
        return json(QJsonObject{{"resultCount", 1}, {"results", QJsonArray{app}}});
    });

    // Drops bindPath's first character, so the key matches the operation that handle() leaves
    // after push_'s "/" prefix.
    push_.replyBy(QString::fromLatin1(PushService::bindPath).mid(1),
                  PushService::bindResponder(Settings::value(QStringLiteral("push_api_key"))));

    // Every tile path is answered by one default responder, because tile paths vary per request.
    maps_.tiles.replyByDefault(MapServers::streetTile);
    maps_.geocoder.replyBy(QStringLiteral("search"), [state = state_](const WireRequest& r) {
        std::lock_guard lock(state->mutex);
        return json(state->geocode(r.queryItems.value(QStringLiteral("q"))));
    });

    // Whatever goes unanswered shows, as it comes.
    for (FirmService* service :
         {&firm_.main, &firm_.tracking, &firm_.lookup, &maps_.tiles, &maps_.geocoder, &push_, &news_})
        service->watchAnswers([state = state_](const WireRequest& r, int status) {
            // Only error statuses count as misses.
            if (status < 400) return;
            // The second arg() fills %3, giving for example "GET /x?a=1 -> 404".
            const QString miss = QStringLiteral("%1 %2 -> %3").arg(r.method, r.target).arg(status);
            std::fprintf(stderr, "torvask demo: not answered: %s\n", qPrintable(miss));
            std::lock_guard lock(state->mutex);
            // Several server threads may append at once, so misses are only touched under the
            // lock.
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
    news_.stop();
}

bool DemoServices::started() const {
    return firm_.started() && maps_.started() && pushUp_ && newsUp_;
}

// Reports the first failure in start order: the firm's services with their own message, then the
// maps, push and news servers. It is empty when all of them started.
QString DemoServices::failure() const {
    if (!firm_.failure().isEmpty()) return firm_.failure();
    if (!maps_.started()) return QStringLiteral("the map servers on %1 did not start").arg(address_);
    if (!pushUp_) return QStringLiteral("the push service on %1 did not start").arg(address_);
    if (!newsUp_) return QStringLiteral("the news pages on %1 did not start").arg(address_);
    return QString();
}

// Each later insert replaces a key already present, so map settings override firm settings, and
// push and news come last.
QMap<QString, QString> DemoServices::appSettings() const {
    QMap<QString, QString> settings = firm_.settings();
    settings.insert(maps_.settings());
    settings.insert(QStringLiteral("push_host"), push_.hostAndPort());
    for (const NewsPage& page : newsPages)
        settings.insert(QString::fromLatin1(page.setting),
                        QStringLiteral("http://%1/news/%2").arg(news_.hostAndPort(), QString::fromLatin1(page.name)));
    return settings;
}

// Returns a copy taken under the lock, so callers can read it while servers keep appending.
QStringList DemoServices::misses() const {
    std::lock_guard lock(state_->mutex);
    return state_->misses;
}
