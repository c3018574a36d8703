/*
 * Runs the social-service client against a loopback web server and a fake clock. A test starts a
 * step, and Serve scripts the reply, polls client and server in turn until a condition holds, and
 * hands back the request for comparison. The checks then read the state, the sub-state, the last
 * request id and the error code. A successful login goes on to announce the player online, and an
 * accepted lobby-server reply goes on to the friend list, so one step can need two Serve calls in
 * order. The table of results calls the client's callbacks directly instead.
 */
#include "game/mp/CQVLive.h"

#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"
#include "extern/Zentra/src/Online/Login/ZentraLogin.h"
#include "extern/Zentra/src/Online/User/ZentraUser.h"
#include "game/mp/_FRIEND_LIST.h"

#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

/// The social-service client against a scripted web service on loopback.
class CQVLiveTest : public ZentraServiceTest
{
protected:
    void SetUp() override
    {
        ZentraServiceTest::SetUp();
        // Early in the run: the login component's keep-alive is not due yet.
        FakeClock::Now() = 1000;
        m_live.reset(new CQVLive());
    }
    // The client goes first, while the server it talks to is still there.
    void TearDown() override
    {
        m_live.reset();
        ZentraServiceTest::TearDown();
    }

    /// Answers the next request with the body and polls the client until `done` holds. Returns
    /// the decoded request record that reached the server.
    std::string Serve(const std::string& body, const std::function<bool()>& done)
    {
        m_server.ExpectNewConnection({HttpReply(body)}, LoopbackServer::CloseConnection);
        // Remembered so that the end can tell a request that arrived from a client that did not
        // connect, which yields an empty string.
        int accepted = m_server.Accepted();
        // Client and server are both driven from this loop, so each needs its turn. The step limit
        // turns a condition that does not come true into a failed test rather than a hang.
        for (int step = 0; step < 200000 && !done(); ++step)
        {
            m_live->Update();
            m_server.Pump();
        }
        EXPECT_TRUE(done()) << body;
        return m_server.Accepted() == accepted ? "" : DecodedRecord(m_server.Received());
    }

    /// Signs in as "player" and announces the player online.
    void SignIn(const std::string& loginReply = "f|15|r|s|u|UID42|t|5|un|31337|")
    {
        m_live->SetUserName("player");
        m_live->SetPassword("secret");
        m_live->SetOnlineState(CQVLive::LIVE_LOGIN, CQVLive::LIVE_NONE);
        m_live->IsHandleEventLogin();
        // Stops at the login's own result, id 15. After a success the online announcement, request
        // 97, is still running and the caller has to serve it.
        Serve(loginReply, [&] { return m_live->m_funcID == 15; });
    }

    std::unique_ptr<CQVLive> m_live;
};

// The packed form contains zero bytes from its length prefixes, so the string is built with an
// explicit length. A list without a buffer gives an empty string.
std::string Packed(const _FRIEND_LIST& list)
{
    return list.m_buffer ? std::string(reinterpret_cast<const char*>(list.m_buffer), list.m_bufferLength)
                         : "";
}

