/*
 * Checks the web component from the outside: a record of fields separated by bars goes in, an HTTP
 * request reaches the loopback server, and the reply comes back as a line of text in the
 * observer's call list. Update moves the client and Pump moves the server, both on the test's own
 * thread. Configuration, sockets and clock are static state, so the fixture sets them up before a
 * component is made and clears them afterwards. The last tests call the record formatter and the
 * reply readers without any exchange.
 */
#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraHttp.h"
#include "extern/Zentra/src/Online/Common/ZentraObserver.h"
#include "extern/Zentra/src/Online/Common/ZentraSereverConfig.h"
#include "extern/Zentra/src/Online/Common/ZentraWebComponent.h"

#include "LoopbackServer.h"
#include "ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// The smallest concrete web component: configuration from the table, its own client.
class TestComponent : public ZentraWebComponent
{
public:
    // Configuration is loaded during construction, so a test that needs another URL has to set it
    // before making the component.
    TestComponent()
    {
        LoadConfig();
        CreateHttp();
    }
    using ZentraWebComponent::m_replyCursor;
};

class ZentraWebService : public testing::Test
{
protected:
    void SetUp() override
    {
        CAndroidSocket::Startup();
        FakeClock::Now() = 100000;
        ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
        // The server is a fixture member and exists before SetUp runs, so its address is already
        // available for the URL.
        Configure(m_server.Url("/ws/service.php"));
    }
    void TearDown() override
    {
        // URL map and PXI are static, and values left here would be seen by the next test that
        // loads its configuration.
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::SetPxi(0);
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }
    static void Configure(const std::string& url)
    {
        // Clearing first lets a test call this a second time and have the new URL replace the
        // fixture's own.
        ZentraSereverConfig::ClearUrlMap();
        ZentraSereverConfig::AddUrlValue("ZentraURL", url.c_str());
        // Comes back as the script version and appears in each checked request as "v=3".
        ZentraSereverConfig::AddUrlValue("ZTPHPVerNo", "3");
        ZentraSereverConfig::AddUrlValue("type", "1");
        ZentraSereverConfig::SetPxi(777);
    }
    std::unique_ptr<TestComponent> MakeComponent()
    {
        std::unique_ptr<TestComponent> component(new TestComponent());
        // The component gets a plain pointer. The observer belongs to the fixture, so it outlives
        // a component held by a local variable of the test.
        component->RegisterObserver(&m_observer);
        return component;
    }
    /// Polls component and server until the request ends or the step budget is spent.
    void Run(ZentraWebComponent& component, int maxSteps = 200000)
    {
        for (int step = 0; step < maxSteps && component.IsInProgress(); ++step)
        {
            component.Update();
            m_server.Pump();
        }
    }
    /// Polls until the server holds the whole request (the client then waits for the reply).
    void RunUntilRequestArrived(ZentraWebComponent& component)
    {
        // Tests move the clock after this returns, so the time they add is spent waiting for the
        // reply and not on connecting or sending.
        for (int step = 0; step < 200000 && !m_server.RequestComplete(); ++step)
        {
            component.Update();
            m_server.Pump();
        }
        // A fatal check inside a helper ends only the helper; the test that called it carries on
        // with its next line.
        ASSERT_TRUE(m_server.RequestComplete());
    }

    LoopbackServer m_server;
    RecordingObserver m_observer;
};

// The address part is host and port together, and the script path begins at the slash after them.
// The request id is -1 as long as no request has been sent.
TEST_F(ZentraWebService, LoadConfigSplitsTheUrl)
{
    auto component = MakeComponent();
    EXPECT_STREQ(m_server.Url("/ws/service.php").c_str(), component->GetURL());
    EXPECT_EQ(m_server.HostPort(), component->GetServerAddress());
    EXPECT_STREQ("/ws/service.php", component->GetScriptPath());
    EXPECT_STREQ("3", component->GetScriptVersion());
    EXPECT_EQ(777u, component->GetPXI());
    EXPECT_EQ(-1, component->GetRequestId());
}

