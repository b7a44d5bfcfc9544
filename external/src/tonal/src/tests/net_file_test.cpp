#include <gtest/gtest.h>

#include <winsock2.h>

#include <string>
#include <vector>

#include "external/src/tonal/src/tests/http_standin.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file_net.h"
#include "external/src/tonal/src/tonal_file_net_test.h"
#include "external/src/tonal/src/tonal_file_thread.h"
#include "external/src/tonal/win32/src/tonal_net_test.h"

using namespace tonal;

namespace {

const char kRequestTail[] = "User-Agent: Tonal/22.2\r\nIcy-MetaData:1\r\n";

std::string Ok(const std::string& headers, const std::string& body) {
    return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + body;
}

// One Shoutcast metadata block: the length byte and the text padded to 16-byte units.
std::string Meta(const std::string& text) {
    size_t units = (text.size() + 15) / 16;
    std::string block(1, char(units));
    block += text;
    block.resize(1 + units * 16, '\0');
    return block;
}

std::string TagText(NetFile& file, const char* name) {
    TagRecord record;
    if (TagListGet(file.tags, name, 0, &record) != RESULT_OK)
        return "<none>";
    return std::string(static_cast<const char*>(record.data));
}

bool OtherHostIsLoopback(const char*, uint32_t* address) {
    *address = htonl(INADDR_LOOPBACK);
    return true;
}

class NetFileTest : public testing::Test {
protected:
    void TearDown() override {
        if (open_)
            TonalFileClose(&file_);
        TonalFileShutdown();
    }
    TonalResult Open(const std::string& url) {
        TonalResult result = TonalFileOpen(&file_, url.c_str(), 0, false, nullptr);
        open_ = result == RESULT_OK;
        return result;
    }
    // Everything the primitive read delivers until it fails or ends.
    std::string ReadAll(TonalResult* last = nullptr) {
        std::string out;
        TonalResult result;
        char buffer[3];  // small pieces cross every boundary of the stream
        uint32_t got;
        while ((result = file_.reallyRead(buffer, sizeof(buffer), &got)) == RESULT_OK)
            out.append(buffer, got);
        out.append(buffer, got);
        if (last)
            *last = result;
        return out;
    }

    NetFile file_;
    bool open_ = false;
};

}  // namespace

TEST(NetUrl, PiecesOfAnAddress) {
    NetUrl url;
    ASSERT_EQ(NetParseUrl("http://user:pass@radio.example:8000/live", &url), RESULT_OK);
    EXPECT_STREQ(url.host, "radio.example");
    EXPECT_EQ(url.port, 8000);
    EXPECT_STREQ(url.path, "/live");
    EXPECT_STREQ(url.credentials, "dXNlcjpwYXNz");
    ASSERT_EQ(NetParseUrl("HTTP:\\\\radio.example", &url), RESULT_OK);
    EXPECT_STREQ(url.host, "radio.example");
    EXPECT_EQ(url.port, 80);
    EXPECT_EQ(url.portGiven, 0);
    EXPECT_STREQ(url.path, "/");
    EXPECT_STREQ(url.credentials, "");
    ASSERT_EQ(NetParseUrl("http://h/a/b.mp3 \t\n", &url), RESULT_OK);
    EXPECT_STREQ(url.path, "/a/b.mp3");
    ASSERT_EQ(NetParseUrl("http://h/x@y", &url), RESULT_OK);  // an at sign after the slash is path
    EXPECT_STREQ(url.host, "h");
    EXPECT_STREQ(url.path, "/x@y");
    ASSERT_EQ(NetParseUrl("mms://h/s", &url), RESULT_OK);
    EXPECT_EQ(url.mms, 1);
    ASSERT_EQ(NetParseUrl("https://h/s", &url), RESULT_OK);
    EXPECT_EQ(url.secure, 1);
}

TEST(NetUrl, RefusedAddresses) {
    std::string longPath = "http://h/" + std::string(260, 'p');
    std::string longCredentials = "http://" + std::string(3100, 'u') + "@h/";
    const char* cases[] = {
        "ftp://h/",       "h/",           "http://h:0/",       "http://h:65536/", "http://h:123456/",
        "http://h:/",     "http://h:x/",  "http://h/a b",      "http://h/a\r\nX: y",
        "http://h\r\nX/", longPath.c_str(), longCredentials.c_str(),
    };
    for (const char* c : cases) {
        NetUrl url;
        EXPECT_EQ(NetParseUrl(c, &url), RESULT_INVALID_PARAM) << c;
    }
    NetUrl url;
    EXPECT_EQ(NetParseUrl("http://h:65535/", &url), RESULT_OK);
    EXPECT_EQ(url.port, 65535);
}