TEST_F(CQVLiveTest, SignInRunsLoginOnlineStateLobbyServerAndFriendList)
{
    // Credentials are cut to 15 bytes.
    m_live->SetUserName("playerWithTwentyChars");
    m_live->SetPassword("passwordOf20Chars!!!");
    m_live->SetOnlineState(CQVLive::LIVE_LOGIN, CQVLive::LIVE_NONE);
    m_live->IsHandleEventLogin();
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
    // The id in m_funcID is the number after f in the request and reply, so 15 marks the login's
    // result. From the reply, u becomes the user id and un the user number.
    EXPECT_EQ(Serve("f|15|r|s|u|UID42|t|5|un|31337|", [&] { return m_live->m_funcID == 15; }),
              "f|15|i|777|u|playerWithTwent|p|passwordOf20Cha|o|1|un|1|n|1|l|EN|qvlive|1|");
    EXPECT_STREQ(m_live->m_uid, "UID42");
    EXPECT_EQ(m_live->m_pxi, 777);
    EXPECT_EQ(m_live->m_userNumber, 31337);
    EXPECT_STREQ(m_live->m_friends->GetUID(), "UID42");
    // The login's success announces the player online: still running until that is answered.
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
    EXPECT_EQ(Serve("f|97|r|s|", [&] { return m_live->m_subState == CQVLive::SUB_SUCCEEDED; }),
              "f|97|i|777|u|UID42|a|3|");
    EXPECT_EQ(m_live->m_state, CQVLive::LIVE_LOGIN);

    m_live->StartLobbyConnect();
    EXPECT_EQ(m_live->m_state, CQVLive::LIVE_LOBBY_SERVER);
    EXPECT_EQ(m_live->m_backState, CQVLive::LIVE_LOGIN);
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
    EXPECT_EQ(Serve("f|107|r|s|10.0.0.5:4000", [&] { return m_live->m_funcID == 107; }),
              "f|107|i|777|u|UID42|");
    EXPECT_STREQ(m_live->m_lobbyServer, "socket://10.0.0.5:4000");
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
    EXPECT_EQ(Serve("f|61|r|s|x|3|y|N1^alice|N2^bob|N3^carol",
                    [&] { return m_live->m_subState == CQVLive::SUB_SUCCEEDED; }),
              "f|61|i|777|u|UID42|a|0|c|0|");
    EXPECT_EQ(m_live->m_state, CQVLive::LIVE_LOBBY_SERVER);
    EXPECT_EQ(m_live->m_errorID, 0);
    const _FRIEND_LIST& list = m_live->m_friendList;
    EXPECT_EQ(list.m_capacity, 3);
    EXPECT_EQ(list.m_count, 3);
    EXPECT_STREQ(list.m_names[2], "carol");
    EXPECT_EQ(list.m_packedCount, 3);
    // Each name has a two-byte length in front: 7 + 5 + 7 = 19 bytes. The length is passed
    // explicitly because the literal holds zeros.
    EXPECT_EQ(Packed(list), std::string("\0\5alice\0\3bob\0\5carol", 19));
    EXPECT_EQ(list.m_bufferLength, 19);
}

// Each case fails a different request with r|e and a code; the client has to keep that code and
// the id of the request that failed, not those of an earlier one.
TEST_F(CQVLiveTest, FailedStepsReportTheServiceCode)
{
    struct Case
    {
        const char* name;
        // Brings the client to the step, its request running.
        std::function<void()> reachStep;
        const char* reply;
        int funcID;
        int errorID;
    };
    const Case cases[] = {
        {"login",
         [this]
         {
             m_live->SetUserName("player");
             m_live->SetPassword("secret");
             m_live->IsHandleEventLogin();
         },
         "f|15|r|e|27", 15, 27},
        {"online state", [this] { SignIn(); }, "f|97|r|e|5", 97, 5},
        {"lobby server", [this] { m_live->StartLobbyConnect(); }, "f|107|r|e|16385", 107, 16385},
        {"friend list",
         [this]
         {
             m_live->StartLobbyConnect();
             // In this step the friend list is requested once the lobby-server reply is in, so
             // that reply has to be served first.
             Serve("f|107|r|s|h:1", [this] { return m_live->m_funcID == 107; });
         },
         "f|61|r|e|9", 61, 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_live.reset(new CQVLive());
        c.reachStep();
        ASSERT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
        Serve(c.reply, [this] { return m_live->m_subState == CQVLive::SUB_FAILED; });
        EXPECT_EQ(m_live->m_funcID, c.funcID);
        EXPECT_EQ(m_live->m_errorID, c.errorID);
    }
}

TEST_F(CQVLiveTest, ALoginRefusedBeforeSendingFailsAtOnce)
{
    m_live->SetUserName("player");
    m_live->SetPassword("");
    m_server.ExpectNewConnection({}, LoopbackServer::CloseConnection);
    m_live->IsHandleEventLogin();
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_FAILED);
    EXPECT_EQ(m_live->m_funcID, 15);
    EXPECT_EQ(m_live->m_errorID, 47);
    // The failure is reported inside the handler; the extra rounds give a wrongly sent request the
    // chance to show up as an accepted connection.
    for (int i = 0; i < 20; ++i)
    {
        m_live->Update();
        m_server.Pump();
    }
    EXPECT_EQ(m_server.Accepted(), 0);
}

