/*
 * Exercises the login service against a test server: the exact request texts, the refusals made
 * before anything is sent, the parsing of replies and the timing of keep-alives. Exchange runs a
 * send function, supplies the reply and returns the request that went out, or an empty string if
 * none did. The observer then holds the reports of that exchange as text. The login object keeps
 * state between requests: the user id and t value of one reply appear in later requests, so the
 * order of exchanges within a test matters. The game version is shared static state, and the fake
 * clock drives the keep-alive.
 */
#include "extern/Zentra/src/Online/Login/ZentraLogin.h"

#include "../Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Adds a ready-made login to the common service fixture, for tests that care about the reply and
// not about the request.
class ZentraLoginService : public ZentraServiceTest
{
protected:
    /// A login answered with the reply data.
    void LogIn(ZentraLogin& login, const std::string& data)
    {
        // Only the reply prefix is fixed as a success. Whether the object ends up logged in still
        // depends on the data, which must supply both a user id and a t value.
        Exchange(
            login,
            [&] { return login.SendLogin("player", "secret", nullptr, 1, nullptr, "EN", true, nullptr); },
            "f|15|r|s|" + data);
    }
};

TEST_F(ZentraLoginService, RequestsCarryTheirFieldsInOrder)
{
    auto login = Make<ZentraLogin>();
    // The version is static, not part of the login object, so it stays set until it is cleared.
    // While it is set, requests carry a ver field.
    ZentraSereverConfig::SetGameVersion("1.0.2");
    // The game's usual login, before any reply: no t field.
    EXPECT_EQ("f|15|i|777|u|player|p|secret|o|1|un|1|n|1|l|EN|qvlive|1|ver|1.0.2|",
              Exchange(
                  *login,
                  [&]
                  { return login->SendLogin("player", "secret", nullptr, 1, nullptr, "EN", true, nullptr); },
                  "f|15|r|s|u|abc|t|3600|"));
    // The report reads kind, request id, data in brackets and data length. For a login the data is
    // empty, as the fields are read into the object instead.
    ASSERT_EQ(std::vector<std::string>{"success 15 [] 0"}, m_observer.calls);
    // Without this the next login would carry ver as well, and its expected text has none.
    ZentraSereverConfig::SetGameVersion("");
    // Every optional field, and the t value of the last reply.
    EXPECT_EQ("f|15|i|777|u|player|p|secret|o|2|d|dd|un|1|n|1|l|FR|t|3600|udid|dev|qvlive|0|sid|S1|",
              Exchange(
                  *login,
                  [&] { return login->SendLogin("player", "secret", "dev", 2, "dd", "FR", false, "S1"); },
                  "f|15|r|e|1"));
    // The language is kept from the request itself, as the reply to it was an error.
    EXPECT_STREQ("FR", login->GetLanguage());
    // o of 0 and no language are left out.
    EXPECT_EQ(
        "f|15|i|777|u|player|p|secret|un|1|n|1|t|3600|qvlive|1|",
        Exchange(
            *login,
            [&] { return login->SendLogin("player", "secret", nullptr, 0, nullptr, nullptr, true, nullptr); },
            "f|15|r|e|1"));

    ZentraSereverConfig::SetGameVersion("1.0.2");
    // Here ver comes before qvlive, while the login request has it after. The three flags are all
    // true now and all false in the next registration, which turns ef, o and qvlive from 1 to 0.
    EXPECT_EQ("f|11|i|777|u|newbie|p|pw|e|a@b.c|c|FR|ef|1|o|1|ver|1.0.2|qvlive|1|",
              Exchange(
                  *login,
                  [&] {
                      return login->sendRegister("newbie", "pw", "a@b.c", "FR", true, nullptr, true, nullptr,
                                                 true);
                  },
                  "f|11|r|s|"));
    EXPECT_EQ(std::vector<std::string>{"success 11 [] 0"}, m_observer.calls);
    // Clears the shared version again, so that later requests, in this test and others, have no
    // ver field.
    ZentraSereverConfig::SetGameVersion("");
    // An empty but given e-mail is sent; the optional d and device id follow the flags.
    EXPECT_EQ("f|11|i|777|u|newbie|p|pw|e||c|FR|ef|0|o|0|d|dd|udid|dev|qvlive|0|",
              Exchange(
                  *login,
                  [&]
                  { return login->sendRegister("newbie", "pw", "", "FR", false, "dev", false, "dd", false); },
                  "f|11|r|s|"));

    // The u value is the abc from the first login reply. The error replies and registrations since
    // then have not changed it.
    EXPECT_EQ("f|107|i|777|u|abc|",
              Exchange(
                  *login, [&] { return login->SendGetLobbyServer(); }, "f|107|r|s|10.0.0.1|9000"));
    // The whole data reaches the observer, and 13 is its length: 8 for the address, 1 for the bar
    // and 4 for the port.
    EXPECT_EQ(std::vector<std::string>{"success 107 [10.0.0.1|9000] 13"}, m_observer.calls);
    EXPECT_EQ("f|16|i|777|u|abc|", Exchange(
                                       *login, [&] { return login->SendKeepAlive(); }, "f|16|r|s|x|42|rest"));
    // In the reply data x|42|rest the second token becomes the new t value, and only what follows
    // it, the 4 characters of rest, is reported.
    EXPECT_EQ(42, login->GetT());
    EXPECT_EQ(std::vector<std::string>{"success 16 [rest] 4"}, m_observer.calls);
}