TEST_F(NetFileTest, RequestCarriesPathHostAndCredentials) {
    HttpStandIn server({Ok("Content-Length: 5\r\n", "hello")});
    ASSERT_EQ(Open("http://user:pass@" + server.hostPort() + "/live"), RESULT_OK);
    EXPECT_EQ(file_.length, 5u);
    EXPECT_EQ(file_.serverType, NET_SERVER_HTTP);
    TonalResult last;
    EXPECT_EQ(ReadAll(&last), "hello");
    EXPECT_EQ(last, RESULT_FILE_EOF);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], std::string("GET /live HTTP/1.1\r\nHost: 127.0.0.1\r\n") + kRequestTail +
                                        "Authorization: Basic dXNlcjpwYXNz\r\nConnection: close\r\n\r\n");
}

TEST_F(NetFileTest, AddressWithoutPathAsksForTheRoot) {
    HttpStandIn server({Ok("", "x")});
    ASSERT_EQ(Open(server.url()), RESULT_OK);
    EXPECT_EQ(file_.length, FILE_NO_LENGTH);
    EXPECT_EQ(server.requests()[0],
              std::string("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n") + kRequestTail + "Connection: close\r\n\r\n");
}

TEST_F(NetFileTest, RedirectsAreFollowedWithTheSchemePutInFront) {
    HttpStandIn target({Ok("Content-Length: 2\r\n", "ok")});
    HttpStandIn first({"HTTP/1.1 302 Found\r\nLocation: " + target.hostPort() + "/moved\r\n\r\n"});
    ASSERT_EQ(Open(first.url("/start")), RESULT_OK);
    EXPECT_EQ(ReadAll(), "ok");
    ASSERT_EQ(target.requests().size(), 1u);
    EXPECT_EQ(target.requests()[0].substr(0, 22), "GET /moved HTTP/1.1\r\nH");
}

TEST_F(NetFileTest, RelativeRedirectKeepsHostAndPort) {
    HttpStandIn server({"HTTP/1.1 301 Moved\r\nLocation: /next\r\n\r\n", Ok("", "body")});
    ASSERT_EQ(Open(server.url("/first")), RESULT_OK);
    EXPECT_EQ(ReadAll(), "body");
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].substr(0, 20), "GET /next HTTP/1.1\r\n");
}