TEST_F(CQVLiveTest, AnUnansweredLoginTimesOutAfter18000Milliseconds)
{
    m_live->SetUserName("player");
    m_live->SetPassword("secret");
    m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
    m_live->IsHandleEventLogin();
    for (int step = 0; step < 200000 && !m_server.RequestComplete(); ++step)
    {
        m_live->Update();
        m_server.Pump();
    }
    ASSERT_TRUE(m_server.RequestComplete());
    // The limit itself still counts as in time: at 18000 the login runs on, at 18001 it fails with
    // 41. The fake clock makes this exact.
    FakeClock::Now() += 18000;
    m_live->Update();
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
    EXPECT_EQ(m_live->m_errorID, 0);
    FakeClock::Now() += 1;
    m_live->Update();
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_FAILED);
    EXPECT_EQ(m_live->m_errorID, 41);
    EXPECT_EQ(m_live->m_funcID, 15);
}

TEST_F(CQVLiveTest, RepliesTooLongForTheirFieldsFailTheStep)
{
    // The longest text either field takes is 99 characters: the prefix has 9, so 90 are left for
    // the address, while the user id has all 99. One more fails the step with -2 and leaves the
    // field empty instead of cutting the text.
    const std::string address90(90, 'a');
    const std::string uid99(99, 'u');
    // Fits: "socket://" and 90 characters fill 99 bytes of the field.
    m_live->StartLobbyConnect();
    EXPECT_EQ(Serve("f|107|r|s|" + address90, [this] { return m_live->m_funcID == 107; }), "f|107|i|777|u||");
    EXPECT_EQ(std::string(m_live->m_lobbyServer), "socket://" + address90);
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING) << "the friend list follows";
    Serve("f|61|r|s|x|0|y", [this] { return m_live->m_subState == CQVLive::SUB_SUCCEEDED; });

    m_live.reset(new CQVLive());
    m_live->StartLobbyConnect();
    Serve("f|107|r|s|" + address90 + "b", [this] { return m_live->m_funcID == 107; });
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_FAILED);
    EXPECT_EQ(m_live->m_errorID, -2);
    EXPECT_STREQ(m_live->m_lobbyServer, "");
    EXPECT_FALSE(m_live->m_friends->IsInProgress()) << "no friend list is asked for";

    m_live.reset(new CQVLive());
    SignIn("f|15|r|s|u|" + uid99 + "|t|5|un|7|");
    EXPECT_EQ(std::string(m_live->m_uid), uid99);
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_RUNNING);
    Serve("f|97|r|s|", [this] { return m_live->m_subState == CQVLive::SUB_SUCCEEDED; });

    m_live.reset(new CQVLive());
    SignIn("f|15|r|s|u|" + uid99 + "x|t|5|un|7|");
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_FAILED);
    EXPECT_EQ(m_live->m_errorID, -2);
    EXPECT_STREQ(m_live->m_uid, "");
    EXPECT_FALSE(m_live->m_user->IsInProgress()) << "the player is not announced online";
}