// The id in a callback comes from the reply, not from the request: 15 is sent, yet a reply
// starting with "f|9" reports 9. Replies starting with "g" have 500 added, so 101 becomes 601.
// What follows "s|" is passed on unsplit, so "abc||d" arrives whole with length 6. An error reply
// with an empty code reports 0.
TEST_F(ZentraWebService, EveryReplyReachesTheObserverOnce)
{
    struct Case
    {
        std::string reply;
        // Null stands for no callback at all, and the check below turns it into an empty list.
        const char* expected;
    } cases[] = {
        {HttpReply("f|15|r|s"), "success 15 [] 0"},
        {HttpReply("f|15|r|s|"), "success 15 [] 0"},
        {HttpReply("f|15|r|s|abc||d"), "success 15 [abc||d] 6"},
        {HttpReply("g|101|r|s|x"), "success 601 [x] 1"},
        {HttpReply("f|15|r|e|46"), "failure 15 46"},
        {HttpReply("g|2|r|e|"), "failure 502 0"},
        {HttpReply(""), "network error"},
        {HttpReply("x|15|r|s|"), "network error"},
        {HttpReply("f|15|q|s|"), "network error"},
        // Neither success nor error: no callback at all, and the component is idle again.
        {HttpReply("f|15|r|x"), nullptr},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nA: b\r\n\r\nNot found", "network error"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nf|9|\r\n5\r\nr|s|z\r\n0\r\n\r\n",
         "success 9 [z] 1"},
        {"HTTP/1.0 200 OK\r\n\r\nf|9|r|s|close", "success 9 [close] 5"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\nA: b\r\n\r\nf|9|r|s|cut", "network error"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        // One server object serves all cases, so it is told to expect a fresh connection and given
        // a new script each time.
        m_server.ExpectNewConnection({c.reply}, LoopbackServer::CloseConnection);
        m_observer.calls.clear();
        auto component = MakeComponent();
        ASSERT_EQ(1, component->SendByGet("f|15|i|777|"));
        EXPECT_EQ(15, component->GetRequestId());
        Run(*component);
        EXPECT_FALSE(component->IsInProgress());
        // Further updates after the end would expose a result that is reported twice.
        for (int i = 0; i < 10; ++i)
            component->Update();
        EXPECT_EQ(c.expected ? std::vector<std::string>{c.expected} : std::vector<std::string>{},
                  m_observer.calls);
    }
}

TEST_F(ZentraWebService, GetRequestCarriesTheEncodedRecord)
{
    m_server.Script({HttpReply("f|16|r|s|")}, LoopbackServer::KeepOpen);
    auto component = MakeComponent();
    component->SetUID("player1");
    char request[128];
    ASSERT_GT(ZentraWebComponent::FormatRequest(request, sizeof(request), "f|%d|i|%u|u|%s|", 16,
                                                component->GetPXI(), component->GetUID()),
              0);
    EXPECT_STREQ("f|16|i|777|u|player1|", request);
    ASSERT_EQ(1, component->SendByGet(request));
    Run(*component);
    // The encoder returns an array that the caller has to free. Encoding the same record again
    // gives the same text, which allows a comparison with what the server received.
    std::unique_ptr<char[]> blob(SSEncDec_String2Blob(request));
    // The request line carries the complete URL and not just the path, with the encoded record and
    // the script version as its query.
    EXPECT_EQ("GET " + m_server.Url("/ws/service.php") + "?b=" + blob.get() +
                  "&v=3 HTTP/1.1\r\nHost: " + m_server.HostPort() + "\r\n\r\n",
              m_server.Received());
    EXPECT_EQ(request, DecodeBlob(blob.get()));
    EXPECT_EQ(std::vector<std::string>{"success 16 [] 0"}, m_observer.calls);
}

