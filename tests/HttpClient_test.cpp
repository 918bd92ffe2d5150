#include "FirmServices.h"
#include "HttpClient.h"
#include "HttpResponseParser.h"
#include "Log.h"
#include "LogFormat.h"
#include "LoopbackProxy.h"
#include "RawLoopbackServer.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace {

using State = HttpResponseParser::State;

struct ParseCase {
    const char* name;
    QByteArray wire;
    bool closes; // the connection ends after the bytes
    State state;
    int status;
    QByteArray body;
};

// Feeds the wire all at once and then byte by byte: framing never depends on how the
// bytes were cut up.
TEST(HttpResponseParser, ReadsEachFramingAndRefusesWhatNoServerSends) {
    const QByteArray big(2000, 'b');
    // "hello" in one chunk behind the given size line, and the given trailer lines.
    const auto chunked = [](const QByteArray& sizeLine, const QByteArray& trailers = {}) {
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + sizeLine + "\r\nhello\r\n0\r\n" +
               trailers + "\r\n";
    };
    const qsizetype framing = HttpResponseParser::maximumFramingLine;
    const ParseCase cases[] = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false,
         State::Complete, 200, "hello"},
        {"bare line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, State::Complete, 200, "ok"},
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x=y\r\nhello\r\n1\r\n!\r\n0\r\nT: 1\r\n\r\n",
         false, State::Complete, 200, "hello!"},
        {"until the end", "HTTP/1.0 200 OK\r\n\r\nall of it", true, State::Complete, 200, "all of it"},
        {"informational first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx", false,
         State::Complete, 201, "x"},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, State::Complete, 204, ""},
        {"no phrase", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", false, State::Complete, 404, ""},
        {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", true, State::Cut, 200, {}},
        {"cut in the chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",
         true,
         State::Cut,
         200,
         {}},
        {"nothing at all", "", true, State::Cut, 0, {}},
        {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, State::Malformed, 0, {}},
        {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, State::Malformed, 200, {}},
        {"two lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab",
         false,
         State::Malformed,
         200,
         {}},
        {"bad chunk size",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"chunk sizes with leading zeros past fifteen digits",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000000000000005\r\nhello\r\n"
         "00000000000000000000001\r\n!\r\n0000000000000000000\r\n\r\n",
         false, State::Complete, 200, "hello!"},
        {"a chunk size of sixteen digits",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0100000000000000a\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"blanks and an extension after a chunk size", chunked("5 \t;name=value"), false, State::Complete,
         200, "hello"},
        {"blanks after a chunk size", chunked("5\t "), false, State::Complete, 200, "hello"},
        {"a chunk size in capitals",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0A\r\nhellohello\r\n0\r\n\r\n", false,
         State::Complete, 200, "hellohello"},
        // Only hex digits, blanks and an extension: a reader that skips what follows a
        // leading zero, or stops at a NUL, reads another size than one that does not.
        {"a blank between the digits of a chunk size", chunked("0 5"), false, State::Malformed, 200, {}},
        {"a tab between the digits of a chunk size", chunked("00\t5"), false, State::Malformed, 200, {}},
        {"a vertical tab between the digits of a chunk size",
         chunked("0\v5"),
         false,
         State::Malformed,
         200,
         {}},
        {"a NUL after a chunk size", chunked(QByteArrayLiteral("5\0zz")), false, State::Malformed, 200, {}},
        {"a blank before a chunk size", chunked(" 5"), false, State::Malformed, 200, {}},
        {"a sign before a chunk size", chunked("+5"), false, State::Malformed, 200, {}},
        {"a hex prefix on a chunk size", chunked("0x5"), false, State::Malformed, 200, {}},
        {"no chunk size before an extension", chunked(";x"), false, State::Malformed, 200, {}},
        // A framing line of the limit is read whatever pieces it comes in, even when cut
        // right after its carriage return.
        {"a chunk-size line of the framing limit", chunked("5;" + QByteArray(framing - 2, 'x')), false,
         State::Complete, 200, "hello"},
        {"a chunk-size line past the framing limit",
         chunked("5;" + QByteArray(framing - 1, 'x')),
         false,
         State::Malformed,
         200,
         {}},
        {"a trailer line of the framing limit", chunked("5", "T: " + QByteArray(framing - 3, 't') + "\r\n"),
         false, State::Complete, 200, "hello"},
        {"a trailer line past the framing limit",
         chunked("5", "T: " + QByteArray(framing - 2, 't') + "\r\n"),
         false,
         State::Malformed,
         200,
         {}},
        {"a NUL in a header value",
         QByteArrayLiteral(
             "HTTP/1.1 200 OK\r\nContent-Type: application/json\0evil\r\nContent-Length: 2\r\n\r\n{}"),
         false,
         State::Malformed,
         200,
         {}},
        {"a bare carriage return in a header value",
         "HTTP/1.1 200 OK\r\nX-Note: one\rX-Other: two\r\nContent-Length: 0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"a control byte at the end of a header value",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\v\r\nContent-Length: 0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"a DEL in a header value",
         "HTTP/1.1 200 OK\r\nX-Note: a\x7f\r\nContent-Length: 0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"tabs and bytes past ASCII in header values",
         "HTTP/1.1 200 OK\r\nX-Note:\ta\tb\t\r\nX-Name: caf\xc3\xa9\r\nContent-Length: 2\r\n\r\nok", false,
         State::Complete, 200, "ok"},
        {"unknown transfer coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        // Transfer-Encoding fields make one list: two fields are read as the one that joins them.
        {"a coding before chunked in one field",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"a coding before chunked in two fields",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\ntransfer-encoding: chunked\r\n\r\n0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"chunked twice in one field",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"chunked twice in two fields",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         false,
         State::Malformed,
         200,
         {}},
        {"field without a name", "HTTP/1.1 200 OK\r\n: x\r\n\r\n", false, State::Malformed, 200, {}},
        {"length over the bound",
         "HTTP/1.1 200 OK\r\nContent-Length: 4097\r\n\r\n",
         false,
         State::TooLarge,
         200,
         {}},
        {"chunks over the bound",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n" + big + "\r\n7d0\r\n" + big +
             "\r\n7d0\r\n",
         false,
         State::TooLarge,
         200,
         {}},
        {"endless body over the bound",
         "HTTP/1.1 200 OK\r\n\r\n" + big + big + big,
         false,
         State::TooLarge,
         200,
         {}},
        {"endless head",
         "HTTP/1.1 200 OK\r\nX: " + QByteArray(70 * 1024, 'h'),
         false,
         State::Malformed,
         200,
         {}},
    };
    for (const ParseCase& c : cases) {
        for (const bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byteByByte ? " (byte by byte)" : ""));
            HttpResponseParser parser(4096);
            if (byteByByte) {
                for (const char b : c.wire)
                    parser.feed(QByteArray(1, b));
            } else {
                parser.feed(c.wire);
            }
            if (c.closes) parser.finish();
            EXPECT_EQ(parser.state(), c.state) << parser.reason().toStdString();
            if (c.state == State::Complete) {
                EXPECT_EQ(parser.statusCode(), c.status);
                EXPECT_EQ(parser.body(), c.body);
            } else {
                EXPECT_FALSE(parser.reason().isEmpty());
            }
        }
    }
}

