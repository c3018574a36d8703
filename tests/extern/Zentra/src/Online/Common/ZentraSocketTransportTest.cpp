/*
 * Drives the client socket against a scripted loopback server on one thread: the exchange helpers
 * call Run on the socket and then Pump on the server, step after step, so a call that blocked
 * would stop both sides. An observer supplies the request bytes and records the bodies handed
 * back, which the tests compare along with the socket's final state. Time comes from a fake clock
 * that moves when a test adds to it. The last two tests need no connection: they put response text
 * straight into a socket and call its parsing steps.
 */
#include "extern/Zentra/src/Online/Common/CAndroidSocket.h"
#include "extern/Zentra/src/Online/Common/Porting.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketFactory.h"
#include "extern/Zentra/src/Online/Common/ZentraSocketObserver.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Serves both directions of the socket's callbacks: it hands out the request and keeps what comes
// back. A SetResponseData call adds one entry to delivered even for an empty body, so a test can
// tell an empty delivery from none and can notice a repeated one.
class RecordingObserver : public ZentraSocketObserver
{
public:
    // GetRequestData returns a pointer into this string rather than a copy, so set the text before
    // the exchange starts; a reallocation afterwards would invalidate that pointer.
    std::string request = "GET /x HTTP/1.1\r\nHost: h\r\n\r\n";
    std::vector<std::string> delivered;
    // Stays -1 until the first progress report, which keeps "nothing reported" apart from a
    // reported 0.
    int lastProgress = -1;

    const char* GetRequestData() override { return request.data(); }
    int GetRequestLength() override { return static_cast<int>(request.size()); }
    void SetResponseData(const char* data, int length) override
    {
        // Building the string from pointer and length keeps zero bytes in the body and needs no
        // terminator behind the data.
        delivered.push_back(std::string(data, static_cast<std::size_t>(length)));
    }
    void SetResponseLen(int length) override { lastProgress = length; }
};

class ZentraTransport : public testing::Test
{
protected:
    void SetUp() override
    {
        CAndroidSocket::Startup();
        // The clock is static state, so it gets a fixed start before each test. From 1000, for
        // example, a limit of 10 s falls due at 11000.
        FakeClock::Now() = 1000;
        ZT_API_SET_TIME_SOURCE(&FakeClock::Read);
    }
    void TearDown() override
    {
        CAndroidSocket::Clearup();
        ZT_API_SET_TIME_SOURCE(nullptr);
    }

    /// Runs client and server until the exchange ends or the step budget is spent.
    void RunExchange(ZentraSocket& socket, LoopbackServer& server, int maxSteps = 200000)
    {
        // Running out of steps is not reported here, so the caller has to check the state
        // afterwards. One test relies on this: it expects the socket to be still receiving when
        // the budget is gone.
        for (int step = 0; step < maxSteps && socket.IsInProgress(); ++step)
        {
            socket.Run();
            server.Pump();
        }
    }

    /// Runs until the server has sent every reply piece, leaving the connection as the script says.
    void RunUntilAllSent(ZentraSocket& socket, LoopbackServer& server)
    {
        // Both conditions are needed: a script has nothing left to send only once its request has
        // arrived and its last piece has gone out.
        for (int step = 0; step < 200000 && !(server.RequestComplete() && server.AllSent()); ++step)
        {
            socket.Run();
            server.Pump();
        }
        // The server may have sent its last piece in the final step above. These extra client
        // steps let the socket read it, and leaving out Pump keeps the server's side of the
        // connection unchanged.
        for (int step = 0; step < 100; ++step)
            socket.Run();
    }
};

