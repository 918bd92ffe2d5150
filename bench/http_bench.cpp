// The cost of one request through our HTTP client against libcurl making the same request in
// the same process, both talking to one loopback server that the bench runs itself
// (cpp-httplib on 127.0.0.1). The request is a screen's: a POST of a small form to the main
// service, with the client's headers (language, agent, accepted codings), answered with
//  - a small JSON envelope, about 300 bytes (a sign-in's answer), and
//  - a large one, about 200 KB (a list of 667 service points).
// Answers are sent as "application/json;charset=utf-8", which the server never compresses,
// so both clients read the same plain bytes and the figures are the clients' own cost.
//
// For each answer, one request of each kind in turn, rounds after rounds, so that the load of
// this shared machine falls alike on all of them:
//  - curl, reused connection: one easy handle whose connection stays open between requests;
//  - curl, fresh connection: a new connection for each request, closed after its answer
//    ("Connection: close", CURLOPT_FRESH_CONNECT and CURLOPT_FORBID_REUSE);
//  - curl, fresh connection, its answer then decoded by our JSON reader on the same thread;
//  - ours, as the screens send it (HttpRequestManager: JSON expected and decoded);
//  - ours, bytes only (an HttpClient that hands back the bytes, no decoding).
// Our client has no choice of connection: each request opens its own and closes it after the
// answer, so its rows are always fresh connections.
//
// Each request is timed from the call to its answer in the caller's hands (curl: the end of
// curl_easy_perform; ours: the success block, run from the event loop on the main thread,
// together with what the event loop has left to do for it at once, such as freeing the
// connection). Per request: wall time and the main thread's processor time, median and 90th
// percentile. Our client decodes JSON on the background queue, so that decoding is in its wall
// time but not in the main thread's processor time. The ratios set each of ours beside the
// curl row doing the same work: bytes only against plain curl (fresh, and reused), the
// screens' requests against curl with the JSON decoded.
//
// Run from an optimised build:
//   cmake -B build-rel -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build-rel --target http_bench
//   build-rel/bench/http_bench [requests per figure, 500 by default]
#include "FormEncoding.h"
#include "HttpClient.h"
#include "HttpRequestManager.h"
#include "JsonReader.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <httplib.h>

namespace {

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Nearest rank.
double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::max(1.0, std::ceil(p / 100.0 * double(values.size()))));
    return values[std::min(rank, values.size()) - 1];
}