TEST(HttpResponseParser, AHeadWithTooManyFieldsIsRefused) {
    QByteArray wire = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i <= HttpResponseParser::maximumFieldCount; ++i)
        wire += "X-" + QByteArray::number(i) + ": 1\r\n";
    HttpResponseParser parser(1024);
    EXPECT_EQ(parser.feed(wire + "\r\n"), State::Malformed);
}

// windowBits as zlib takes them: 15 + 16 a gzip file, 15 a zlib stream, -15 a raw deflate stream.
QByteArray compress(const QByteArray& data, int windowBits) {
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.resize(qsizetype(s.total_out));
    deflateEnd(&s);
    return out;
}

QByteArray gzip(const QByteArray& data) {
    return compress(data, 15 + 16);
}

struct Result {
    std::optional<HttpAnswer> answer;
    std::optional<HttpError> error;
    bool done() const { return answer || error; }
};

std::shared_ptr<Result> fetch(HttpClient& client, const QString& url, bool post = false) {
    auto result = std::make_shared<Result>();
    auto ok = [result](const HttpAnswer& a) { result->answer = a; };
    auto failed = [result](const HttpError& e) { result->error = e; };
    if (post) {
        client.POST(url, {{"k", "v"}}, ok, failed);
    } else {
        client.GET(url, {}, ok, failed);
    }
    EXPECT_TRUE(TestEnv::waitUntil([&] { return result->done(); }, 60000));
    return result;
}

