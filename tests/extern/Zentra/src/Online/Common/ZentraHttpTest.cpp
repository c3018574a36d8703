/*
 * Drives the HTTP client against a scripted loopback server and compares the exact bytes it sends
 * and the reply it hands back. The fixture starts the socket layer and puts the library on a fake
 * clock. An exchange scripts the server first, then starts a request, then lets Run alternate
 * client and server steps until the client is no longer in progress. Two tests use no server: they
 * check how the constructor's text splits into host and port, and which requests are refused
 * before anything starts.
 */
#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class ZentraHttpClient : public testing::Test
{
protected:
    void SetUp() override
    {
        // The socket layer must be up before a test builds a client, and the clock must hold a
        // fixed value before the library is told to read it.
        CAndroidSocket::Startup();
        FakeClock::Now() = 1000;
        ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
    }
    void TearDown() override
    {
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }
    // Client and server take turns, as each moves on only when called. The limit of 200000 rounds
    // lets a stuck exchange end in failed expectations rather than a hang; nothing is returned, so
    // the caller has to check the outcome.
    static void Run(ZentraHttp& http, LoopbackServer& server)
    {
        for (int step = 0; step < 200000 && http.IsInProgress(); ++step)
        {
            http.UpdateRequest();
            server.Pump();
        }
    }
    // Content-Length must match the two bytes of "ok": the connection is kept open, so the end of
    // the reply is known from the length and not from a close.
    const std::string kReply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nA: b\r\n\r\nok";
};

TEST_F(ZentraHttpClient, GetRequestBytes)
{
    LoopbackServer server;
    std::string url = server.Url("/ws/script.php");
    struct Case
    {
        bool withVersion;
        // The request line holds the absolute url. sendByGet adds "&v=" and the constructor's
        // second argument, here 7, behind the query; sendByGetWithNoVer leaves that out.
        std::string expected;
    } cases[] = {
        {true, "GET " + url + "?b=xyz&v=7 HTTP/1.1\r\nHost: " + server.HostPort() + "\r\n\r\n"},
        {false, "GET " + url + "?b=xyz HTTP/1.1\r\nHost: " + server.HostPort() + "\r\n\r\n"},
    };
    for (const Case& c : cases)
    {
        // Announced before the client exists, because each case builds a new client and Received()
        // is compared with the bytes of one request only.
        server.ExpectNewConnection({kReply}, LoopbackServer::KeepOpen);
        ZentraHttp http(server.HostPort().c_str(), "7", "/ws/script.php");
        // Host and port are already known from the constructor's text, before any send.
        EXPECT_EQ(server.Port(), http.GetSocket()->GetPort());
        EXPECT_STREQ("127.0.0.1", http.GetSocket()->GetHostName());
        ASSERT_EQ(1, c.withVersion ? http.sendByGet(url.c_str(), "b=xyz")
                                   : http.sendByGetWithNoVer(url.c_str(), "b=xyz"));
        EXPECT_FALSE(http.IsSendByPost());
        Run(http, server);
        EXPECT_EQ(c.expected, server.Received());
        EXPECT_FALSE(http.IsErrorOccurred());
        ASSERT_NE(nullptr, http.GetResponse());
        EXPECT_STREQ("ok", http.GetResponse());
        EXPECT_EQ(2, http.GetResponseLen());
    }
}

TEST_F(ZentraHttpClient, PostRequestBytesAndTheCallersTextStaysUnchanged)
{
    LoopbackServer server;
    server.Script({kReply}, LoopbackServer::KeepOpen);
    std::string url = server.Url("/ws/script.php");
    ZentraHttp http(server.HostPort().c_str(), "7", nullptr);
    // The version is added to what is sent, so a writable array shows whether the caller's own
    // buffer was touched.
    char body[] = "abcde";
    ASSERT_EQ(1, http.sendByPost(url.c_str(), body));
    EXPECT_TRUE(http.IsSendByPost());
    EXPECT_STREQ("abcde", body);
    Run(http, server);
    // The length covers the body and the added version: 5 bytes of "abcde" plus 4 of "&v=7" make
    // 9.
    EXPECT_EQ("POST " + url + " HTTP/1.1\r\nHost: " + server.HostPort() +
                  "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: 9\r\n\r\nabcde&v=7",
              server.Received());
    EXPECT_STREQ("ok", http.GetResponse());
}