// The same two form fields as in a GET, but sent as the body, so the URL stays without a query.
// The announced length covers the form alone, not the header. The reply's id 3 is reported as 503
// because of its "g".
TEST_F(ZentraWebService, PostRequestCarriesTheEncodedRecord)
{
    m_server.Script({HttpReply("g|3|r|s|ok")}, LoopbackServer::KeepOpen);
    auto component = MakeComponent();
    ASSERT_EQ(1, component->SendByPost("g|3|i|777|"));
    Run(*component);
    std::unique_ptr<char[]> blob(SSEncDec_String2Blob("g|3|i|777|"));
    std::string form = std::string("b=") + blob.get() + "&v=3";
    EXPECT_EQ("POST " + m_server.Url("/ws/service.php") + " HTTP/1.1\r\nHost: " + m_server.HostPort() +
                  "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: " +
                  std::to_string(form.size()) + "\r\n\r\n" + form,
              m_server.Received());
    EXPECT_EQ(std::vector<std::string>{"success 503 [ok] 2"}, m_observer.calls);
}

TEST_F(ZentraWebService, UnansweredRequestsTimeOut)
{
    // A GET times out after 18 s; a POST never does: it stays in progress until it ends or is
    // cancelled.
    for (bool post : {false, true})
    {
        SCOPED_TRACE(post ? "POST" : "GET");
        m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
        m_observer.calls.clear();
        auto component = MakeComponent();
        ASSERT_EQ(1, post ? component->SendByPost("f|21|i|777|") : component->SendByGet("f|21|i|777|"));
        RunUntilRequestArrived(*component);
        // Exactly 18000 ms is still within the limit. One more millisecond ends the GET, whereas
        // the POST is left waiting for another hour.
        FakeClock::Now() += 18000;
        component->Update();
        EXPECT_TRUE(component->IsInProgress());
        EXPECT_TRUE(m_observer.calls.empty());
        FakeClock::Now() += post ? 3600000 : 1;
        component->Update();
        // A timeout that was reported again on later updates would show up as a second entry.
        for (int i = 0; i < 10; ++i)
            component->Update();
        if (post)
        {
            EXPECT_TRUE(component->IsInProgress());
            EXPECT_TRUE(m_observer.calls.empty());
            // Nothing else would end the POST here, so it is cancelled; the descriptor check below
            // then holds for both kinds of request.
            component->Cancel();
            EXPECT_FALSE(component->IsInProgress());
            EXPECT_TRUE(m_observer.calls.empty()) << "a cancel reports nothing";
        }
        else
        {
            EXPECT_FALSE(component->IsInProgress());
            EXPECT_EQ(-1, component->GetRequestId());
            EXPECT_EQ(std::vector<std::string>{"timeout 21"}, m_observer.calls);
        }
        EXPECT_EQ(-1, component->GetHttp()->GetSocket()->GetDescriptor());
    }
}

// Sends two requests through one component. The id set by the GET survives its success and the
// following POST, while the callback for the POST still reports 21, taken from the reply.
TEST_F(ZentraWebService, PostThatTakesAMinuteCompletesAndKeepsTheGetRequestId)
{
    m_server.Script({HttpReply("f|16|r|s|got")}, LoopbackServer::KeepOpen);
    auto component = MakeComponent();
    ASSERT_EQ(1, component->SendByGet("f|16|i|777|"));
    Run(*component);
    ASSERT_EQ(16, component->GetRequestId());

    m_server.ExpectNewConnection({HttpReply("f|21|r|s|posted")}, LoopbackServer::KeepOpen);
    // Drops the success of the GET, so that the final check sees only what the POST reports.
    m_observer.calls.clear();
    ASSERT_EQ(1, component->SendByPost("f|21|i|777|"));
    EXPECT_EQ(16, component->GetRequestId()) << "a POST leaves the request id as it was";
    RunUntilRequestArrived(*component);
    // More than three times the limit for a GET, so a POST held to that limit would fail here.
    FakeClock::Now() += 60000;
    Run(*component);
    EXPECT_EQ(std::vector<std::string>{"success 21 [posted] 6"}, m_observer.calls);
}