class HttpClientTest : public ::testing::Test {
protected:
    FirmService server{QStringLiteral("/"), TestEnv::loopbackAddress(), 0};
    QString url(const QString& operation) const { return "http://" + server.hostAndPort() + "/" + operation; }
    void SetUp() override { ASSERT_TRUE(server.start()); }
};

TEST_F(HttpClientTest, CompressedAnswersArriveDecodedAndABombIsRefused) {
    HttpClient client;
    client.setAnswerKind(HttpClient::AnswerKind::Bytes);
    // The test server compresses text for clients that accept it.
    const QByteArray text = QByteArray("<p>汐垣</p>").repeated(1000);
    server.reply("page", 200, "text/html", text);
    auto page = fetch(client, url("page"));
    ASSERT_TRUE(page->answer) << page->error->description().toStdString();
    EXPECT_EQ(page->answer->response.body, text);
    const auto& headers = page->answer->response.headers;
    EXPECT_TRUE(headers.contains(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"))));
    EXPECT_EQ(server.lastRequest().header("Accept-Encoding"), "gzip, deflate");
    EXPECT_EQ(server.lastRequest().header("Connection"), "close");

    // "deflate" is a zlib stream, though some servers send the raw stream: both are read.
    for (const int windowBits : {15, -15}) {
        const QString operation = QStringLiteral("deflate%1").arg(windowBits);
        server.replyBy(operation, [text, windowBits](const WireRequest&) {
            return FirmService::Answer{200,
                                       "application/octet-stream",
                                       compress(text, windowBits),
                                       {{"Content-Encoding", "deflate"}}};
        });
        auto deflated = fetch(client, url(operation));
        ASSERT_TRUE(deflated->answer) << windowBits << ": " << deflated->error->description().toStdString();
        EXPECT_EQ(deflated->answer->response.body, text) << windowBits;
    }

    // A small answer that would unpack past the bound.
    client.setMaximumAnswerSize(1024 * 1024);
    server.replyBy("bomb", [](const WireRequest&) {
        return FirmService::Answer{200,
                                   "application/octet-stream",
                                   gzip(QByteArray(2 * 1024 * 1024, '\0')),
                                   {{"Content-Encoding", "gzip"}}};
    });
    auto bomb = fetch(client, url("bomb"));
    ASSERT_TRUE(bomb->error);
    EXPECT_EQ(bomb->error->kind(), HttpError::Kind::TooLarge);

    // Several gzip members stand for their contents joined; the bound holds for all of them
    // together, however small each one is.
    server.replyBy("members", [text](const WireRequest&) {
        return FirmService::Answer{200,
                                   "application/octet-stream",
                                   gzip(text.left(100)) + gzip(text.mid(100)) + gzip("end"),
                                   {{"Content-Encoding", "gzip"}}};
    });
    auto members = fetch(client, url("members"));
    ASSERT_TRUE(members->answer) << members->error->description().toStdString();
    EXPECT_EQ(members->answer->response.body, text + "end");
    server.replyBy("spreadBomb", [](const WireRequest&) {
        const QByteArray member = gzip(QByteArray(600 * 1024, '\0'));
        return FirmService::Answer{
            200, "application/octet-stream", member + member, {{"Content-Encoding", "gzip"}}};
    });
    auto spread = fetch(client, url("spreadBomb"));
    ASSERT_TRUE(spread->error);
    EXPECT_EQ(spread->error->kind(), HttpError::Kind::TooLarge);
    server.replyBy("cutMember", [](const WireRequest&) {
        return FirmService::Answer{200,
                                   "application/octet-stream",
                                   gzip("whole") + gzip("cut short").left(12),
                                   {{"Content-Encoding", "gzip"}}};
    });
    auto cut = fetch(client, url("cutMember"));
    ASSERT_TRUE(cut->error);
    EXPECT_EQ(cut->error->kind(), HttpError::Kind::CannotDecode);

    server.replyBy("broken", [](const WireRequest&) {
        return FirmService::Answer{
            200, "application/octet-stream", "not gzip at all", {{"Content-Encoding", "gzip"}}};
    });
    auto broken = fetch(client, url("broken"));
    ASSERT_TRUE(broken->error);
    EXPECT_EQ(broken->error->kind(), HttpError::Kind::CannotDecode);
}

TEST_F(HttpClientTest, OnlyAGetFollowsRedirectsAndOnlyWhenAsked) {
    server.reply("there", 200, "application/octet-stream", "arrived");
    server.replyBy("here", [this](const WireRequest&) {
        return FirmService::Answer{302, "text/plain", "", {{"Location", url("there")}}};
    });
    server.replyBy("loop", [this](const WireRequest&) {
        return FirmService::Answer{302, "text/plain", "", {{"Location", url("loop")}}};
    });
    HttpClient client;
    client.setAnswerKind(HttpClient::AnswerKind::Bytes);
    auto followed = fetch(client, url("here"));
    ASSERT_TRUE(followed->answer);
    EXPECT_EQ(followed->answer->response.body, "arrived");

    auto looping = fetch(client, url("loop"));
    ASSERT_TRUE(looping->error);
    EXPECT_EQ(looping->error->statusCode(), 302);
    EXPECT_EQ(server.requestCount("loop"), 6) << "the first request and five redirects";

    server.clearRequests();
    auto posted = fetch(client, url("here"), true);
    ASSERT_TRUE(posted->error);
    EXPECT_EQ(posted->error->statusCode(), 302);
    EXPECT_EQ(server.requestCount("there"), 0) << "a form is never sent on";

    client.setFollowsRedirects(false);
    auto refused = fetch(client, url("here"));
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->kind(), HttpError::Kind::BadStatus);
    EXPECT_EQ(server.requestCount("there"), 0);
}

TEST_F(HttpClientTest, AHeaderValueCannotAddLinesOfItsOwn) {
    server.reply("h", 200, "application/octet-stream", "ok");
    HttpClient client;
    client.setAnswerKind(HttpClient::AnswerKind::Bytes);
    client.setRequestHeader("X-Note", "fine\r\nX-Injected: yes");
    client.setRequestHeader("X-Plain", "kept");
    ASSERT_TRUE(fetch(client, url("h"))->answer);
    EXPECT_FALSE(server.lastRequest().hasHeader("X-Injected"));
    EXPECT_FALSE(server.lastRequest().hasHeader("X-Note"));
    EXPECT_EQ(server.lastRequest().header("X-Plain"), "kept");
}

bool holdsControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
    });
}

