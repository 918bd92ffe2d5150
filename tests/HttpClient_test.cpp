#include "FirmServices.h"
#include "HttpClient.h"
#include "HttpResponseParser.h"
#include "TestEnv.h"

#include <QCoreApplication>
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
        {"unknown transfer coding",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n",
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