// A location naming the same host without a port goes to the scheme's
// default port, not back to the port the first request went to (only a
// location without a host stays where it is).
TEST_F(NetFileTest, AnAbsoluteRedirectWithoutAPortGoesToTheDefaultPort) {
    for (const char* location : {"http://127.0.0.1/moved", "127.0.0.1/moved", "HTTP://127.0.0.1/moved"}) {
        SCOPED_TRACE(location);
        HttpStandIn server({std::string("HTTP/1.1 302 Found\r\nLocation: ") + location + "\r\n\r\n", Ok("", "here")});
        Open(server.url("/first"));
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(NetFileTest, CredentialsNeverFollowARedirectToAnotherHost) {
    TonalNetSetResolver(OtherHostIsLoopback);
    HttpStandIn other({Ok("", "there")});
    HttpStandIn same({"HTTP/1.1 307 Temporary\r\nLocation: http://other.example:" + std::to_string(other.port()) +
                          "/b\r\n\r\n"});
    HttpStandIn origin({"HTTP/1.1 302 Found\r\nLocation: /a\r\n\r\n",
                        "HTTP/1.1 302 Found\r\nLocation: http://" + same.hostPort() + "/c\r\n\r\n"});
    ASSERT_EQ(Open("http://user:pass@" + origin.hostPort() + "/"), RESULT_OK);
    EXPECT_EQ(ReadAll(), "there");
    TonalNetSetResolver(nullptr);
    ASSERT_EQ(origin.requests().size(), 2u);
    EXPECT_NE(origin.requests()[1].find("Authorization: Basic dXNlcjpwYXNz"), std::string::npos);  // same host
    EXPECT_EQ(same.requests()[0].find("Authorization"), std::string::npos);                        // other port
    EXPECT_EQ(other.requests()[0].find("Authorization"), std::string::npos);                       // other host
    EXPECT_NE(other.requests()[0].find("Host: other.example\r\n"), std::string::npos);
}

TEST_F(NetFileTest, TooManyRedirectsOrNoLocationFail) {
    {
        HttpStandIn loop({"HTTP/1.1 302 Found\r\nLocation: /again\r\n\r\n"});
        EXPECT_EQ(Open(loop.url()), RESULT_HTTP);
        EXPECT_EQ(loop.requests().size(), size_t(NET_MAX_REDIRECTS + 1));
    }
    HttpStandIn bare({"HTTP/1.1 302 Found\r\nServer: x\r\n\r\n"});
    EXPECT_EQ(Open(bare.url()), RESULT_HTTP);
}

// A server that sends its status line and headers a byte at a time holds
// the open (and the loader thread it runs on) no longer than the open's
// limit, redirects included; each receive on its own is quick enough.
TEST_F(NetFileTest, AReplyTricklingInFailsTheOpenAtItsLimit) {
    NetSetOpenLimit(300);
    std::string headers;
    for (int i = 0; i < 30; ++i)
        headers += "X-Pad: " + std::to_string(i) + "\r\n";
    HttpStandIn slow({Ok(headers + "Content-Length: 2\r\n", "ok")}, false, 10);
    HttpStandIn first({"HTTP/1.1 302 Found\r\nLocation: " + slow.hostPort() + "/\r\n\r\n"});
    for (const std::string& url : {slow.url(), first.url()}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Open(url), RESULT_HTTP_TIMEOUT);
    }
    NetSetOpenLimit(15000);
}

// The status line and headers of one reply are bounded as a whole, not only
// line by line.
TEST_F(NetFileTest, HeadersLongerThanTheirShareAreRefused) {
    const std::string line = "X-Pad: " + std::string(400, 'p') + "\r\n";
    std::string many;
    for (int i = 0; i < 100; ++i)
        many += line;
    HttpStandIn plain({Ok(many + "Content-Length: 2\r\n", "ok")});
    EXPECT_EQ(Open(plain.url()), RESULT_HTTP);
    HttpStandIn moved({"HTTP/1.1 302 Found\r\n" + many + "Location: /next\r\n\r\n", Ok("", "ok")});
    EXPECT_EQ(Open(moved.url()), RESULT_HTTP);
    EXPECT_EQ(moved.requests().size(), 1u);
    // Well within the share: the same reply with a tenth of the padding opens.
    HttpStandIn fits({Ok(many.substr(0, 10 * line.size()) + "Content-Length: 2\r\n", "ok")});
    EXPECT_EQ(Open(fits.url()), RESULT_OK);
}

TEST_F(NetFileTest, SecureAndMmsAddressesAreRefusedWithoutConnecting) {
    HttpStandIn server({"HTTP/1.1 302 Found\r\nLocation: https://" + std::string("127.0.0.1/") + "\r\n\r\n"});
    EXPECT_EQ(Open("https://" + server.hostPort() + "/"), RESULT_UNSUPPORTED);
    EXPECT_EQ(Open("mms://" + server.hostPort() + "/"), RESULT_UNSUPPORTED);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(Open(server.url()), RESULT_UNSUPPORTED);  // nor followed there
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(NetFileTest, StatusCodesGiveTheirResults) {
    struct Case {
        const char* line;
        TonalResult result;
    } cases[] = {
        {"HTTP/1.0 401 Unauthorized", RESULT_HTTP_ACCESS}, {"HTTP/1.1 403 Forbidden", RESULT_HTTP_ACCESS},
        {"HTTP/1.1 404 Not Found", RESULT_FILE_NOT_FOUND}, {"HTTP/1.1 407 Proxy", RESULT_HTTP_PROXY_AUTH},
        {"HTTP/1.1 408 Timeout", RESULT_HTTP_TIMEOUT},     {"HTTP/1.1 503 Busy", RESULT_HTTP_SERVER_ERROR},
        {"HTTP/1.1 418 Teapot", RESULT_HTTP},              {"HELLO 200 OK", RESULT_INVALID_PARAM},
        {"HTTP/1.1", RESULT_INVALID_PARAM},                {"", RESULT_INVALID_PARAM},
    };
    for (const Case& c : cases) {
        HttpStandIn server({std::string(c.line) + "\r\n\r\n"});
        EXPECT_EQ(Open(server.url()), c.result) << c.line;
        EXPECT_EQ(file_.socket, TONAL_INVALID_SOCKET) << c.line;
    }
}

TEST_F(NetFileTest, ChunkedBodiesAreJoined) {
    HttpStandIn server(
        {Ok("Transfer-Encoding: chunked\r\n", "5\r\nhello\r\n6;name=x\r\n world\r\nA\r\n0123456789\r\n0\r\n\r\n")});
    ASSERT_EQ(Open(server.url("/c")), RESULT_OK);
    EXPECT_EQ(file_.chunked, 1);
    TonalResult last;
    EXPECT_EQ(ReadAll(&last), "hello world0123456789");
    EXPECT_EQ(last, RESULT_FILE_EOF);
}

TEST_F(NetFileTest, HostileChunkFramingEndsTheStream) {
    const char* bodies[] = {
        "123456789\r\n",        // more than 32 bits of size
        "zz\r\nab\r\n",         // not a number
        "2\r\nabc\r\n0\r\n\r\n",  // more data than the size said
        "4\r\nab",              // cut off inside the chunk
    };
    for (const char* body : bodies) {
        HttpStandIn server({Ok("Transfer-Encoding: chunked\r\n", body)});
        ASSERT_EQ(Open(server.url()), RESULT_OK);
        TonalResult last;
        std::string got = ReadAll(&last);
        EXPECT_EQ(last, RESULT_FILE_EOF) << body;
        EXPECT_LE(got.size(), 2u) << body;
        TonalFileClose(&file_);
        open_ = false;
    }
}

TEST_F(NetFileTest, ShoutcastTitlesBecomeTags) {
    std::string body = "AAAAAAAA" + Meta("StreamTitle='Band - Song';StreamUrl='http://x.example';") + "BBBBBBBB" +
                       Meta("") + "CCCCCCCC" + Meta("StreamTitle='Solo';") + "DD";
    HttpStandIn server({"ICY 200 OK\r\nicy-name: Radio One\r\nicy-br:128\r\nicy-metaint: 8\r\n\r\n" + body});
    ASSERT_EQ(Open(server.url("/stream")), RESULT_OK);
    EXPECT_EQ(file_.serverType, NET_SERVER_SHOUTCAST);
    EXPECT_EQ(file_.contentKind, NET_CONTENT_MP3);
    EXPECT_EQ(file_.metaInterval, 8u);
    EXPECT_EQ(TagText(file_, "icy-name"), "Radio One");
    EXPECT_EQ(TagText(file_, "icy-br"), "128");

    char buffer[16];
    uint32_t got;
    ASSERT_EQ(file_.reallyRead(buffer, sizeof(buffer), &got), RESULT_OK);
    EXPECT_EQ(std::string(buffer, got), "AAAAAAAA");  // cut at the metadata block
    EXPECT_EQ(TagText(file_, "ARTIST"), "<none>");
    ASSERT_EQ(file_.reallyRead(buffer, sizeof(buffer), &got), RESULT_OK);
    EXPECT_EQ(std::string(buffer, got), "BBBBBBBB");
    EXPECT_EQ(TagText(file_, "ARTIST"), "Band");
    EXPECT_EQ(TagText(file_, "TITLE"), "Song");
    EXPECT_EQ(TagText(file_, "StreamUrl"), "http://x.example");
    ASSERT_EQ(file_.reallyRead(buffer, sizeof(buffer), &got), RESULT_OK);  // the empty block changes nothing
    EXPECT_EQ(std::string(buffer, got), "CCCCCCCC");
    int32_t count = 0, updated = 0;
    TagListCount(file_.tags, &count, &updated);
    EXPECT_EQ(updated, 0);
    TonalResult last;
    EXPECT_EQ(ReadAll(&last), "DD");
    EXPECT_EQ(last, RESULT_FILE_EOF);
    EXPECT_EQ(TagText(file_, "ARTIST"), "Solo");
    EXPECT_EQ(TagText(file_, "TITLE"), "Song");  // a title without a separator leaves TITLE alone
    TagListCount(file_.tags, &count, nullptr);
    EXPECT_EQ(count, 5);  // ARTIST and TITLE replaced, not added again

    // The codec reading the stream takes the tags over after its read.
    Codec codec;
    codec.file = &file_;
    ASSERT_EQ(CodecUpdateFileTags(&codec), RESULT_OK);
    TagRecord record;
    ASSERT_EQ(TagListGet(codec.tags, "ARTIST", 0, &record), RESULT_OK);
    EXPECT_STREQ(static_cast<const char*>(record.data), "Solo");
    EXPECT_EQ(record.kind, TAG_KIND_SHOUTCAST);
    EXPECT_EQ(record.dataType, TAG_DATA_STRING);
    TagListCount(file_.tags, &count, nullptr);
    EXPECT_EQ(count, 0);
    TagListFree(codec.tags);
}

TEST_F(NetFileTest, IcecastHeadersAndContentKindFromTheAddress) {
    HttpStandIn server({Ok("ice-name: Ice\r\nice-genre: Jazz\r\nContent-Length: 3\r\n", "ogg")});
    ASSERT_EQ(Open(server.url("/radio.OGG")), RESULT_OK);
    EXPECT_EQ(file_.serverType, NET_SERVER_ICECAST);  // the first kind of header decides
    EXPECT_EQ(file_.contentKind, NET_CONTENT_OGG);
    EXPECT_EQ(TagText(file_, "ice-genre"), "Jazz");
    TagRecord record;
    ASSERT_EQ(TagListGet(file_.tags, "ice-name", 0, &record), RESULT_OK);
    EXPECT_EQ(record.kind, TAG_KIND_ICECAST);
}

TEST_F(NetFileTest, TruncatedAndHostileReplies) {
    struct Case {
        std::string reply;
        TonalResult open, read;
        std::string body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Len", RESULT_OK, RESULT_FILE_EOF, ""},
        {Ok("Content-Length: 10\r\n", "abcd"), RESULT_OK, RESULT_FILE_EOF, "abcd"},
        {Ok("Content-Length: 99999999999\r\n", "abcd"), RESULT_OK, RESULT_FILE_EOF, "abcd"},  // ignored
        {"ICY 200 OK\r\nicy-metaint: 4\r\n\r\nabcd", RESULT_OK, RESULT_NET_SOCKET_ERROR, "abcd"},
        {"ICY 200 OK\r\nicy-metaint: 4\r\n\r\nabcd\x0aStreamTitle", RESULT_OK, RESULT_FILE_EOF, "abcd"},
        {"ICY 200 OK\r\nicy-metaint: 2\r\n\r\nab" + std::string(1, '\xff') + std::string(4080, 'x') + "cd", RESULT_OK,
         RESULT_NET_SOCKET_ERROR, "abcd"},  // the stream ends where a length byte is due
        {"HTTP/1.1 200 OK\r\n" + std::string(300, 'h') + "\r\n" + [] {
             std::string lines;
             for (int i = 0; i < 300; ++i)
                 lines += "X-Filler: " + std::to_string(i) + "\r\n";
             return lines;
         }() + "\r\n",
         RESULT_HTTP, RESULT_OK, ""},
    };
    for (const Case& c : cases) {
        HttpStandIn server({c.reply});
        ASSERT_EQ(Open(server.url()), c.open) << c.reply.substr(0, 40);
        if (!open_)
            continue;
        TonalResult last;
        EXPECT_EQ(ReadAll(&last), c.body) << c.reply.substr(0, 40);
        EXPECT_EQ(last, c.read) << c.reply.substr(0, 40);
        TonalFileClose(&file_);
        open_ = false;
    }
}

TEST_F(NetFileTest, SeeksOnlyForwardAndSkipsMetadata) {
    std::string body = "0123" + Meta("StreamTitle='Skipped';") + "4567" + Meta("") + "89";
    HttpStandIn server({"ICY 200 OK\r\nicy-metaint: 4\r\n\r\n" + body});
    ASSERT_EQ(Open(server.url()), RESULT_OK);
    char buffer[2];
    uint32_t got;
    ASSERT_EQ(file_.reallyRead(buffer, 2, &got), RESULT_OK);
    EXPECT_EQ(file_.reallySeek(1), RESULT_FILE_COULD_NOT_SEEK);
    EXPECT_EQ(file_.reallySeek(2), RESULT_OK);
    EXPECT_EQ(file_.reallySeek(7), RESULT_OK);
    EXPECT_EQ(TagText(file_, "ARTIST"), "<none>");  // skipped blocks are not parsed
    EXPECT_EQ(ReadAll(), "789");
    EXPECT_EQ(file_.reallySeek(20), RESULT_FILE_COULD_NOT_SEEK);
}

TEST_F(NetFileTest, StreamsThroughTheFileLayerAndItsOwnThread) {
    std::string audio;
    for (int i = 0; i < 20000; ++i)
        audio += char('a' + i % 26);
    std::string body;
    for (size_t at = 0; at < audio.size(); at += 1000)
        body += audio.substr(at, 1000) + Meta(at == 5000 ? "StreamTitle='Late - Tune';" : "");
    HttpStandIn server({"ICY 200 OK\r\nicy-metaint: 1000\r\n\r\n" + body});
    ASSERT_EQ(Open("HTTP:\\\\" + server.hostPort() + "/live"), RESULT_OK);
    std::string got(100, 0);
    uint32_t count = 0;
    ASSERT_EQ(TonalFileRead(&file_, got.data(), 1, 100, &count), RESULT_OK);
    ASSERT_EQ(TonalFileEnableAsync(&file_, 4096, nullptr), RESULT_OK);
    ASSERT_NE(file_.fileThread, nullptr);
    EXPECT_EQ(file_.fileThread->type, FILE_THREAD_DEDICATED);  // whatever the scheme's spelling
    std::string rest(audio.size(), 0);
    TonalResult result = TonalFileRead(&file_, rest.data(), 1, uint32_t(rest.size()), &count);
    EXPECT_TRUE(result == RESULT_OK || result == RESULT_FILE_EOF) << result;
    rest.resize(count);
    EXPECT_EQ(got.substr(0, 100) + rest, audio);
    EXPECT_EQ(TagText(file_, "TITLE"), "Tune");
}

TEST_F(NetFileTest, ClosingWakesAFileThreadWaitingOnAStalledServer) {
    HttpStandIn server({"ICY 200 OK\r\n\r\n" + std::string(6000, 'a')}, true);
    ASSERT_EQ(Open(server.url()), RESULT_OK);
    std::string got(100, 0);
    uint32_t count = 0;
    ASSERT_EQ(TonalFileRead(&file_, got.data(), 1, 100, &count), RESULT_OK);
    ASSERT_EQ(TonalFileEnableAsync(&file_, 4096, nullptr), RESULT_OK);
    std::string more(1000, 0);
    ASSERT_EQ(TonalFileRead(&file_, more.data(), 1, 1000, &count), RESULT_OK);
    EXPECT_EQ(more, std::string(1000, 'a'));
    DWORD before = GetTickCount();
    EXPECT_EQ(TonalFileClose(&file_), RESULT_OK);
    open_ = false;
    // Far below the receive time-out the thread would otherwise sit out.
    EXPECT_LT(GetTickCount() - before, 5000u);
}

TEST_F(NetFileTest, RandomRepliesEndCleanly) {
    // Pieces a hostile or broken server might put together, in random order and number.
    const std::string pieces[] = {
        "Content-Length: 40\r\n", "Transfer-Encoding: chunked\r\n", "icy-metaint: 7\r\n", "icy-name: x\r\n",
        "ice-name: y\r\n",        "\r\n",                           "5\r\nabcde\r\n",    "0\r\n",
        "ffffffff\r\n",           "zz\r\n",                         "\x02StreamTitle='a - b';xxxxxxxxxx",
        "\xff",                   "Location: /x\r\n",               "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
        std::string(1, '\0'),     "StreamTitle='",                  "\r",
    };
    const char* statuses[] = {"HTTP/1.1 200 OK\r\n", "ICY 200 OK\r\n", "HTTP/1.0 302 Found\r\n", "HTTP/1.1 200\r\n"};
    uint32_t seed = 7;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int round = 0; round < 40; ++round) {
        std::string reply = statuses[next(4)];
        for (uint32_t n = next(30); n > 0; --n)
            reply += pieces[next(sizeof(pieces) / sizeof(pieces[0]))];
        HttpStandIn server({reply});
        if (Open(server.url("/s.mp3")) != RESULT_OK)
            continue;
        TonalResult last;
        std::string body = ReadAll(&last);
        EXPECT_NE(last, RESULT_OK) << round;
        EXPECT_LE(body.size(), reply.size()) << round;
        EXPECT_EQ(file_.reallySeek(file_.received + 3) == RESULT_OK, false) << round;  // the stream is over
        TonalFileClose(&file_);
        open_ = false;
    }
}