// Answers no server library would send, over a real connection: what the parser refuses
// reaches the caller with its reason, and what it now reads arrives whole. Any content type
// is accepted, so only the parser and the JSON reader stand between the head and the caller.
// Whatever the peer put in its answer, the line the app logs for it stays one whole line
// with no control character, naming status and address.
TEST(HttpClientRawAnswers, ControlBytesInAHeadAreRefusedOrEscapedAndZeroPaddedChunkSizesRead) {
    struct Case {
        const char* name;
        QByteArray wire;
        QByteArray body; // when answered
        QString refusal; // the reason, when refused
        HttpError::Kind kind = HttpError::Kind::CannotDecode;
        int status = 0;
    };
    const QByteArray controls = "{\"m\":\"\\u001b[2J\\r\\u0000\\u009b\\u007f\xc2\x9b\"}";
    const Case cases[] = {
        {"a NUL in the content type",
         QByteArrayLiteral(
             "HTTP/1.1 200 OK\r\nContent-Type: application/json\0evil\r\nContent-Length: 2\r\n\r\n{}"),
         {},
         "a header field holds a control character"},
        {"an escape in another field",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Note: \x1b[2J\r\n"
         "Content-Length: 2\r\n\r\n{}",
         {},
         "a header field holds a control character"},
        {"chunk sizes padded with zeros",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
         "0000000000000000000000002\r\n{}\r\n00000000000000000\r\n\r\n",
         "{}",
         {}},
        {"a blank inside a chunk size",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
         "0 2\r\n{}\r\n0\r\n\r\n",
         {},
         "malformed chunk size"},
        // The phrase is only text: the status still counts, its control bytes are escaped.
        {"escapes, a bare carriage return and a NUL in a refusing status's phrase",
         QByteArrayLiteral("HTTP/1.1 502 \x1b]0;owned\x07"
                           "Bad\rGate\0way\x9b"
                           "2J\r\nContent-Length: 0\r\n\r\n"),
         {},
         "\\x1B]0;owned\\x07bad\\x0Dgate\\x00way\\x9B2j",
         HttpError::Kind::BadStatus,
         502},
        {"C1 controls in a charset the JSON reader quotes",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=\x9b\x85x\r\nContent-Length: "
         "2\r\n\r\n{}",
         {},
         "unsupported character set \"\\x9B\\x85x\"",
         HttpError::Kind::CannotDecode,
         200},
        {"controls in JSON texts, escaped there or not",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
             QByteArray::number(controls.size()) + "\r\n\r\n" + controls,
         controls,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawLoopbackServer server(TestEnv::loopbackAddress(), 0,
                                 RawLoopbackServer::Behaviour::AnswerAsScripted);
        ASSERT_TRUE(server.isListening());
        server.setRawAnswer(c.wire);
        HttpClient client;
        const QString address = "http://" + server.hostAndPort() + "/raw";
        auto result = fetch(client, address);
        ASSERT_TRUE(result->done());
        TestEnv::clearLog();
        if (c.refusal.isEmpty()) {
            ASSERT_TRUE(result->answer) << result->error->description().toStdString();
            EXPECT_EQ(result->answer->response.body, c.body);
            Log::info(LogFormat::describe(result->answer->json));
        } else {
            ASSERT_TRUE(result->error);
            EXPECT_EQ(result->error->kind(), c.kind);
            EXPECT_EQ(result->error->reason().toStdString(), c.refusal.toStdString());
            EXPECT_EQ(result->error->statusCode(), c.status);
            Log::info(LogFormat::describe(*result->error));
        }
        const QStringList lines = TestEnv::logLines();
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_FALSE(holdsControlCharacter(lines.first())) << lines.first().toStdString();
        if (result->error) {
            const QString status =
                c.kind == HttpError::Kind::BadStatus ? QStringLiteral(" (%1)").arg(c.status) : QString();
            EXPECT_EQ(lines.first().toStdString(),
                      ("Request failed: " + c.refusal + status + " [" + address + "]").toStdString());
        }
    }
}

using Route = HttpClient::ProxyRoute;

Route direct() {
    return Route{};
}
Route proxy(const QString& host, quint16 port, const QString& user = {}, const QString& password = {}) {
    return Route{Route::Kind::Proxy, host, port, user, password, {}};
}
Route unusable(const QString& reason) {
    return Route{Route::Kind::Unusable, {}, 0, {}, {}, reason};
}

TEST(HttpClientProxy, TheSystemsSettingsDecideWhereEachRequestGoes) {
    using Environment = QMap<QByteArray, QByteArray>;
    struct Case {
        const char* name;
        const char* url;
        Environment environment;
        Route route;
    };
    const Environment plain{{"http_proxy", "http://proxy.corp:3128"}};
    const Case cases[] = {
        {"no setting", "http://parcels.example/a", {}, direct()},
        {"http_proxy for a plain address", "http://parcels.example/a", plain, proxy("proxy.corp", 3128)},
        {"its upper-case form",
         "http://parcels.example/a",
         {{"HTTP_PROXY", "http://upper.corp:3128"}},
         proxy("upper.corp", 3128)},
        {"the lower-case form first",
         "http://parcels.example/a",
         {{"http_proxy", "http://lower.corp:1"}, {"HTTP_PROXY", "http://upper.corp:2"}},
         proxy("lower.corp", 1)},
        {"https_proxy for a secure address",
         "https://parcels.example/a",
         {{"http_proxy", "http://plain.corp:1"}, {"https_proxy", "http://secure.corp:2"}},
         proxy("secure.corp", 2)},
        {"HTTPS_PROXY",
         "https://parcels.example/a",
         {{"HTTPS_PROXY", "secure.corp:2"}},
         proxy("secure.corp", 2)},
        {"a secure address falls back on http_proxy", "https://parcels.example/a", plain,
         proxy("proxy.corp", 3128)},
        {"https_proxy is not for plain addresses",
         "http://parcels.example/a",
         {{"https_proxy", "http://secure.corp:2"}},
         direct()},
        {"no scheme, no port",
         "http://parcels.example/a",
         {{"http_proxy", "proxy.corp"}},
         proxy("proxy.corp", 8080)},
        {"credentials, encoded",
         "http://parcels.example/a",
         {{"http_proxy", "http://me:p%40ss%3A1@proxy.corp:3128/"}},
         proxy("proxy.corp", 3128, "me", "p@ss:1")},
        {"a proxy by address",
         "http://parcels.example/a",
         {{"http_proxy", "http://10.1.2.3:3128"}},
         proxy("10.1.2.3", 3128)},
        {"an empty setting", "http://parcels.example/a", {{"http_proxy", "  "}}, direct()},

        {"loopback", "http://127.0.0.1:8080/a", plain, direct()},
        {"all of 127/8", "http://127.45.6.7/a", plain, direct()},
        {"IPv6 loopback", "http://[::1]:8080/a", plain, direct()},
        {"loopback written short", "http://127.1/a", plain, direct()},
        {"loopback seen through IPv6", "http://[::ffff:127.0.0.2]/a", plain, direct()},
        {"localhost", "https://LocalHost./a", {{"https_proxy", "http://proxy.corp:1"}}, direct()},
        {"a name that only starts like loopback", "http://127.0.0.1.example/a", plain,
         proxy("proxy.corp", 3128)},
        {"an address next to loopback", "http://128.0.0.1/a", plain, proxy("proxy.corp", 3128)},

        {"no_proxy names the host",
         "http://parcels.example/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "parcels.example"}},
         direct()},
        {"no_proxy names its domain",
         "http://api.parcels.example/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "parcels.example"}},
         direct()},
        {"a domain with a dot, or a star",
         "http://api.parcels.example/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "other.org, *.parcels.example"}},
         direct()},
        {"a dotted domain matches the bare name too",
         "http://parcels.example/a",
         {{"http_proxy", "p:1"}, {"no_proxy", ".parcels.example"}},
         direct()},
        {"only on a label's boundary",
         "http://myparcels.example/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "parcels.example"}},
         proxy("p", 1)},
        {"every host", "https://parcels.example/a", {{"http_proxy", "p:1"}, {"no_proxy", "*"}}, direct()},
        {"without case, with a closing dot",
         "http://API.Parcels.Example./a",
         {{"http_proxy", "p:1"}, {"NO_PROXY", "parcels.EXAMPLE."}},
         direct()},
        {"no_proxy first, NO_PROXY unread",
         "http://parcels.example/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "other.org"}, {"NO_PROXY", "parcels.example"}},
         proxy("p", 1)},
        {"an address matches only itself",
         "http://10.0.0.1/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "0.0.1,10.0.0.2"}},
         proxy("p", 1)},
        {"an address in the list",
         "http://10.0.0.1/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "10.0.0.1"}},
         direct()},
        {"an IPv6 address in brackets",
         "http://[fd00::5]/a",
         {{"http_proxy", "p:1"}, {"no_proxy", "[fd00::5]"}},
         direct()},

        {"a SOCKS proxy",
         "http://parcels.example/a",
         {{"http_proxy", "socks5://p:1080"}},
         unusable("unsupported proxy scheme: socks5")},
        {"a proxy spoken to over TLS",
         "https://parcels.example/a",
         {{"https_proxy", "https://p:443"}},
         unusable("unsupported proxy scheme: https")},
        {"no host",
         "http://parcels.example/a",
         {{"http_proxy", "http://"}},
         unusable("the proxy setting is not an address")},
        {"an unusable proxy bypassed",
         "http://parcels.example/a",
         {{"http_proxy", "socks5://p:1080"}, {"no_proxy", "example"}},
         direct()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Route route = HttpClient::proxyRoute(
            QUrl(QString::fromUtf8(c.url)), [&](const char* name) { return c.environment.value(name); });
        EXPECT_EQ(int(route.kind), int(c.route.kind));
        EXPECT_EQ(route.host, c.route.host);
        EXPECT_EQ(route.port, c.route.port);
        EXPECT_EQ(route.user, c.route.user);
        EXPECT_EQ(route.password, c.route.password);
        EXPECT_EQ(route.reason, c.route.reason);
    }
}

// Sets the proxy settings for one test; the process has none of its own (TestEnv clears them).
class ProxySettings {
public:
    ~ProxySettings() {
        for (const char* name :
             {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY"})
            qunsetenv(name);
    }
    void set(const char* name, const QString& value) { qputenv(name, value.toUtf8()); }
};

// A loopback server stands behind host names that only the proxy resolves, so the requests
// cannot go anywhere but through it.
class HttpClientProxyTest : public ::testing::Test {
protected:
    FirmService server{QStringLiteral("/"), TestEnv::loopbackAddress(), 0};
    LoopbackProxy proxy{TestEnv::loopbackAddress()};
    ProxySettings settings;
    void SetUp() override {
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(proxy.isListening());
        proxy.route("parcels.example", server.address(), server.port());
        proxy.route("secure.example", server.address(), server.port());
    }
};

TEST_F(HttpClientProxyTest, PlainRequestsGoToTheProxyInAbsoluteFormAndLoopbackStraight) {
    server.reply("track", 200, "application/octet-stream", "tracked");
    server.reply("order", 200, "application/octet-stream", "ordered");
    server.replyBy("moved", [](const WireRequest&) {
        return FirmService::Answer{302, "text/plain", "", {{"Location", "http://parcels.example/track"}}};
    });
    struct Case {
        const char* name;
        const char* setting;
        bool post;
        QString url;
        QList<QByteArray> proxied; // the request lines the proxy saw
        QString target;            // as the server saw it
        QString host;
        QByteArray body;
    };
    const Case cases[] = {
        {"a GET",
         "http_proxy",
         false,
         "http://parcels.example:8080/track?no=1",
         {"GET http://parcels.example:8080/track?no=1 HTTP/1.1"},
         "/track?no=1",
         "parcels.example:8080",
         "tracked"},
        {"a POST, through the upper-case setting",
         "HTTP_PROXY",
         true,
         "http://parcels.example/order",
         {"POST http://parcels.example/order HTTP/1.1"},
         "/order",
         "parcels.example",
         "ordered"},
        {"a redirect, followed through the proxy too",
         "http_proxy",
         false,
         "http://parcels.example/moved",
         {"GET http://parcels.example/moved HTTP/1.1", "GET http://parcels.example/track HTTP/1.1"},
         "/track",
         "parcels.example",
         "tracked"},
    };
    HttpClient client;
    client.setAnswerKind(HttpClient::AnswerKind::Bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxySettings only;
        only.set(c.setting, proxy.url());
        const qsizetype before = proxy.requests().size();
        auto result = fetch(client, c.url, c.post);
        ASSERT_TRUE(result->answer) << result->error->description().toStdString();
        EXPECT_EQ(result->answer->response.body, c.body);
        QList<QByteArray> lines;
        for (const LoopbackProxy::Request& r : proxy.requests().mid(before))
            lines << r.line;
        EXPECT_EQ(lines, c.proxied);
        const WireRequest request = server.lastRequest();
        EXPECT_EQ(request.target, c.target);
        EXPECT_EQ(request.header("Host"), c.host);
        EXPECT_FALSE(request.hasHeader("Proxy-Authorization"));
        if (c.post) {
            EXPECT_EQ(request.form.value("k"), "v");
        }
    }

    // Loopback goes straight, whatever the settings say.
    settings.set("http_proxy", proxy.url());
    const qsizetype before = proxy.requests().size();
    auto straight = fetch(client, "http://" + server.hostAndPort() + "/track");
    ASSERT_TRUE(straight->answer) << straight->error->description().toStdString();
    EXPECT_EQ(proxy.requests().size(), before);
    EXPECT_EQ(server.lastRequest().target, "/track");

    // A proxy that is not there, or not of a kind we speak, fails the request and says so.
    settings.set("http_proxy", "http://" + TestEnv::loopbackAddress() + ":9");
    auto refused = fetch(client, "http://parcels.example/track");
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->kind(), HttpError::Kind::NoConnection);
    EXPECT_TRUE(refused->error->reason().endsWith("(through the proxy " + TestEnv::loopbackAddress() + ":9)"))
        << refused->error->reason().toStdString();
    settings.set("http_proxy", "socks5://" + proxy.hostAndPort());
    auto socks = fetch(client, "http://parcels.example/track");
    ASSERT_TRUE(socks->error);
    EXPECT_EQ(socks->error->kind(), HttpError::Kind::NoConnection);
    EXPECT_EQ(socks->error->reason(), "unsupported proxy scheme: socks5");
    EXPECT_EQ(proxy.requests().size(), before);
}

// An https request asks the proxy for a tunnel and speaks TLS through it, so the proxy sees
// where it goes and nothing of what is said. (The server behind the tunnel speaks no TLS:
// the handshake is what shows the tunnel carried it.)
TEST_F(HttpClientProxyTest, AnHttpsRequestTunnelsThroughTheProxy) {
    settings.set("https_proxy", proxy.url());
    HttpClient client;
    auto result = fetch(client, "https://secure.example/track");
    ASSERT_TRUE(result->error);
    if (result->error->reason() == "no TLS support") GTEST_SKIP() << "no TLS backend here";
    EXPECT_EQ(result->error->kind(), HttpError::Kind::NoConnection);
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        const auto requests = proxy.requests();
        return !requests.isEmpty() && requests.last().tunnelled.size() >= 3;
    }));
    const QList<LoopbackProxy::Request> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().line, "CONNECT secure.example:443 HTTP/1.1");
    EXPECT_EQ(requests.first().status, 200);
    EXPECT_TRUE(requests.first().tunnelled.startsWith("\x16\x03")) << "a TLS handshake record";
    EXPECT_EQ(server.requestCount("track"), 0);
}