TEST_F(ZentraLoginService, LineBreaksInValuesAreSentAsTyped)
{
    struct Case
    {
        const char* name;
        // Takes the login as a parameter because each case runs on an object of its own, created
        // in the loop.
        std::function<int(ZentraLogin&)> send;
        const char* reply;
        const char* request;
    } cases[] = {
        {"password with a line break",
         [](ZentraLogin& l) { return l.SendLogin("me", "p\nw", nullptr, 1, nullptr, "EN", true, nullptr); },
         "f|15|r|e|1", "f|15|i|777|u|me|p|p\nw|o|1|un|1|n|1|l|EN|qvlive|1|"},
        {"name with a carriage return",
         [](ZentraLogin& l)
         { return l.sendRegister("me\r", "pw", "e", "FR", true, nullptr, true, nullptr, true); },
         "f|11|r|s|", "f|11|i|777|u|me\r|p|pw|e|e|c|FR|ef|1|o|1|qvlive|1|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh object has no t value from an earlier reply, so no t field turns up in the
        // expected requests.
        auto login = Make<ZentraLogin>();
        EXPECT_EQ(c.request, Exchange(
                                 *login, [&] { return c.send(*login); }, c.reply));
    }
}

TEST_F(ZentraLoginService, RefusedRequestsReachNoServer)
{
    struct Case
    {
        const char* name;
        std::function<int(ZentraLogin&)> send;
        // A missing or empty name gives 46 and a missing password 47. The other refusals give
        // -100, among them a value containing the separator: "me|p|x" would otherwise add a p
        // field to the request.
        const char* expected;
    } cases[] = {
        {"login without a name",
         [](ZentraLogin& l) { return l.SendLogin(nullptr, "pw", nullptr, 1, nullptr, "EN", true, nullptr); },
         "failure 15 46"},
        {"login with an empty name",
         [](ZentraLogin& l) { return l.SendLogin("", "pw", nullptr, 1, nullptr, "EN", true, nullptr); },
         "failure 15 46"},
        {"login without a password",
         [](ZentraLogin& l) { return l.SendLogin("me", "", nullptr, 1, nullptr, "EN", true, nullptr); },
         "failure 15 47"},
        {"name adding a field",
         [](ZentraLogin& l) { return l.SendLogin("me|p|x", "pw", nullptr, 1, nullptr, "EN", true, nullptr); },
         "failure 15 -100"},
        {"sid with a separator",
         [](ZentraLogin& l) { return l.SendLogin("me", "pw", nullptr, 1, nullptr, "EN", true, "a|b"); },
         "failure 15 -100"},
        {"register without an e-mail",
         [](ZentraLogin& l)
         { return l.sendRegister("me", "pw", nullptr, "FR", true, nullptr, true, nullptr, true); },
         "failure 11 -100"},
        {"register without a country",
         [](ZentraLogin& l)
         { return l.sendRegister("me", "pw", "e", nullptr, true, nullptr, true, nullptr, true); },
         "failure 11 -100"},
    };
    // One object serves all cases. That works because a refused request leaves nothing in
    // progress, which is checked at the end of each round.
    auto login = Make<ZentraLogin>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at a value that is neither success nor refusal, so the 0 below must come from the
        // send call.
        int result = -1;
        EXPECT_EQ("", Exchange(
                          *login, [&] { return c.send(*login); }, "f|15|r|s|u|a|t|1|", &result));
        EXPECT_EQ(0, result);
        // The caller learns of a refusal twice: by the return value 0 and by a failure report to
        // the observer.
        EXPECT_EQ(std::vector<std::string>{c.expected}, m_observer.calls);
        EXPECT_FALSE(login->IsInProgress());
    }
    // Counts over all cases together: no connection was made at all.
    EXPECT_EQ(0, m_server.Accepted());
}