TEST_F(CQVLiveTest, FriendListKeepsEveryNameAndPacksTwenty)
{
    std::string reply = "f|61|r|s|x|25|y";
    for (int i = 0; i < 25; ++i)
        reply += "|N^f" + std::to_string(i);
    m_live->IsHandleEventGetFriendList();
    Serve(reply, [this] { return m_live->m_subState == CQVLive::SUB_SUCCEEDED; });
    // A reference, not a copy, so it also shows the later empty list.
    const _FRIEND_LIST& list = m_live->m_friendList;
    EXPECT_EQ(list.m_count, 25);
    EXPECT_STREQ(list.m_names[24], "f24");
    EXPECT_EQ(list.m_packedCount, 20);
    // f0..f9 take 2 + 2 bytes, f10..f19 2 + 3 bytes.
    EXPECT_EQ(list.m_bufferLength, 10 * 4 + 10 * 5);
    EXPECT_EQ(Packed(list).substr(0, 8), std::string("\0\2f0\0\2f1", 8));

    // A later empty list leaves nothing packed.
    m_live->IsHandleEventGetFriendList();
    // The new request has to take the sub-state off succeeded before this wait; otherwise the
    // condition would hold at once and the reply would not be read.
    Serve("f|61|r|s|x|0|y", [this] { return m_live->m_subState == CQVLive::SUB_SUCCEEDED; });
    EXPECT_EQ(list.m_count, 0);
    EXPECT_EQ(list.m_packedCount, 0);
    EXPECT_EQ(list.m_buffer, nullptr);
    EXPECT_EQ(list.m_bufferLength, 0);
}

TEST(FriendListTest, PacksBigEndianLengthsAndCopiesWhole)
{
    _FRIEND_LIST list;
    list.Reset(3);
    // A 300-byte name needs both length bytes: 300 = 0x012C, so the buffer starts 01 2C.
    const std::string longName(300, 'n');
    EXPECT_TRUE(list.AddName(longName.c_str()));
    // A null name is refused and takes no slot, so "ab" becomes the second name and its length
    // prefix starts at 302.
    EXPECT_FALSE(list.AddName(nullptr));
    EXPECT_TRUE(list.AddName("ab"));
    list.Pack();
    ASSERT_EQ(list.m_bufferLength, 2 + 300 + 2 + 2);
    EXPECT_EQ(list.m_buffer[0], 0x01);
    EXPECT_EQ(list.m_buffer[1], 0x2C);
    EXPECT_EQ(Packed(list).substr(302), std::string("\0\2ab", 4));

    // The lobby client keeps a copy of its own.
    _FRIEND_LIST copy(list);
    // Clearing the source before the checks shows that the copy has its own names and its own
    // buffer.
    list.Clear();
    EXPECT_EQ(copy.m_capacity, 3);
    EXPECT_EQ(copy.m_count, 2);
    EXPECT_STREQ(copy.m_names[1], "ab");
    EXPECT_EQ(copy.m_names[2], nullptr);
    EXPECT_EQ(copy.m_packedCount, 2);
    EXPECT_EQ(Packed(copy).substr(302), std::string("\0\2ab", 4));
}