QByteArray smallEnvelope() {
    const QJsonObject data{
        {QStringLiteral("UserId"), 1048576},
        {QStringLiteral("Mobile"), QStringLiteral("13800138000")},
        {QStringLiteral("NickName"), QStringLiteral("汐垣会员")},
        {QStringLiteral("Token"), QStringLiteral("8f14e45fceea167a5a36dedd4bea2543b6d0e7c4a1f2")},
        {QStringLiteral("Email"), QStringLiteral("member@example.com")},
        {QStringLiteral("RegTime"), QStringLiteral("2015-03-12 10:24:31")},
        {QStringLiteral("LastLogin"), QStringLiteral("2015-06-01 08:15:02")},
        {QStringLiteral("Points"), 320},
        {QStringLiteral("Level"), 2},
    };
    const QJsonObject envelope{
        {QStringLiteral("IsSuccess"), true},
        {QStringLiteral("Code"), 200},
        {QStringLiteral("Msg"), QStringLiteral("登录成功")},
        {QStringLiteral("Data"), data},
    };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QByteArray largeEnvelope() {
    QJsonArray points;
    for (int i = 0; i < 667; ++i)
        points.append(QJsonObject{
            {QStringLiteral("SiteId"), 310000 + i},
            {QStringLiteral("SiteName"), QStringLiteral("杭州市西湖区第%1服务网点").arg(i)},
            {QStringLiteral("Address"), QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(100 + i)},
            {QStringLiteral("Phone"), QStringLiteral("0571-8888%1").arg(1000 + i)},
            {QStringLiteral("Principal"), QStringLiteral("负责人%1").arg(i)},
            {QStringLiteral("Lat"), 30.2741 + i * 0.001},
            {QStringLiteral("Lng"), 120.1551 + i * 0.001},
            {QStringLiteral("Range"),
             QStringLiteral("文三路、学院路、教工路一带，派送时间为每日九点至十八点")},
        });
    const QJsonObject envelope{
        {QStringLiteral("IsSuccess"), true}, {QStringLiteral("Code"), 200},
        {QStringLiteral("Msg"), QString()},  {QStringLiteral("count"), 667},
        {QStringLiteral("data"), points},
    };
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// The loopback server: "/svc/Small" and "/svc/Large" answer their envelope to any POST.
class Server {
public:
    Server(QByteArray small, QByteArray large) : small_(small.toStdString()), large_(large.toStdString()) {}

    bool start() {
        server_.Post("/svc/Small", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(small_, "application/json;charset=utf-8");
        });
        server_.Post("/svc/Large", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(large_, "application/json;charset=utf-8");
        });
        // A reused connection stays open however many requests it carries. Without
        // TCP_NODELAY a small answer written in two parts waits for the client's delayed
        // acknowledgement (40 ms) on a connection past its first exchange.
        server_.set_tcp_nodelay(true);
        server_.set_keep_alive_max_count(1 << 30);
        server_.set_keep_alive_timeout(600);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return false;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server_.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return server_.is_running();
    }
    void stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    ~Server() { stop(); }
    int port() const { return port_; }

private:
    std::string small_, large_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

const QMap<QString, QString> form{
    {QStringLiteral("Mobile"), QStringLiteral("13800138000")},
    {QStringLiteral("Pwd"), QStringLiteral("e10adc3949ba59abbe56e057f20f883e")},
    {QStringLiteral("DeviceToken"), QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90")},
    {QStringLiteral("Platform"), QStringLiteral("iOS")},
};

// One way of making the request: makes one and says whether its answer was whole.
struct Way {
    const char* name;
    const char* connection;
    std::function<bool()> request;
    std::vector<double> wall, cpu;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// An easy handle sending the same request as our client: the same form body and headers
// (curl's own "Accept" and "Expect" left out).
class CurlRequest {
public:
    CurlRequest(const std::string& url, bool fresh, size_t expectedSize, bool decodesJson = false)
        : expectedSize_(expectedSize), decodesJson_(decodesJson) {
        body_ = FormEncoding::encode(form).toStdString();
        headers_ = curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded");
        headers_ = curl_slist_append(
            headers_, ("Accept-Language: " + HttpClient::defaultAcceptLanguage().toStdString()).c_str());
        headers_ = curl_slist_append(headers_, "Accept:");
        headers_ = curl_slist_append(headers_, "Expect:");
        if (fresh) headers_ = curl_slist_append(headers_, "Connection: close");
        curl_ = curl_easy_init();
        curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body_.c_str());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, long(body_.size()));
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_USERAGENT, HttpClient::defaultUserAgent().toStdString().c_str());
        curl_easy_setopt(curl_, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
        curl_easy_setopt(curl_, CURLOPT_PROXY, ""); // straight, as ours goes to loopback
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, appendBody);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &answer_);
        if (fresh) {
            curl_easy_setopt(curl_, CURLOPT_FRESH_CONNECT, 1L);
            curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, 1L);
        }
        answer_.reserve(expectedSize);
    }
    ~CurlRequest() {
        curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }
    CurlRequest(const CurlRequest&) = delete;
    CurlRequest& operator=(const CurlRequest&) = delete;

    bool perform() {
        answer_.clear();
        long status = 0;
        if (curl_easy_perform(curl_) != CURLE_OK) return false;
        curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        if (status != 200 || answer_.size() != expectedSize_) return false;
        if (!decodesJson_) return true;
        const std::optional<QJsonValue> json = JsonReader::read(
            QByteArray::fromRawData(answer_.data(), qsizetype(answer_.size())), QStringLiteral("utf-8"));
        return json && json->isObject();
    }