TEST_F(ZentraWebService, ReplyJustInsideTheTimeOutIsParsed)
{
    m_server.Script({HttpReply("f|21|r|s|late")}, LoopbackServer::KeepOpen);
    auto component = MakeComponent();
    ASSERT_EQ(1, component->SendByGet("f|21|i|777|"));
    RunUntilRequestArrived(*component);
    // Stops right on the limit. The clock then stands still during Run, so the entire reply is
    // read at 18000 ms and must be accepted.
    FakeClock::Now() += 18000;
    Run(*component);
    EXPECT_EQ(std::vector<std::string>{"success 21 [late] 4"}, m_observer.calls);
}

// A refused connection is reported once and resets the request id, but the user and PXI values
// stay set for the next request.
TEST_F(ZentraWebService, TransportFailuresAreNetworkErrors)
{
    Configure("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/ws/service.php");
    auto component = MakeComponent();
    component->SetUID("keep");
    ASSERT_EQ(1, component->SendByGet("f|15|i|777|"));
    Run(*component);
    for (int i = 0; i < 10; ++i)
        component->Update();
    EXPECT_EQ(std::vector<std::string>{"network error"}, m_observer.calls);
    EXPECT_STREQ("keep", component->GetUID());
    EXPECT_EQ(777u, component->GetPXI());
    EXPECT_EQ(-1, component->GetRequestId());
}

TEST_F(ZentraWebService, CancelReportsNothing)
{
    m_server.Script({}, LoopbackServer::KeepOpen);
    auto component = MakeComponent();
    ASSERT_EQ(1, component->SendByGet("f|15|i|777|"));
    RunUntilRequestArrived(*component);
    component->Cancel();
    // Far beyond the limit for a GET, so a time limit that survived the cancel would now produce a
    // callback.
    FakeClock::Now() += 60000;
    for (int i = 0; i < 10; ++i)
        component->Update();
    EXPECT_TRUE(m_observer.calls.empty());
    EXPECT_FALSE(component->IsInProgress());
}