// Credentials in the setting reach the proxy, and only the proxy.
TEST_F(HttpClientProxyTest, TheSettingsCredentialsAreGivenToTheProxy) {
    server.reply("track", 200, "application/octet-stream", "tracked");
    proxy.requireCredentials("courier", "p@ss:1");
    const QString withCredentials = "http://courier:p%40ss%3A1@" + proxy.hostAndPort();
    settings.set("http_proxy", withCredentials);
    settings.set("https_proxy", withCredentials);
    const QByteArray expected = "Basic " + QByteArray("courier:p@ss:1").toBase64();
    HttpClient client;
    client.setAnswerKind(HttpClient::AnswerKind::Bytes);

    auto plain = fetch(client, "http://parcels.example/track");
    ASSERT_TRUE(plain->answer) << plain->error->description().toStdString();
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().first().authorization, expected);
    EXPECT_FALSE(server.lastRequest().hasHeader("Proxy-Authorization"));

    auto secure = fetch(client, "https://secure.example/track");
    ASSERT_TRUE(secure->error);
    if (secure->error->reason() == "no TLS support") GTEST_SKIP() << "no TLS backend here";
    // The tunnel opens once the proxy has the credentials (asked for with a challenge, or given at once).
    const QList<LoopbackProxy::Request> requests = proxy.requests().mid(1);
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().line, "CONNECT secure.example:443 HTTP/1.1");
    EXPECT_EQ(requests.last().authorization, expected);
    EXPECT_EQ(requests.last().status, 200);
}