TEST_F(ZentraLoginService, LoginReplies)
{
    struct Case
    {
        const char* data;
        const char* call;
        // The first non-empty u wins: u|abc|t|5|u|xyz| keeps abc, while u||t|7|u|second| skips the
        // empty one and takes second. With no u in the reply the object keeps its earlier id,
        // uid42.
        const char* uid;
        // A reply without a user id leaves t at 0 even if it has one, as t|5| shows. The reverse
        // does not hold: u|new| fails as a login but has already replaced the user id.
        int t;
        bool loggedIn;
    } cases[] = {
        {"u|abc|t|5|u|xyz|", "success 15 [] 0", "abc", 5, true},
        {"u||t|7|u|second|", "success 15 [] 0", "second", 7, true},
        {"t|5|", "failure 15 40", "uid42", 0, false},
        {"u|new|", "failure 15 40", "new", 0, false},
        {"u|new|t||", "failure 15 40", "new", 0, false},
        {"", "failure 15 40", "uid42", 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data);
        auto login = Make<ZentraLogin>();
        LogIn(*login, c.data);
        EXPECT_EQ(std::vector<std::string>{c.call}, m_observer.calls);
        EXPECT_STREQ(c.uid, login->GetUID());
        EXPECT_EQ(c.t, login->GetT());
        EXPECT_EQ(c.loggedIn, login->IsLoggedIn());
    }

    auto login = Make<ZentraLogin>();
    std::string longSid(200, 's');
    // All known fields in one reply, in no special order, with an unknown pair at the end that
    // must do no harm.
    LogIn(*login, "u|a|t|1|tke|2|un|123|n|Nick|gct|g7|tk|TOK|sid|" + longSid + "|zz|extra|");
    // The 2 in the reply is read back as 120, sixty times the value sent.
    EXPECT_EQ(120, login->GetTKE());
    EXPECT_STREQ("123", login->GetUN());
    EXPECT_STREQ("Nick", login->GetN());
    EXPECT_STREQ("g7", login->GetGCT());
    EXPECT_STREQ("TOK", login->GetTK());
    // The 200 characters are cut to 127 rather than refused.
    EXPECT_EQ(std::string(127, 's'), login->GetSID());
}

TEST_F(ZentraLoginService, RegistrationRefusalKeepsTheSuggestedName)
{
    auto login = Make<ZentraLogin>();
    Exchange(
        *login,
        [&] { return login->sendRegister("taken", "pw", "e", "FR", true, nullptr, true, nullptr, true); },
        "f|11|r|e|48|u|taken_2024_and_more");
    EXPECT_EQ(std::vector<std::string>{"failure 11 48"}, m_observer.calls);
    // The suggestion is cut to 15 characters, so taken_2024_and_more loses its last four.
    EXPECT_STREQ("taken_2024_and_", login->GetSuggestedUserName());
    // Another code, or 48 of another request, keeps no suggestion.
    auto other = Make<ZentraLogin>();
    Exchange(
        *other, [&] { return other->SendLogin("a", "b", nullptr, 1, nullptr, nullptr, true, nullptr); },
        "f|15|r|e|48|u|name");
    // Without a suggestion the getter returns null, not an empty string, so callers have to check
    // for it.
    EXPECT_EQ(nullptr, other->GetSuggestedUserName());
    EXPECT_EQ(std::vector<std::string>{"failure 15 48"}, m_observer.calls);
}