TEST_F(ZentraHttpClient, ServerHostPort)
{
    // A suffix after the colon counts as a port only if it is a plain number in range. With 0,
    // 70000 or "8x" the whole text stays the host name and the port falls back to 80.
    struct Case
    {
        const char* serverHost;
        const char* host;
        int port;
    } cases[] = {
        {"example.test", "example.test", 80},
        {"example.test:8080", "example.test", 8080},
        {"10.1.2.3:1", "10.1.2.3", 1},
        {"example.test:0", "example.test:0", 80},
        {"example.test:70000", "example.test:70000", 80},
        {"example.test:8x", "example.test:8x", 80},
    };
    for (const Case& c : cases)
    {
        ZentraHttp http(c.serverHost, nullptr, nullptr);
        EXPECT_STREQ(c.host, http.GetSocket()->GetHostName()) << c.serverHost;
        EXPECT_EQ(c.port, http.GetSocket()->GetPort()) << c.serverHost;
    }
    ZentraHttp none(nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, none.GetSocket()->GetHostName());
}

TEST_F(ZentraHttpClient, RefusedRequestsStartNothing)
{
    std::string longUrl = "http://h/" + std::string(247, 'p');
    ASSERT_EQ(256u, longUrl.size());
    std::string bigQuery(1000, 'q');
    struct Case
    {
        const char* name;
        const char* url;
        const char* query;
        bool postRefused;
    } cases[] = {
        {"null url", nullptr, "b=1", true},
        {"null query", "http://h/p", nullptr, true},
        {"url of 256 bytes", longUrl.c_str(), "b=1", true},
        {"line break in url", "http://h/p\r\nX: y", "b=1", true},
        {"blank in url", "http://h/p q", "b=1", true},
        {"line break in query", "http://h/p", "b=1\r\nX: y", false},
        {"url without host", "nohost", "b=1", true},
        {"request over the head buffer", "http://h/p", bigQuery.c_str(), false},
    };
    for (const Case& c : cases)
    {
        ZentraHttp http("h", "7", nullptr);
        EXPECT_EQ(0, http.sendByGet(c.url, c.query)) << c.name;
        EXPECT_EQ(0, http.sendByGetWithNoVer(c.url, c.query)) << c.name;
        // A POST carries the query in its body, where line breaks and length do no harm.
        if (c.postRefused)
        {
            EXPECT_EQ(0, http.sendByPost(c.url, c.query)) << c.name;
        }
        // A refusal has to leave the client as it was: not in progress and its socket idle.
        EXPECT_FALSE(http.IsInProgress()) << c.name;
        EXPECT_EQ(ESS_IDLE, http.GetSocket()->GetState()) << c.name;
    }
    // The longest url that fits is accepted (no connection is attempted in this test).
    ZentraHttp http("h", "7", nullptr);
    // The resolver is set for the whole class, so this one, which finds no host, is taken out
    // again after the request is cancelled.
    CAndroidSocket::SetResolver([](const char*, unsigned char*) { return false; });
    EXPECT_EQ(1, http.sendByGet(longUrl.substr(0, 255).c_str(), "b=1"));
    http.Cancel();
    CAndroidSocket::SetResolver(nullptr);
}

TEST_F(ZentraHttpClient, NewRequestDropsTheOldResponseAndZeroBytesAreKept)
{
    LoopbackServer server;
    // The explicit length keeps the zero bytes; without it the string would end after "a".
    std::string body("a\0b\0c", 5);
    server.Script({"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nA: b\r\n\r\n" + body}, LoopbackServer::KeepOpen);
    std::string url = server.Url("/p");
    ZentraHttp http(server.HostPort().c_str(), "1", nullptr);
    ASSERT_EQ(1, http.sendByGet(url.c_str(), "b=1"));
    Run(http, server);
    ASSERT_NE(nullptr, http.GetResponse());
    EXPECT_EQ(5, http.GetResponseLen());
    EXPECT_EQ(body, std::string(http.GetResponse(), 5));
    // One byte past the 5 of the body is a zero, so a text reply can also be read as a C string.
    EXPECT_EQ('\0', http.GetResponse()[5]);

    server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
    // The old reply is gone as soon as the new send is accepted, though this server never answers.
    ASSERT_EQ(1, http.sendByGet(url.c_str(), "b=2"));
    EXPECT_EQ(nullptr, http.GetResponse());
    EXPECT_EQ(0, http.GetResponseLen());
    EXPECT_TRUE(http.IsInProgress());
    http.Cancel();
    EXPECT_FALSE(http.IsInProgress());
    // Cancelling ends the request without counting as an error.
    EXPECT_FALSE(http.IsErrorOccurred());
}

} // namespace