private:
    CURL* curl_ = nullptr;
    curl_slist* headers_ = nullptr;
    std::string body_;
    std::string answer_;
    size_t expectedSize_;
    bool decodesJson_;
};

// What a request of ours comes to; shared with its blocks, which may outlive a wait given up.
struct Outcome {
    bool done = false;
    bool ok = false;
};

// Runs the event loop until `done` (within a bound), then what it has left to do at once.
bool pumpUntil(const Outcome& outcome) {
    QElapsedTimer t;
    t.start();
    while (!outcome.done) {
        if (t.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::processEvents();
    return true;
}

void timeOne(Way& way, bool count, int* failures) {
    QElapsedTimer wall;
    const double cpu0 = threadCpuMs();
    wall.start();
    const bool ok = way.request();
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    const double cpu = threadCpuMs() - cpu0;
    if (!ok) ++*failures;
    if (!count) return;
    way.wall.push_back(ms);
    way.cpu.push_back(cpu);
}

// The ways, in the order they are made.
enum : size_t { curlReused, curlFresh, curlDecoded, oursScreens, oursBytes };

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("torvask.info=false"));
    const int requests = argc > 1 ? std::max(10, atoi(argv[1])) : 500;
    const int warmUp = std::max(20, requests / 10);

    QTemporaryDir home;
    if (!home.isValid()) return 1;
    Settings::set(QStringLiteral("home"), home.path());
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const QByteArray small = smallEnvelope(), large = largeEnvelope();
    Server server(small, large);
    if (!server.start()) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/svc").arg(server.port());

    HttpClient bytesClient;
    bytesClient.setAnswerKind(HttpClient::AnswerKind::Bytes);
    bytesClient.setFollowsRedirects(false);

    struct Answer {
        const char* name;
        QString operation;
        qsizetype size;
        std::vector<Way> ways;
    };
    std::vector<Answer> answers;
    answers.push_back({"small", QStringLiteral("Small"), small.size(), {}});
    answers.push_back({"large", QStringLiteral("Large"), large.size(), {}});
    int failures = 0;

    for (Answer& answer : answers) {
        const std::string url = (base + u'/' + answer.operation).toStdString();
        const size_t size = size_t(answer.size);
        CurlRequest reused(url, false, size), fresh(url, true, size), decoding(url, true, size, true);
        const QString operation = answer.operation;
        answer.ways.push_back({"curl", "reused", [&reused] { return reused.perform(); }, {}, {}});
        answer.ways.push_back({"curl", "fresh", [&fresh] { return fresh.perform(); }, {}, {}});
        answer.ways.push_back(
            {"curl, JSON decoded (our reader)", "fresh", [&decoding] { return decoding.perform(); }, {}, {}});
        answer.ways.push_back({"ours, as the screens (JSON decoded)",
                               "fresh",
                               [&base, operation] {
                                   const auto outcome = std::make_shared<Outcome>();
                                   HttpRequestManager::shareInstance()->addPOSTRequestURLString(
                                       base, operation, form,
                                       [outcome](const QJsonValue& json) {
                                           outcome->ok = json.isObject();
                                           outcome->done = true;
                                       },
                                       [outcome](const HttpError&) { outcome->done = true; });
                                   return pumpUntil(*outcome) && outcome->ok;
                               },
                               {},
                               {}});
        answer.ways.push_back(
            {"ours, bytes only",
             "fresh",
             [&, operation, size] {
                 const auto outcome = std::make_shared<Outcome>();
                 bytesClient.POST(
                     base + u'/' + operation, form,
                     [outcome, size](const HttpAnswer& a) {
                         // Plain bytes, as curl had them.
                         outcome->ok =
                             size_t(a.response.body.size()) == size &&
                             std::none_of(
                                 a.response.headers.cbegin(), a.response.headers.cend(), [](const auto& h) {
                                     return h.first.compare("Content-Encoding", Qt::CaseInsensitive) == 0;
                                 });
                         outcome->done = true;
                     },
                     [outcome](const HttpError&) { outcome->done = true; });
                 return pumpUntil(*outcome) && outcome->ok;
             },
             {},
             {}});
        // Rounds of one request each way, each round starting with the next way, so that
        // neither order nor the machine's changing load favours one.
        const size_t n = answer.ways.size();
        for (int i = 0; i < warmUp + requests; ++i)
            for (size_t k = 0; k < n; ++k)
                timeOne(answer.ways[(size_t(i) + k) % n], i >= warmUp, &failures);
    }
    server.stop();
    curl_global_cleanup();

    std::printf("Per request, POST of a %lld-byte form to 127.0.0.1, %d requests per row after %d of "
                "warm-up, ways interleaved.\n",
                static_cast<long long>(FormEncoding::encode(form).size()), requests, warmUp);
    std::printf("Wall: call to answer in hand. CPU: the main thread's processor time.\n\n");
    std::printf("%-7s %-37s %-11s %12s %12s %12s %12s\n", "answer", "client", "connection", "wall median",
                "wall p90", "CPU median", "CPU p90");
    for (const Answer& answer : answers) {
        for (const Way& way : answer.ways)
            std::printf("%-7s %-37s %-11s %9.3f ms %9.3f ms %9.3f ms %9.3f ms\n", answer.name, way.name,
                        way.connection, percentile(way.wall, 50), percentile(way.wall, 90),
                        percentile(way.cpu, 50), percentile(way.cpu, 90));
    }
    std::printf("\n(small: %lld bytes, large: %lld bytes of JSON; our client always opens a fresh "
                "connection per request and closes it after the answer)\n\n",
                static_cast<long long>(small.size()), static_cast<long long>(large.size()));

    // Each of ours against the curl row that does the same work: the bytes alone against
    // curl on fresh connections (and on its reused one), the screens' requests against curl
    // with the same JSON reader run on the answer.
    struct Pair {
        size_t ours, curl;
        const char* label;
    };
    const Pair pairs[] = {
        {oursBytes, curlFresh, "bytes only / curl fresh"},
        {oursBytes, curlReused, "bytes only / curl reused"},
        {oursScreens, curlDecoded, "as the screens / curl JSON decoded"},
    };
    std::printf("Ratio ours / curl, medians (wall, main-thread CPU):\n");
    QString summary;
    for (const Answer& answer : answers) {
        for (const Pair& pair : pairs) {
            const Way& ours = answer.ways[pair.ours];
            const Way& curl = answer.ways[pair.curl];
            const double wall = percentile(ours.wall, 50) / percentile(curl.wall, 50);
            const double cpu = percentile(ours.cpu, 50) / percentile(curl.cpu, 50);
            std::printf("  %-6s %-36s wall %5.2f   CPU %5.2f\n", answer.name, pair.label, wall, cpu);
            if (pair.curl != curlReused)
                summary += QStringLiteral("%1%2 %3 %4 (CPU %5)")
                               .arg(summary.isEmpty() ? QString() : QStringLiteral("; "),
                                    QString::fromLatin1(answer.name),
                                    QString::fromLatin1(pair.ours == oursBytes ? "transfer" : "with JSON"))
                               .arg(wall, 0, 'f', 2)
                               .arg(cpu, 0, 'f', 2);
        }
    }
    std::printf("\nSummary, ours / curl wall time per request, fresh connections both: %s.\n",
                qPrintable(summary));
    if (failures) {
        std::fprintf(stderr, "%d requests failed or came back incomplete\n", failures);
        return 1;
    }
    return 0;
}