TEST_F(ZentraLoginService, KeepAliveEvery90SecondsOnceLoggedIn)
{
    FakeClock::Now() = 1000;
    auto login = Make<ZentraLogin>();
    login->Update();
    EXPECT_FALSE(login->IsInProgress()) << "not logged in: no keep-alive";
    LogIn(*login, "u|abc|t|5|");
    ASSERT_TRUE(login->IsLoggedIn());

    // Counted from 0 while no timed request was made.
    FakeClock::Now() = 90000;
    // The limit must be exceeded, not just reached: 90000 - 0 is exactly 90000 and sends nothing,
    // while one millisecond later the keep-alive goes out.
    login->Update();
    EXPECT_FALSE(login->IsInProgress());
    FakeClock::Now() = 90001;
    EXPECT_EQ("f|16|i|777|u|abc|", Exchange(
                                       *login,
                                       [&]
                                       {
                                           login->Update();
                                           // Update is a poll and not a send call, so the function
                                           // supplies the 1 that stands for a started request.
                                           return 1;
                                       },
                                       "f|16|r|s|0|99|"));
    EXPECT_EQ(99, login->GetT());

    // The next one is due 90000 ms after this one.
    FakeClock::Now() = 90001 + 90000;
    // 180001 - 90001 is again exactly 90000, which shows that the interval is now counted from the
    // last keep-alive and no longer from 0.
    login->Update();
    EXPECT_FALSE(login->IsInProgress());
}

TEST_F(ZentraLoginService, DueKeepAliveDoesNotReplaceARequestInFlight)
{
    FakeClock::Now() = 1000;
    auto login = Make<ZentraLogin>();
    LogIn(*login, "u|abc|t|5|");
    FakeClock::Now() = 200000;
    // 200000 ms since 0 is well past the limit, so a keep-alive is already due when the login
    // below starts.
    ASSERT_TRUE(login->ShouldSendKeepAlive());
    // A login in flight while the keep-alive falls due: it ends with its own report first.
    EXPECT_EQ("f|15|i|777|u|player|p|secret|o|1|un|1|n|1|l|EN|t|5|qvlive|1|",
              Exchange(
                  *login,
                  [&]
                  { return login->SendLogin("player", "secret", nullptr, 1, nullptr, "EN", true, nullptr); },
                  "f|15|r|s|u|abc|t|6|"));
    // A single report: the login finished undisturbed, and the overdue keep-alive neither cut it
    // off nor added a report of its own.
    EXPECT_EQ(std::vector<std::string>{"success 15 [] 0"}, m_observer.calls);
    // Then the next poll sends the keep-alive.
    EXPECT_EQ("f|16|i|777|u|abc|", Exchange(
                                       *login,
                                       [&]
                                       {
                                           login->Update();
                                           return 1;
                                       },
                                       "f|16|r|s|0|7|"));
    EXPECT_EQ(std::vector<std::string>{"success 16 [] 0"}, m_observer.calls);
}

TEST_F(ZentraLoginService, SecretsAndTheUserIdNeverReachTheTrace)
{
    const char* password = "hunter22";
    const char* uid = "U1D7781Q";
    auto login = Make<ZentraLogin>();
    // Captures the output of all four requests below. Between them the password is sent twice, and
    // the user id arrives in the first reply and goes out in the last two requests.
    testing::internal::CaptureStdout();
    Exchange(
        *login,
        [&] { return login->SendLogin("player", password, nullptr, 1, nullptr, "EN", true, nullptr); },
        std::string("f|15|r|s|u|") + uid + "|t|5|");
    Exchange(
        *login,
        [&]
        { return login->sendRegister("player", password, "e", "FR", true, nullptr, true, nullptr, true); },
        "f|11|r|s|");
    Exchange(
        *login, [&] { return login->SendGetLobbyServer(); }, "f|107|r|s|");
    Exchange(
        *login, [&] { return login->SendKeepAlive(); }, "f|16|r|s|");
    std::string out = testing::internal::GetCapturedStdout();
    // Proves that the user id was really received and stored, so its absence from the output means
    // something.
    EXPECT_STREQ(uid, login->GetUID());
    EXPECT_EQ(std::string::npos, out.find(password)) << out;
    EXPECT_EQ(std::string::npos, out.find(uid)) << out;
}

} // namespace