// A request made while the program starts, before main makes the application object. With
// no main thread to answer on, its failure block runs at once, from the call.
struct EarlyRequest {
    bool applicationExisted = QCoreApplication::instance() != nullptr;
    int successes = 0;
    QList<HttpError> failures;
    qsizetype failuresDuringTheCall = 0;
    EarlyRequest() {
        HttpClient client;
        client.GET(
            "http://127.0.0.1:9/early", {}, [this](const HttpAnswer&) { ++successes; },
            [this](const HttpError& error) { failures << error; });
        failuresDuringTheCall = failures.size();
    }
};
EarlyRequest earlyRequest;

TEST(HttpClientBeforeTheApplication, ARequestFailsAtOnceAndOnlyOnce) {
    ASSERT_FALSE(earlyRequest.applicationExisted);
    // Nothing else is on its way once the application runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(earlyRequest.successes, 0);
    ASSERT_EQ(earlyRequest.failures.size(), 1);
    EXPECT_EQ(earlyRequest.failuresDuringTheCall, 1);
    const HttpError& error = earlyRequest.failures.first();
    EXPECT_EQ(error.kind(), HttpError::Kind::NoConnection);
    EXPECT_EQ(error.url(), "http://127.0.0.1:9/early");
    EXPECT_EQ(error.reason(), "the request was made before the application exists");
}

// Defined last, so it runs last: its request is still out when the application ends. The
// connection closes with the application and the request is let go without a word; neither
// callback runs while everything goes (a closing connection was once read while half
// destroyed, which the sanitizer build reports).
TEST(HttpClientAtExit, ARequestStillOutWhenTheApplicationEndsIsLetGo) {
    FirmService server{QStringLiteral("/"), TestEnv::loopbackAddress(), 0};
    ASSERT_TRUE(server.start());
    server.neverAnswer("held");
    HttpClient client;
    const auto tooLate = [] {
        std::fputs("a callback ran while the application ended\n", stderr);
        std::_Exit(1);
    };
    client.GET(
        "http://" + server.hostAndPort() + "/held", {}, [tooLate](const HttpAnswer&) { tooLate(); },
        [tooLate](const HttpError&) { tooLate(); });
    ASSERT_TRUE(server.waitForRequests("held"));
}

} // namespace