// A refused send returns 0 and has already called the observer, so the call list is checked before
// the first Update. The long URL is built to the byte: 17 characters up to the slash plus 239 make
// 256.
TEST_F(ZentraWebService, RefusedRequestsAreReportedBeforeTheSendReturns)
{
    struct Case
    {
        const char* name;
        std::string url;
        std::string request;
    } cases[] = {
        {"no request", "", ""},
        {"no web-service url", "", "f|15|i|777|"},
        {"url with a line break", "http://127.0.0.1/a\r\nX: y", "f|15|i|777|"},
        {"url of 256 bytes", "http://127.0.0.1/" + std::string(239, 'p'), "f|15|i|777|"},
        {"envelope over 4096 bytes", "http://127.0.0.1/p", "f|15|" + std::string(3100, 'x')},
        {"GET over the head buffer", "http://127.0.0.1/p", "f|15|" + std::string(800, 'x')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZentraSereverConfig::ClearUrlMap();
        // An empty URL in the table means that the entry is missing from the map, not that it is
        // present with an empty value.
        if (!c.url.empty())
            ZentraSereverConfig::AddUrlValue("ZentraURL", c.url.c_str());
        m_observer.calls.clear();
        auto component = MakeComponent();
        // The table's string type cannot hold a null pointer, so that case is picked out by its
        // name.
        const char* request = std::string(c.name) == "no request" ? nullptr : c.request.c_str();
        EXPECT_EQ(0, component->SendByGet(request));
        EXPECT_EQ(std::vector<std::string>{"network error"}, m_observer.calls);
        EXPECT_FALSE(component->IsInProgress());
        // Longer than the limit for a GET: a refused request must not time out later and report a
        // second time.
        FakeClock::Now() += 20000;
        component->Update();
        EXPECT_EQ(1u, m_observer.calls.size());
    }
    EXPECT_EQ(0, m_server.Accepted());
}

// A value containing a bar would split into two fields, so the call returns -1 and empties the
// buffer; line breaks are allowed. The result is the length written: "name" gives "f|16|u|name|%",
// which is 13 characters. A null value counts as empty and gives 9.
TEST_F(ZentraWebService, FormatRequestRefusesValuesThatAddFields)
{
    struct Case
    {
        const char* value;
        int result;
    } cases[] = {
        {"name", 13}, {"", 9}, {nullptr, 9}, {"a|b", -1}, {"a\rb", 12}, {"a\nb", 12}, {"|", -1},
    };
    for (const Case& c : cases)
    {
        // Filled beforehand, so that the empty string after a refusal shows the buffer was really
        // cleared.
        char buffer[64] = "previous";
        EXPECT_EQ(c.result,
                  ZentraWebComponent::FormatRequest(buffer, sizeof(buffer), "f|%d|u|%s|%%", 16, c.value))
            << (c.value ? c.value : "null");
        if (c.result < 0)
        {
            EXPECT_STREQ("", buffer);
        }
        else
        {
            EXPECT_EQ(std::string("f|16|u|") + (c.value ? c.value : "") + "|%", buffer);
        }
    }
    // Eight bytes hold seven characters and the terminator. "f|1|234" fits exactly, while the
    // longer record is refused instead of being cut short.
    char small[8];
    EXPECT_EQ(-1, ZentraWebComponent::FormatRequest(small, sizeof(small), "f|%d|u|%s|", 16, "toolong"));
    EXPECT_EQ(7, ZentraWebComponent::FormatRequest(small, sizeof(small), "f|%d|%d", 1, 234));
    EXPECT_STREQ("f|1|234", small);
}

// The printed trace may contain neither the password nor the encoded record, because the encoded
// form can be turned back into the plain one. Both ways of sending are captured.
TEST_F(ZentraWebService, SecretsNeverReachTheTrace)
{
    m_server.Script({HttpReply("f|15|r|s|")}, LoopbackServer::KeepOpen);
    auto component = MakeComponent();
    const char* login = "f|15|i|777|u|player|p|hunter22|";
    std::unique_ptr<char[]> blob(SSEncDec_String2Blob(login));
    testing::internal::CaptureStdout();
    ASSERT_EQ(1, component->SendByGet(login));
    Run(*component);
    ASSERT_EQ(1, component->SendByPost(login));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string::npos, out.find("hunter22"));
    EXPECT_EQ(std::string::npos, out.find(blob.get()));
    // The POST was started but never run to its end, so it is cancelled before the test finishes.
    component->Cancel();
}

// An empty field yields an empty token, and reading past the end keeps yielding empty ones. A
// token too long for the array is cut to fit, yet the cursor still moves past the whole field:
// "toolongtoken|y" gives "too" and then "y".
TEST_F(ZentraWebService, TokenReaders)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a||b|", {"a", "", "b", "", ""}},
        {"|x", {"", "x", ""}},
        {"", {"", ""}},
        {"toolongtoken|y", {"too", "y"}},
    };
    for (const Case& c : cases)
    {
        auto component = MakeComponent();
        std::string text(c.text);
        // Places the cursor by hand, in place of a received reply. It points into the local
        // string, which therefore has to live as long as tokens are read.
        component->m_replyCursor = &text[0];
        for (const std::string& expected : c.tokens)
        {
            char token[4];
            EXPECT_EQ(expected, component->GetNextResponseToken(token)) << c.text;
        }
    }
    auto component = MakeComponent();
    std::string text("12||-3|ok|");
    component->m_replyCursor = &text[0];
    EXPECT_EQ(12, component->GetNextResponseIntToken());
    // The empty field between the two bars reads as 0.
    EXPECT_EQ(0, component->GetNextResponseIntToken());
    EXPECT_EQ(-3, component->GetNextResponseIntToken());
    EXPECT_TRUE(component->IsNextResponseStringToken("ok"));
    // The comparison consumes the token, so the same question asked again meets the empty rest of
    // the text.
    EXPECT_FALSE(component->IsNextResponseStringToken("ok"));
}

} // namespace