// Runs one complete exchange per way of marking the end of a body. Chunk sizes are hexadecimal and
// may carry an extension, so the line "a;x=1" announces ten bytes and yields "0123456789". A
// connection closed after 4 of 10 announced bytes fails and delivers nothing, whereas a reply
// without a usable length takes the close as its normal end.
TEST_F(ZentraTransport, BodyFramings)
{
    struct Case
    {
        const char* name;
        // The server sends these one after another, so the place where a string is cut decides
        // which header line, size line or line end reaches the client in parts.
        std::vector<std::string> pieces;
        LoopbackServer::EAfterReply after;
        int state;
        // A null body means the observer must not be called at all; an empty string means it must
        // be called once, with no bytes.
        const char* body;
    } cases[] = {
        {"content length, connection kept open",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nServer: t\r\n\r\nhello"},
         LoopbackServer::KeepOpen,
         ESS_DONE,
         "hello"},
        {"zero content length",
         {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nServer: t\r\n\r\n"},
         LoopbackServer::KeepOpen,
         ESS_DONE,
         ""},
        {"header split over two receives",
         {"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 3\r\nX: y\r", "\n\r\nab", "c"},
         LoopbackServer::KeepOpen,
         ESS_DONE,
         "abc"},
        {"chunked",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n",
          "3 ; ext\r\nabc\r\n0\r\n\r\n"},
         LoopbackServer::CloseConnection,
         ESS_DONE,
         "helloabc"},
        {"chunked with extensions and trailer",
         {"HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\na;x=1\r\n0123456789\r\n0\r\nT: v\r\n\r\n"},
         LoopbackServer::CloseConnection,
         ESS_DONE,
         "0123456789"},
        // A chunked body ends at its zero-length chunk even when the server keeps the connection.
        {"chunked, connection kept open",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", "3\r\nabc\r\n", "0\r\n\r\n"},
         LoopbackServer::KeepOpen,
         ESS_DONE,
         "helloabc"},
        {"chunked kept open, lines split across receives",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r", "\nhel", "lo\r\n0", "\r\nT: v\r\n\r\n"},
         LoopbackServer::KeepOpen,
         ESS_DONE,
         "hello"},
        {"close delimited",
         {"HTTP/1.0 200 OK\r\nServer: t\r\n\r\nplain body, no line end"},
         LoopbackServer::CloseConnection,
         ESS_DONE,
         "plain body, no line end"},
        {"close delimited with line ends",
         {"HTTP/1.0 200 OK\r\n\r\nf|1|r|s|\r\nmore"},
         LoopbackServer::CloseConnection,
         ESS_DONE,
         "f|1|r|s|\r\nmore"},
        {"404 delivered like 200",
         {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nA: b\r\n\r\nNot found"},
         LoopbackServer::KeepOpen,
         ESS_DONE,
         "Not found"},
        {"content length as the last header line",
         {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd"},
         LoopbackServer::CloseConnection,
         ESS_DONE,
         "abcd"},
        {"lower-case content-length reads as 0",
         {"HTTP/1.1 200 OK\r\ncontent-length: 12\r\nX: y\r\n\r\nhello world!"},
         LoopbackServer::CloseConnection,
         ESS_DONE,
         "hello world!"},
        {"closed mid-body",
         {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nX: y\r\n\r\nabcd"},
         LoopbackServer::CloseConnection,
         ESS_FAILED,
         nullptr},
        {"closed mid-header",
         {"HTTP/1.1 200 OK\r\nContent-Len"},
         LoopbackServer::CloseConnection,
         ESS_FAILED,
         nullptr},
        {"closed without a reply", {}, LoopbackServer::CloseConnection, ESS_FAILED, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.Script(c.pieces, c.after);
        // Declared before the socket, and therefore destroyed after it, because the socket is
        // given a plain pointer to it.
        RecordingObserver observer;
        std::unique_ptr<ZentraSocket> socket(
            ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
        socket->Start();
        RunExchange(*socket, server);
        EXPECT_EQ(c.state, socket->GetState());
        // Holds for the failing cases as well: the request has to arrive complete and unaltered
        // whatever the reply does.
        EXPECT_EQ(observer.request, server.Received());
        if (c.body)
        {
            ASSERT_EQ(1u, observer.delivered.size());
            EXPECT_EQ(c.body, observer.delivered[0]);
        }
        else
        {
            EXPECT_TRUE(observer.delivered.empty());
        }
        // The descriptor has to be given up after success and failure alike, even where the server
        // would have kept the connection open.
        EXPECT_EQ(-1, socket->GetDescriptor());
        EXPECT_FALSE(socket->IsInProgress());
    }
}

// Leaves the body short at four places: after a whole chunk, before the chunk's line end, inside
// that line end, and after a size line that promises ten bytes. Since nothing ends the exchange,
// RunExchange uses its entire step budget for each of them, and the state must still be receiving.
TEST_F(ZentraTransport, ChunkedBodyWithoutItsLastChunkWaitsForMore)
{
    // Every chunk so far is whole, but the zero-length chunk has not come: the body may go on.
    const char* const partials[] = {"5\r\nhello\r\n", "5\r\nhello", "5\r\nhello\r", "a\r\n"};
    for (const char* partial : partials)
    {
        SCOPED_TRACE(partial);
        LoopbackServer server;
        server.Script({std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + partial},
                      LoopbackServer::KeepOpen);
        RecordingObserver observer;
        std::unique_ptr<ZentraSocket> socket(
            ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
        socket->Start();
        RunExchange(*socket, server);
        EXPECT_EQ(ESS_RECEIVING, socket->GetState());
        EXPECT_TRUE(observer.delivered.empty());
        // The server keeps its side open, so the exchange is ended here before the socket and the
        // server go out of scope.
        socket->Cancel();
    }
}

// Shows that reaching the end of the body and delivering it are separate steps. The socket first
// enters the closing state with nothing delivered, and the next Run both delivers the empty body
// and finishes.
TEST_F(ZentraTransport, ContentLengthZeroGoesThroughClosing)
{
    LoopbackServer server;
    server.Script({"HTTP/1.1 200 OK\r\nContent-Length: 0\r\nServer: t\r\n\r\n"}, LoopbackServer::KeepOpen);
    RecordingObserver observer;
    std::unique_ptr<ZentraSocket> socket(
        ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
    socket->Start();
    // Stops on the first step that shows the closing state; RunExchange would run past it, because
    // that state still counts as in progress.
    for (int step = 0; step < 200000 && socket->GetState() != ESS_CLOSING; ++step)
    {
        socket->Run();
        server.Pump();
    }
    ASSERT_EQ(ESS_CLOSING, socket->GetState());
    EXPECT_TRUE(observer.delivered.empty());
    socket->Run();
    EXPECT_EQ(ESS_DONE, socket->GetState());
    ASSERT_EQ(1u, observer.delivered.size());
}

// Without a usable length the socket cannot know that "abcd" is complete, so it keeps receiving
// until the connection closes. The header test below shows the value for the first case: a length
// on the last header line comes out as -1.
TEST_F(ZentraTransport, UnterminatedLengthWaitsForTheServerToClose)
{
    struct Case
    {
        const char* name;
        const char* reply;
    } cases[] = {
        {"length is the last header line", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nabcd"},
        {"lower-case field reads as zero", "HTTP/1.1 200 OK\r\ncontent-length: 4\r\nX: y\r\n\r\nabcd"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.Script({c.reply}, LoopbackServer::KeepOpen);
        RecordingObserver observer;
        std::unique_ptr<ZentraSocket> socket(
            ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
        socket->Start();
        RunUntilAllSent(*socket, server);
        EXPECT_EQ(ESS_RECEIVING, socket->GetState());
        // Progress counts body bytes without the header, so the four bytes of "abcd" give 4.
        EXPECT_EQ(4, observer.lastProgress);
        // The close is the missing end mark; after it the same four bytes count as a complete
        // body.
        server.CloseClient();
        RunExchange(*socket, server);
        ASSERT_EQ(1u, observer.delivered.size());
        EXPECT_EQ("abcd", observer.delivered[0]);
    }
}

TEST_F(ZentraTransport, LargeRequestGoesOutInPiecesOfAtMost2048Bytes)
{
    LoopbackServer server;
    server.Script({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nA: b\r\n\r\nok"}, LoopbackServer::KeepOpen);
    RecordingObserver observer;
    observer.request = "POST /x HTTP/1.1\r\nContent-length: 4950\r\n\r\n";
    // Pads the request to exactly 5000 bytes in total, which takes two full pieces and a
    // remainder: 5000 - 2 * 2048 = 904.
    observer.request += std::string(5000 - observer.request.size(), 'z');
    ASSERT_EQ(5000u, observer.request.size());
    std::unique_ptr<ZentraSocket> socket(
        ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
    socket->Start();
    // The piece sizes are not visible through the socket's interface, so they are read from the
    // trace it prints while sending. The capture ends before the first check on the results, which
    // leaves later output alone.
    testing::internal::CaptureStdout();
    RunExchange(*socket, server);
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> sizes;
    const std::string mark = "CAndroidSocket::Send() [time:";
    // Each trace entry has the mark first and then, on a new line, the size in brackets. Adding 2
    // to the position of the line break steps over it and the opening bracket, so "2048" is cut
    // out without its brackets.
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
    {
        std::size_t open = out.find("\n[", at);
        std::size_t close = out.find(']', open + 2);
        ASSERT_NE(std::string::npos, close);
        sizes.push_back(out.substr(open + 2, close - open - 2));
    }
    EXPECT_EQ((std::vector<std::string>{"2048", "2048", "904"}), sizes);
    EXPECT_EQ(observer.request, server.Received());
    ASSERT_EQ(1u, observer.delivered.size());
    EXPECT_EQ("ok", observer.delivered[0]);
}

TEST_F(ZentraTransport, OversizedResponseFails)
{
    LoopbackServer server;
    // One byte over the limit with the header not even counted, so the test does not depend on
    // whether the header is included.
    std::string body(ZentraSocket::kMaxResponseSize + 1, 'x');
    server.Script({"HTTP/1.0 200 OK\r\n\r\n" + body}, LoopbackServer::CloseConnection);
    RecordingObserver observer;
    std::unique_ptr<ZentraSocket> socket(
        ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
    socket->Start();
    // The body is far larger than in the other tests, so the budget is ten times the default to
    // let the socket reach its limit.
    RunExchange(*socket, server, 2000000);
    EXPECT_EQ(ESS_FAILED, socket->GetState());
    EXPECT_TRUE(observer.delivered.empty());
    // The final report must be 0, neither a partial byte count nor the initial -1.
    EXPECT_EQ(0, observer.lastProgress);
}

TEST_F(ZentraTransport, FailuresBeforeTheReply)
{
    RecordingObserver observer;
    // Nobody listens on the port.
    std::unique_ptr<ZentraSocket> refused(
        ZentraSocketFactory::GetSocket("127.0.0.1", UnusedLoopbackPort(), &observer));
    refused->Start();
    // There is no server to pump, so the client runs alone until the refused connection ends the
    // exchange.
    for (int step = 0; step < 100000 && refused->IsInProgress(); ++step)
        refused->Run();
    EXPECT_TRUE(refused->IsErrorOccurred());
    EXPECT_EQ(-1, refused->GetDescriptor());

    // A host that does not resolve is retried for 10 s after Start, then the exchange fails.
    CAndroidSocket::SetResolver([](const char*, unsigned char*) { return false; });
    std::unique_ptr<ZentraSocket> unresolved(ZentraSocketFactory::GetSocket("nowhere", 80, &observer));
    unresolved->Start();
    unresolved->Run();
    EXPECT_EQ(ESS_RESOLVING, unresolved->GetState());
    // Start happened at 1000, so this makes 10999, one millisecond short of the limit. The next
    // addition reaches exactly 10 s, and that already counts as expired.
    FakeClock::Now() += 9999;
    unresolved->Run();
    EXPECT_EQ(ESS_RESOLVING, unresolved->GetState());
    FakeClock::Now() += 1;
    unresolved->Run();
    EXPECT_TRUE(unresolved->IsErrorOccurred());
    // The resolver is set through a static call and not on one socket, so the failing one is taken
    // out before other tests look up a host.
    CAndroidSocket::SetResolver(nullptr);
    EXPECT_TRUE(observer.delivered.empty());
}

// Covers Cancel in two states: before Start it changes nothing, and during an exchange it closes
// the connection and ends in a state that is neither in progress nor an error. A cancelled socket
// can then be started again.
TEST_F(ZentraTransport, CancelAndRestart)
{
    LoopbackServer server;
    server.Script({}, LoopbackServer::KeepOpen);
    RecordingObserver observer;
    std::unique_ptr<ZentraSocket> socket(
        ZentraSocketFactory::GetSocket("127.0.0.1", server.Port(), &observer));
    socket->Cancel();
    EXPECT_EQ(ESS_IDLE, socket->GetState());
    socket->Start();
    for (int step = 0; step < 100000 && socket->GetState() != ESS_RECEIVING; ++step)
    {
        socket->Run();
        server.Pump();
    }
    ASSERT_EQ(ESS_RECEIVING, socket->GetState());
    socket->Cancel();
    EXPECT_EQ(ESS_CANCELLED, socket->GetState());
    EXPECT_EQ(-1, socket->GetDescriptor());
    EXPECT_FALSE(socket->IsInProgress());
    EXPECT_FALSE(socket->IsErrorOccurred());

    // The same object serves the next exchange over a new connection.
    server.ExpectNewConnection({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nA: b\r\n\r\nhi"},
                               LoopbackServer::KeepOpen);
    socket->Start();
    RunExchange(*socket, server);
    EXPECT_EQ(ESS_DONE, socket->GetState());
    // One delivery in total shows that the cancelled exchange left nothing behind for the
    // observer.
    ASSERT_EQ(1u, observer.delivered.size());
    EXPECT_EQ("hi", observer.delivered[0]);
    EXPECT_EQ(2, server.Accepted());
}

// Feeds the decoder directly, so input is not limited to what a connection could produce. Decoding
// keeps the data gathered so far and stops at the first size line it cannot use. A size of 10
// means sixteen bytes, but with three present the result is "abc"; the huge size must be cut to
// the available data in the same way.
TEST(ZentraChunkedDecoder, MalformedBodiesNeverReadOutside)
{
    struct Case
    {
        const char* name;
        // A string and not a character pointer, because one case contains a zero byte; its length,
        // 13, is passed explicitly so that the text does not end there.
        std::string input;
        std::string output;
    } cases[] = {
        {"two chunks", "5\r\nhello\r\n3\r\nabc\r\n0\r\n\r\n", "helloabc"},
        {"no line end", "hello", ""},
        {"line end first", "\r\n5\r\nhello", ""},
        {"not a size line", "zz\r\nhello\r\n", ""},
        {"chunk longer than the data", "10\r\nabc", "abc"},
        {"huge size", "7fffffffffffffff\r\nabc", "abc"},
        {"negative size", "-5\r\nabc\r\n", ""},
        {"missing next size line", "3\r\nabc\r\n", "abc"},
        {"data ends exactly", "3\r\nabc", "abc"},
        {"zero bytes in data", std::string("3\r\na\0b\r\n0\r\n\r\n", 13), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ZentraSocket> socket(ZentraSocketFactory::GetSocket("h", 80, nullptr));
        socket->SetResponseText(c.input);
        // Works on the stored response text and replaces it with the decoded body, which is why
        // the result is read back from the same place.
        socket->ParseChunkedContent();
        EXPECT_EQ(c.output, socket->GetResponseText()) << c.name;
    }
}

// A field that is absent has position -1 and length 0, while one found on the last header line has
// length -1. The status line with its line end takes 17 bytes, hence position 17 for a field right
// after it. A field name beyond the blank line belongs to the body and must not be found.
TEST(ZentraHeaderParsing, FindsFieldsAndLengths)
{
    struct Case
    {
        const char* response;
        int position;
        int length;
        const char* afterRemove;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\nA: b\r\n\r\nbody", 17, 12, "body"},
        {"HTTP/1.1 200 OK\r\nContent-length:   7\r\nA: b\r\n\r\n", 17, 7, ""},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 3\r\nA: b\r\n\r\nxyz", 17, 0, "xyz"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody", 17, -1, "body"},
        {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nbody", -1, 0, "body"},
        {"HTTP/1.1 200 OK\r\nA: b\r\n\r\nContent-Length: 5\r\n", -1, 0, "Content-Length: 5\r\n"},
        {"\r\n\r\nbody", -1, 0, "\r\n\r\nbody"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<ZentraSocket> socket(ZentraSocketFactory::GetSocket("h", 80, nullptr));
        socket->SetResponseText(c.response);
        EXPECT_EQ(c.position, socket->ParseHttpHeader("Content-Length")) << c.response;
        EXPECT_EQ(c.length, socket->CalculateTotalLength()) << c.response;
        // Has to come last, since it removes the header that the two lookups above read. Text that
        // begins with the blank line is left as it is.
        socket->RemoveHttpHeader();
        EXPECT_EQ(c.afterRemove, socket->GetResponseText()) << c.response;
    }
}

} // namespace