// The callbacks treat ids differently. A keep-alive (16) success changes nothing and its failure
// sets only the codes, but its time-out fails the step. Ids 70 and 101 move the state on, 7 to 8
// and 9 to 10, when their own step is current; in the other states tried they just clear the error
// and record the id.
TEST_F(CQVLiveTest, ResultsMoveTheStepsAsTabled)
{
    struct Case
    {
        const char* name;
        int state;
        std::function<void(CQVLive&)> result;
        int expectState;
        int expectSubState;
        int expectErrorID;
        int expectFuncID;
    };
    char empty[] = "";
    // Start: back state 1, sub-state 1, error 5, last id 99.
    const Case cases[] = {
        {"keep-alive success changes nothing", 2, [&](CQVLive& l) { l.OnRequestSuccess(16, empty, 0); }, 2, 1,
         5, 99},
        {"keep-alive failure sets the codes only", 2, [](CQVLive& l) { l.OnRequestFailure(16, 8); }, 2, 1, 8,
         16},
        {"registration failure sets the codes only", 2, [](CQVLive& l) { l.OnRequestFailure(11, 8); }, 2, 1,
         8, 11},
        {"keep-alive time-out fails the step", 11, [](CQVLive& l) { l.OnRequestTimeout(16); }, 11, 3, 41, 16},
        {"network error", 2, [](CQVLive& l) { l.OnNetworkError(); }, 2, 3, -2, -1},
        {"avatar information outside its step", 2, [&](CQVLive& l) { l.OnRequestSuccess(70, empty, 0); }, 2,
         1, 0, 70},
        {"avatar information", 7, [&](CQVLive& l) { l.OnRequestSuccess(70, empty, 0); }, 8, 0, 0, 70},
        {"avatar download outside its step", 7, [&](CQVLive& l) { l.OnRequestSuccess(101, empty, 0); }, 7, 1,
         0, 101},
        {"avatar download", 9, [&](CQVLive& l) { l.OnRequestSuccess(101, empty, 0); }, 10, 0, 0, 101},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_live->SetOnlineState(c.state, CQVLive::LIVE_LOGIN);
        m_live->m_subState = CQVLive::SUB_RUNNING;
        // No callback here sets error 5 or id 99, so finding them afterwards means the fields were
        // left alone.
        m_live->m_errorID = 5;
        m_live->m_funcID = 99;
        c.result(*m_live);
        EXPECT_EQ(m_live->m_state, c.expectState);
        EXPECT_EQ(m_live->m_subState, c.expectSubState);
        EXPECT_EQ(m_live->m_errorID, c.expectErrorID);
        EXPECT_EQ(m_live->m_funcID, c.expectFuncID);
    }
}

TEST_F(CQVLiveTest, BackReturnsToTheBackStep)
{
    struct Case
    {
        int state;
        int backState;
        // True goes straight to LIVE_NONE; false goes one step back, to backState.
        bool all;
        int expectState;
    };
    const Case cases[] = {
        {CQVLive::LIVE_LOBBY_SERVER, CQVLive::LIVE_LOGIN, true, CQVLive::LIVE_NONE},
        {CQVLive::LIVE_LOBBY_SERVER, CQVLive::LIVE_LOGIN, false, CQVLive::LIVE_LOGIN},
        {CQVLive::LIVE_LOGIN, CQVLive::LIVE_NONE, false, CQVLive::LIVE_NONE},
    };
    for (const Case& c : cases)
    {
        m_live->SetOnlineState(c.state, c.backState);
        m_live->m_subState = CQVLive::SUB_RUNNING;
        m_live->IsHandleEventBack(c.all);
        EXPECT_EQ(m_live->m_state, c.expectState) << c.state << " " << c.all;
        EXPECT_EQ(m_live->m_backState, CQVLive::LIVE_NONE);
        EXPECT_EQ(m_live->m_subState, CQVLive::SUB_IDLE);
    }
}

TEST_F(CQVLiveTest, BackCancelsTheLoginRequest)
{
    m_live->SetUserName("player");
    m_live->SetPassword("secret");
    // The server is given no reply to send, so the login is still in progress when Back cancels
    // it.
    m_server.ExpectNewConnection({}, LoopbackServer::KeepOpen);
    m_live->IsHandleEventLogin();
    ASSERT_TRUE(m_live->m_login->IsInProgress());
    m_live->IsHandleEventBack(true);
    EXPECT_FALSE(m_live->m_login->IsInProgress());
    // The abandoned login never reports.
    FakeClock::Now() += 20000;
    // 20000 is past the 18000 limit, so a login that was still alive would time out in this update
    // with error 41.
    m_live->Update();
    EXPECT_EQ(m_live->m_errorID, 0);
    EXPECT_EQ(m_live->m_subState, CQVLive::SUB_IDLE);
}

} // namespace
