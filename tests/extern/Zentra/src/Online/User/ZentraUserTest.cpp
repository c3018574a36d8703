/*
 * Drives the user operations against a test server and checks both directions of the text
 * protocol. Exchange runs one send call, hands back the request text the server received and
 * answers with a given reply; the tests then read the parsed values through the getters and the
 * reports through m_observer. Requests and replies are fields separated by "|", with "^" and ","
 * used inside some values. Most tests send several replies through one ZentraUser, so the order of
 * the steps matters: later expectations also show what an earlier reply left behind or what a new
 * one cleared.
 */
#include "extern/Zentra/src/Online/User/ZentraUser.h"

#include "../Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class ZentraUserService : public ZentraServiceTest
{
protected:
    /// Sends through the operation and answers success with the data.
    void Reply(ZentraUser& user, const std::function<int()>& send, int id, const std::string& data)
    {
        // With id 64 and data "t|2" the server answers "f|64|r|s|t|2". An error answer has "e" and
        // a code in place of "s", so those tests call Exchange directly.
        Exchange(user, send, "f|" + std::to_string(id) + "|r|s|" + data);
    }
};

TEST_F(ZentraUserService, EveryRequestText)
{
    auto u = Make<ZentraUser>();
    const int three[] = {3, 5, 9};
    const int one[] = {3};
    const char* users[] = {"a", "b"};
    // The table fixes how optional arguments shape the text. A null name or a value of -1 drops
    // its whole pair, and the flag behind a name chooses the key: "un" when true, "n" when false.
    // sendRetrievalPassword adds "push" and "udid" only if the flag is 1 and the udid is not null.
    // Some texts end in "|" and others do not, and the comparison is exact, so a changed separator
    // fails here.
    struct Case
    {
        std::function<int()> send;
        const char* expected;
        // Cases that leave this out expect a GET; the ones ending in true expect a POST.
        bool post = false;
    } cases[] = {
        {[&] { return u->sendChangeUserName("me", "pw", "new", true); }, "f|14|i|777|u|me|p|pw|nu|new|o|1|"},
        {[&] { return u->sendChangePassword("me", "pw", "np1", "np1"); },
         "f|50|i|777|u|me|p|pw|np|np1|vp|np1|"},
        {[&] { return u->sendChangeEmail("me", "pw", "a@b"); }, "f|51|i|777|u|me|p|pw|ne|a@b|"},
        {[&] { return u->sendRetrievalPassword("me", 1, "UD"); }, "f|52|i|777|u|me|push|1|udid|UD|"},
        {[&] { return u->sendRetrievalPassword("me", 0, "UD"); }, "f|52|i|777|u|me|"},
        {[&] { return u->sendRetrievalPassword("me", 1, nullptr); }, "f|52|i|777|u|me|"},
        {[&] { return u->sendGetCountry("me", "bob", true); }, "f|53|i|777|u|me|n|bob|nf|1|"},
        {[&] { return u->sendGetCountry("me", nullptr, false); }, "f|53|i|777|u|me|nf|0|"},
        {[&] { return u->sendChangeCountry("me", "pw", "FR"); }, "f|54|i|777|u|me|p|pw|nc|FR|"},
        {[&] { return u->sendGetUsedApp(nullptr); }, "f|57|i|777|u|uid42|"},
        {[&] { return u->sendGetUsedApp("other"); }, "f|57|i|777|u|other|"},
        {[&] { return u->sendGetUserUID("bob", true); }, "f|58|i|777|u|uid42|un|bob|"},
        {[&] { return u->sendGetUserUID("bob", false); }, "f|58|i|777|u|uid42|n|bob|"},
        {[&] { return u->sendGetUserGameList(nullptr, 0, 10, false); }, "f|63|i|777|u|uid42|d|0|l|10"},
        {[&] { return u->sendGetUserGameList("bob", 1, 5, false); }, "f|63|i|777|u|uid42|d|1|l|5|n|bob|"},
        {[&] { return u->sendGetUserState(nullptr, false); }, "f|64|i|777|u|uid42"},
        {[&] { return u->sendGetUserState("bob", true); }, "f|64|i|777|u|uid42|un|bob|"},
        // A line break is no field separator: the request codec carries it.
        {[&] { return u->sendGetUserState("bob\n", false); }, "f|64|i|777|u|uid42|n|bob\n|"},
        {[&] { return u->sendGetUserStoreData("key", nullptr, false); }, "f|65|i|777|u|uid42|k|key"},
        {[&] { return u->sendGetUserStoreData("key", "bob", false); }, "f|65|i|777|u|uid42|k|key|n|bob|"},
        {[&] { return u->sendSetUserStoreData("key", "data"); }, "f|66|i|777|u|uid42|k|key|d|data|", true},
        {[&] { return u->sendGetReputation(nullptr, false); }, "f|67|i|777|u|uid42"},
        {[&] { return u->sendGetReputation("bob", false); }, "f|67|i|777|u|uid42|n|bob|"},
        {[&] { return u->sendPointUserReputation("bob", 5, false); }, "f|68|i|777|u|uid42|n|bob|r|5|"},
        {[&] { return u->sendPointUserReputation("bob", 1, true); }, "f|68|i|777|u|uid42|un|bob|r|1|"},
        {[&] { return u->sendGetUserBestScore("bob", false); }, "f|69|i|777|u|uid42|n|bob|"},
        {[&] { return u->sendGetUserBestScore(nullptr, true); }, "f|69|i|777|u|uid42"},
        {[&] { return u->sendGetUserAvatar(nullptr, false); }, "f|70|i|777|u|uid42|"},
        {[&] { return u->sendGetUserAvatar("bob", false); }, "f|70|i|777|u|uid42|n|bob|"},
        {[&] { return u->sendUploadUserAvatar("AVDATA"); }, "f|71|i|777|u|uid42|d|AVDATA|", true},
        {[&] { return u->sendDelUserStoreData("key"); }, "f|72|i|777|u|uid42|k|key|"},
        {[&] { return u->sendGetUserInfo(nullptr, false); }, "f|81|i|777|u|uid42"},
        {[&] { return u->sendGetUserInfo("bob", true); }, "f|81|i|777|u|uid42|un|bob|"},
        {[&] { return u->sendUpdateUserInfo(nullptr, -1, nullptr, nullptr, nullptr, 1, nullptr); },
         "f|82|i|777|u|uid42|sex|1"},
        {[&] { return u->sendUpdateUserInfo("e@x", 1, "FR", "Ann", "Lee", 0, "2000-01-01"); },
         "f|82|i|777|u|uid42|email|e@x|email_flag|1|country|FR|firstname|Ann|lastname|Lee|sex|0|birthday|"
         "2000-01-01|"},
        {[&] { return u->sendGetTrophyIcon(12, 2); }, "f|84|i|777|u|uid42|t|12|rt|2|"},
        {[&] { return u->sendAwardTrophy(three, 3); }, "f|85|i|777|u|uid42|t|3,5,9|"},
        {[&] { return u->sendAwardTrophy(one, 1); }, "f|85|i|777|u|uid42|t|3|"},
        {[&] { return u->sendGetGameTrophyList(-1); }, "f|86|i|777|u|uid42|"},
        {[&] { return u->sendGetGameTrophyList(2); }, "f|86|i|777|u|uid42|p|2|"},
        {[&] { return u->sendGetUserGameTrophyList(-1, nullptr, false); }, "f|87|i|777|u|uid42"},
        {[&] { return u->sendGetUserGameTrophyList(3, "bob", true); }, "f|87|i|777|u|uid42|p|3|un|bob|"},
        {[&] { return u->sendGetAdvRSS(-1); }, "f|88|i|777|u|uid42|", true},
        {[&] { return u->sendGetAdvRSS(1); }, "f|88|i|777|u|uid42|p|1|", true},
        {[&] { return u->sendGetAdvAttachment(7); }, "f|89|i|777|u|uid42|a|7|"},
        {[&] { return u->sendGetGameIcon(-1, nullptr); }, "f|90|i|777|u|uid42|"},
        {[&] { return u->sendGetGameIcon(2, "pn"); }, "f|90|i|777|u|uid42|p|2|pn|pn|"},
        {[&] { return u->sendSetUserState(2); }, "f|97|i|777|u|uid42|a|2|"},
        {[&] { return u->sendSetUserState(3); }, "f|97|i|777|u|uid42|a|3|"},
        {[&] { return u->sendGetGeneralConditions("EN"); }, "f|98|i|777|u|uid42|l|EN|", true},
        {[&] { return u->sendGetChatWarning(); }, "f|99|i|777|u|uid42|"},
        {[&] { return u->sendDownloadUserAvatar("AK"); }, "f|101|i|777|u|uid42|d|AK|"},
        {[&] { return u->sendDelUserAvatar("AK"); }, "f|102|i|777|u|uid42|d|AK|"},
        {[&] { return u->sendGetUserAvatarList(); }, "f|103|i|777|u|uid42|"},
        {[&] { return u->sendAppleUserInfo("UD", "DD", true, "EN"); },
         "f|115|i|777|u|Quillori|d|DD|udid|UD|s|free|l|EN|"},
        {[&] { return u->sendAppleUserInfo("UD", "DD", false, "EN"); },
         "f|115|i|777|u|Quillori|d|DD|udid|UD|s|full|l|EN|"},
        {[&] { return u->sendGetOnlineUserCount(); }, "f|116|i|777|u|Quillori|"},
        {[&] { return u->sendDelayedNotification("me", "site", 1, users, 2, 5, nullptr); },
         "f|126|i|777|u|me|site|site|pt|1|id|5|ul|a,b"},
        {[&] { return u->sendDelayedNotification("me", "s", 2, users, 1, 6, "x"); },
         "f|126|i|777|u|me|site|s|pt|2|id|6|ul|a|extra|x"},
        {[&] { return u->sendGetPromoRss(nullptr, 1, 2, "EN"); }, "f|204|i|777|y|1|nid|2|l|EN|", true},
        {[&] { return u->sendGetPromoRss("me", 1, 2, "EN"); }, "f|204|i|777|y|1|nid|2|l|EN|u|me|", true},
        {[&] { return u->sendGetPromoAttachment(nullptr, 4); }, "f|205|i|777|a|4|"},
        {[&] { return u->sendGetPromoAttachment("me", 4); }, "f|205|i|777|a|4|u|me|"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        int result = 0;
        // The same empty success reply serves all the cases, as only the request text, the return
        // value and the HTTP method are compared.
        EXPECT_EQ(c.expected, Exchange(*u, c.send, "f|1|r|s|", &result));
        EXPECT_EQ(1, result);
        // Four characters are compared, so "GET " includes the space after the method name.
        EXPECT_EQ(c.post ? "POST" : "GET ", m_server.Received().substr(0, 4));
    }
}

TEST_F(ZentraUserService, RefusedOperationsSendNothing)
{
    auto u = Make<ZentraUser>();
    const int values[] = {3};
    // As a comma list these 60 ids would take 60 * 7 digits plus 59 commas, 479 characters, and
    // the call must be refused, while the lists of one and three ids in the test above are sent.
    std::vector<int> many(60, 1000000);
    const char* users[] = {"a"};
    // Each expected text is the report the observer gets: the operation id, then the error code.
    // Besides missing arguments, the table covers values holding a "|", which would split into
    // extra fields ("n|p", "bob|x", "x|y"), and numbers outside the accepted set: reputation 3 is
    // refused where 1 and 5 are sent, and user state 1 where 2 and 3 are sent.
    struct Case
    {
        std::function<int()> send;
        const char* expected;
    } cases[] = {
        {[&] { return u->sendChangeUserName(nullptr, "pw", "new", true); }, "failure 14 -100"},
        {[&] { return u->sendChangeUserName("me", "pw", nullptr, true); }, "failure 14 -100"},
        {[&] { return u->sendChangePassword("me", "pw", "np1", "np2"); }, "failure 50 -100"},
        {[&] { return u->sendChangePassword("me", nullptr, "np1", "np1"); }, "failure 50 -100"},
        {[&] { return u->sendChangePassword("me", "pw", "n|p", "n|p"); }, "failure 50 -100"},
        {[&] { return u->sendChangeEmail("me", "pw", nullptr); }, "failure 51 -100"},
        {[&] { return u->sendRetrievalPassword("", 0, nullptr); }, "failure 52 46"},
        {[&] { return u->sendRetrievalPassword(nullptr, 0, nullptr); }, "failure 52 46"},
        {[&] { return u->sendGetCountry(nullptr, "bob", true); }, "failure 53 -100"},
        {[&] { return u->sendChangeCountry("me", "pw", nullptr); }, "failure 54 -100"},
        {[&] { return u->sendGetUserUID(nullptr, true); }, "failure 58 -100"},
        {[&] { return u->sendGetUserGameList(nullptr, -1, 10, false); }, "failure 63 -100"},
        {[&] { return u->sendGetUserGameList(nullptr, 0, -1, false); }, "failure 63 -100"},
        {[&] { return u->sendGetUserState("bob|x", false); }, "failure 64 -100"},
        {[&] { return u->sendGetUserStoreData(nullptr, nullptr, false); }, "failure 65 -100"},
        {[&] { return u->sendSetUserStoreData(nullptr, "d"); }, "failure 66 -100"},
        {[&] { return u->sendPointUserReputation(nullptr, 5, false); }, "failure 68 -100"},
        {[&] { return u->sendPointUserReputation("bob", 3, false); }, "failure 68 -100"},
        {[&] { return u->sendUploadUserAvatar(nullptr); }, "failure 71 -100"},
        {[&] { return u->sendDelUserStoreData(nullptr); }, "failure 72 -100"},
        {[&] { return u->sendUpdateUserInfo(nullptr, -1, nullptr, nullptr, nullptr, -1, nullptr); },
         "failure 82 -100"},
        {[&] { return u->sendAwardTrophy(values, 0); }, "failure 85 -100"},
        {[&] { return u->sendAwardTrophy(nullptr, 2); }, "failure 85 -100"},
        {[&] { return u->sendAwardTrophy(many.data(), 60); }, "failure 85 -100"},
        {[&] { return u->sendSetUserState(1); }, "failure 97 -100"},
        {[&] { return u->sendDelUserAvatar(nullptr); }, "failure 102 -100"},
        {[&] { return u->sendAppleUserInfo(nullptr, "DD", true, "EN"); }, "failure 115 98"},
        {[&] { return u->sendAppleUserInfo("UD", "DD", true, nullptr); }, "failure 115 98"},
        {[&] { return u->sendDelayedNotification("me", "s", 3, users, 1, 5, nullptr); }, "failure 126 98"},
        {[&] { return u->sendDelayedNotification("me", nullptr, 1, users, 1, 5, nullptr); },
         "failure 126 98"},
        {[&] { return u->sendDelayedNotification("me", "s", 1, users, 0, 5, nullptr); }, "failure 126 98"},
        {[&] { return u->sendDelayedNotification("me", "s", 1, users, 1, 5, "x|y"); }, "failure 126 -100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // Starting from -1 shows that the 0 checked below really came from the send call.
        int result = -1;
        EXPECT_EQ("", Exchange(*u, c.send, "f|1|r|s|", &result));
        EXPECT_EQ(0, result);
        // The whole list is compared, so a refusal must be reported exactly once, and reports of
        // earlier cases must be gone by now.
        EXPECT_EQ(std::vector<std::string>{c.expected}, m_observer.calls);
    }
    // An icon kind outside 0..2 is dropped without a report.
    int result = -1;
    EXPECT_EQ("", Exchange(
                      *u, [&] { return u->sendGetTrophyIcon(1, 3); }, "f|84|r|s|", &result));
    EXPECT_EQ(0, result);
    EXPECT_TRUE(m_observer.calls.empty());
    // Checked after all the refusals: the server has not accepted a single connection, so the
    // arguments are tested before any connecting.
    EXPECT_EQ(0, m_server.Accepted());
}

TEST_F(ZentraUserService, GameListStateAndOtherUser)
{
    auto u = Make<ZentraUser>();
    auto gameList = [&] { return u->sendGetUserGameList(nullptr, 0, 10, false); };
    // Records are separated by "|" and their three parts by "^". A "n|bob|" prefix gives the other
    // user's name, and with it, or with a trailing "|", the list ends in an empty record, written
    // "//0" here; code that walks the list has to cope with such entries. The trophy text is
    // limited to seven digits, so 123456789 is read as 1234567.
    struct Case
    {
        const char* data;
        std::vector<std::string> games; // pid/name/trophy
        const char* other;
    } cases[] = {
        {"P1^Game One^12|P2^Two^3", {"P1/Game One/12", "P2/Two/3"}, ""},
        {"n|bob|P1^Game One^12|P2^Two^3", {"P1/Game One/12", "P2/Two/3", "//0"}, "bob"},
        {"P1^G^1|", {"P1/G/1", "//0"}, ""},
        {"P1^G^123456789", {"P1/G/1234567"}, ""},
        {"", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data);
        Reply(*u, gameList, 63, c.data);
        // The observer is given the complete data, name prefix included, with its length:
        // "P1^G^1|" is reported as "success 63 [P1^G^1|] 7".
        EXPECT_EQ(std::vector<std::string>{"success 63 [" + std::string(c.data) + "] " +
                                           std::to_string(std::string(c.data).size())},
                  m_observer.calls);
        std::vector<std::string> games;
        for (int i = 0; i < u->getNumberUserGameList(); ++i)
            games.push_back(std::string(u->getUserGamePID(i)) + "/" + u->getUserGameName(i) + "/" +
                            std::to_string(u->getUserGameTrophy(i)));
        // One object serves all the cases, so each reply must replace the list and the other
        // user's name: the third case expects one real game and an empty name right after bob's
        // reply.
        EXPECT_EQ(c.games, games);
        EXPECT_STREQ(c.other, u->getOtherUserName());
        int count = u->getNumberUserGameList();
        // An index equal to the count and a negative one are both out of range: the texts come
        // back as null and the trophy count as -1.
        EXPECT_EQ(nullptr, u->getUserGamePID(count));
        EXPECT_EQ(nullptr, u->getUserGameName(-1));
        EXPECT_EQ(-1, u->getUserGameTrophy(count));
    }

    // The state is the number behind the key "t", after an optional "n" or "un" name pair. Any
    // other key, or an empty reply, sets the state to -1 instead of keeping the old one, while a
    // name in front of it is still taken over: "n|amy|x|3" gives -1 and "amy".
    struct StateCase
    {
        const char* data;
        int state;
        const char* other;
    } states[] = {
        {"t|2", 2, ""},  {"un|bob|t|3", 3, "bob"}, {"n|amy|t|2|", 2, "amy"},
        {"x|2", -1, ""}, {"n|amy|x|3", -1, "amy"}, {"", -1, ""},
    };
    for (const StateCase& c : states)
    {
        SCOPED_TRACE(c.data);
        Reply(
            *u, [&] { return u->sendGetUserState(nullptr, false); }, 64, c.data);
        EXPECT_EQ(c.state, u->getCurrentUserState());
        EXPECT_STREQ(c.other, u->getOtherUserName());
    }
    // An error reply leaves every kept value.
    Exchange(
        *u, [&] { return u->sendGetUserState(nullptr, false); }, "f|64|r|e|9");
    EXPECT_EQ(-1, u->getCurrentUserState());
    // The last table case had already left -1, which a reset would also give. Storing 3 first
    // makes the second error reply tell the two apart.
    Reply(
        *u, [&] { return u->sendGetUserState(nullptr, false); }, 64, "t|3");
    Exchange(
        *u, [&] { return u->sendGetUserState(nullptr, false); }, "f|64|r|e|9");
    EXPECT_EQ(3, u->getCurrentUserState());
}

TEST_F(ZentraUserService, ValueReplies)
{
    auto u = Make<ZentraUser>();
    EXPECT_EQ(-1, u->getUserBestScore());
    EXPECT_EQ(-1, u->getCurrentUserState());

    // The country is taken by position, as the second token, whatever key stands in front of it
    // and whatever follows.
    Reply(
        *u, [&] { return u->sendGetCountry("me", nullptr, false); }, 53, "x|FR|y");
    EXPECT_STREQ("FR", u->getCountry());
    // This reply is kept whole, separators included, so splitting it is left to the caller.
    Reply(
        *u, [&] { return u->sendGetUserUID("bob", false); }, 58, "u|1234|z");
    EXPECT_STREQ("u|1234|z", u->GetUserUIDReply());
    // Only the first token is the stored data; the "|x" behind it is dropped. With a name pair in
    // front, as in the next reply, the data is the token after the name.
    Reply(
        *u, [&] { return u->sendGetUserStoreData("k", nullptr, false); }, 65, "DATA|x");
    EXPECT_STREQ("DATA", u->getUserData());
    EXPECT_STREQ("", u->getOtherUserName());
    Reply(
        *u, [&] { return u->sendGetUserStoreData("k", "bob", false); }, 65, "n|bob|DATA2");
    EXPECT_STREQ("DATA2", u->getUserData());
    EXPECT_STREQ("bob", u->getOtherUserName());
    // The three numbers are the reputation, the bad count and the good count, in that order. 12.5
    // and 3.25 are exact in binary, so comparing with EXPECT_EQ is sound.
    Reply(
        *u, [&] { return u->sendGetReputation(nullptr, false); }, 67, "12.5,1,30");
    EXPECT_EQ(12.5, u->getUserReputation());
    EXPECT_EQ(1, u->getUserBadReputationCount());
    EXPECT_EQ(30, u->getUserGoodReputationCount());
    EXPECT_STREQ("", u->getOtherUserName()) << "cleared before each reply about another user";
    Reply(
        *u, [&] { return u->sendGetReputation("bob", false); }, 67, "n|bob|3.25,4,5");
    EXPECT_EQ(3.25, u->getUserReputation());
    EXPECT_EQ(5, u->getUserGoodReputationCount());
    Reply(
        *u, [&] { return u->sendGetUserBestScore(nullptr, false); }, 69, "1500");
    EXPECT_EQ(1500, u->getUserBestScore());
    Reply(
        *u, [&] { return u->sendGetUserBestScore("bob", false); }, 69, "n|bob|77");
    EXPECT_EQ(77, u->getUserBestScore());

    // The values are the second, fourth and sixth tokens, and the keys between them do not matter.
    // Of "PNGDATA_long" just the first seven characters are expected to remain.
    Reply(
        *u, [&] { return u->sendGetGameIcon(-1, nullptr); }, 90, "a|NAME|b|PNGDATA_long|c|42");
    EXPECT_STREQ("NAME", u->GetGameIconName());
    EXPECT_STREQ("PNGDATA", u->GetGameIconKind());
    EXPECT_EQ(42, u->GetGameIconValue());
    // The two texts are cut off the front of the data before the report goes out, so the observer
    // sees only what is left: "rest", with length 4. The user count further down works the same
    // way: "321|x" is reported as "x", with length 1.
    Reply(
        *u, [&] { return u->sendGetGeneralConditions("EN"); }, 98, "d|COND|t|TERMS|rest");
    EXPECT_STREQ("COND", u->GetGeneralConditions(0));
    EXPECT_STREQ("TERMS", u->GetGeneralConditions(1));
    EXPECT_EQ(std::vector<std::string>{"success 98 [rest] 4"}, m_observer.calls);
    Reply(
        *u, [&] { return u->sendGetChatWarning(); }, 99, "be nice|ok");
    EXPECT_STREQ("be nice|ok", u->GetChatWarning());
    Reply(
        *u, [&] { return u->sendGetOnlineUserCount(); }, 116, "321|x");
    EXPECT_EQ(321, u->GetOnlineUserCount());
    EXPECT_EQ(std::vector<std::string>{"success 116 [x] 1"}, m_observer.calls);
    Reply(
        *u, [&] { return u->sendGetAdvAttachment(1); }, 89, "ATT|1");
    EXPECT_STREQ("ATT|1", u->GetAdvAttachment());
    // An empty reply must overwrite the "ATT|1" of the exchange before it; keeping the old
    // attachment would pass it off as the new one.
    Reply(
        *u, [&] { return u->sendGetAdvAttachment(1); }, 89, "");
    EXPECT_STREQ("", u->GetAdvAttachment());
    Reply(
        *u, [&] { return u->sendGetPromoAttachment(nullptr, 1); }, 205, "PA");
    EXPECT_STREQ("PA", u->GetPromoAttachment());

    // The icon kind decides how the reply is read. Kind 0 stores all of it in slot 0, "|"
    // included. Kind 2 carries two icons in reverse order: the second token goes to slot 1 and the
    // fourth to slot 0.
    Reply(
        *u, [&] { return u->sendGetTrophyIcon(1, 0); }, 84, "ICON|A");
    EXPECT_STREQ("ICON|A", u->GetTrophyIcon(0));
    Reply(
        *u, [&] { return u->sendGetTrophyIcon(1, 2); }, 84, "x|SECOND|y|FIRST");
    EXPECT_STREQ("FIRST", u->GetTrophyIcon(0));
    EXPECT_STREQ("SECOND", u->GetTrophyIcon(1));
}

TEST_F(ZentraUserService, AvatarReplies)
{
    auto u = Make<ZentraUser>();
    // The cases build on each other, since one object takes all the replies and a field that a
    // reply does not set keeps its value. "t|T3" shows it: "t" stands where "d" should be and is
    // skipped, "T3" is then no "t" key, so the time stays "T2". A name pair in front sends key and
    // time to the members for the other user and leaves the player's own untouched.
    struct Case
    {
        const char* data;
        const char* key;
        const char* time;
        const char* otherKey;
        const char* otherTime;
    } cases[] = {
        {"d|KEY|t|TIME", "KEY", "TIME", "", ""},
        // Without "d" the time pair starts one token on.
        {"x|t|T2", "KEY", "T2", "", ""},
        {"t|T3", "KEY", "T2", "", ""},
        {"n|bob|d|OK|t|OT", "KEY", "T2", "OK", "OT"},
        {"n|bob|x|t|OT2", "KEY", "T2", "OK", "OT2"},
        // A key longer than its 31 bytes is cut; a pair other than "t" changes no time.
        {"d|kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk|x|y", "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk", "T2", "OK",
         "OT2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data);
        Reply(
            *u, [&] { return u->sendGetUserAvatar(nullptr, false); }, 70, c.data);
        EXPECT_STREQ(c.key, u->getUserAvatarKey());
        EXPECT_STREQ(c.time, u->getUserAvatarLastUpdate());
        EXPECT_EQ(c.otherKey, u->m_otherUserAvatarKey);
        EXPECT_EQ(c.otherTime, u->m_otherUserAvatarLastUpdate);
    }

    Reply(
        *u, [&] { return u->sendDownloadUserAvatar("KEY"); }, 101, "AVATAR");
    EXPECT_STREQ("AVATAR", u->getUserAvatarData());
    // A reply that starts with a name fills the other user's data, so the player's "AVATAR" has to
    // survive it.
    Reply(
        *u, [&] { return u->sendDownloadUserAvatar("OK"); }, 101, "n|bob|AV2");
    EXPECT_STREQ("AVATAR", u->getUserAvatarData());
    EXPECT_EQ("AV2", u->m_otherUserAvatarData);
    EXPECT_STREQ("bob", u->getOtherUserName());

    // Each record is key^update^status. The trailing "|" opens a third, empty record, which
    // counts: the list has three entries and the key at index 2 is an empty string rather than
    // null.
    Reply(
        *u, [&] { return u->sendGetUserAvatarList(); }, 103, "K1^2024^1|K2^2025^0|");
    ASSERT_EQ(3, u->getNumberUserAvatarList());
    EXPECT_STREQ("K1", u->getAvatarKey(0));
    EXPECT_STREQ("2024", u->getAvatarLastUpdate(0));
    EXPECT_EQ(1, u->getAvatarStatus(0));
    EXPECT_STREQ("K2", u->getAvatarKey(1));
    EXPECT_EQ(0, u->getAvatarStatus(1));
    EXPECT_STREQ("", u->getAvatarKey(2));
    EXPECT_EQ(nullptr, u->getAvatarKey(3));
    EXPECT_EQ(nullptr, u->getAvatarLastUpdate(-1));
    // For the status, an index out of range gives 0, which is also the real status of "K2", so a
    // caller has to compare the index with the count first.
    EXPECT_EQ(0, u->getAvatarStatus(3));
    Reply(
        *u, [&] { return u->sendGetUserAvatarList(); }, 103, "");
    EXPECT_EQ(0, u->getNumberUserAvatarList());
}

TEST_F(ZentraUserService, ProfilePositions)
{
    // All the keys are the same "k", so the values can only be found by position: the name is the
    // second value, the email the third, and so on up to the trophy count as the fourteenth.
    // Adding or moving a field in the parser shifts the ones behind it and shows up here.
    const std::string fields =
        "k|x|k|a_very_long_user_name|k|e@x|k|1|k|FR|k|AK|k|AT|k|42|k|Ann|k|Lee|k|1|k|2000|k|360|k|9";
    // The request is the same in both rounds; only the name pair in front of the reply differs.
    // Unlike the avatar replies, another user's profile lands in the same getters as the player's
    // own.
    for (bool other : {false, true})
    {
        SCOPED_TRACE(other ? "another user" : "the player");
        auto u = Make<ZentraUser>();
        Reply(
            *u, [&] { return u->sendGetUserInfo(nullptr, false); }, 81, (other ? "n|bob|" : "") + fields);
        // The name is cut to 15 characters, which takes the last letter off "a_very_long_user" and
        // drops the rest.
        EXPECT_STREQ("a_very_long_use", u->getUserName());
        EXPECT_STREQ("e@x", u->getEmail());
        EXPECT_TRUE(u->getEmailFlag());
        EXPECT_STREQ("FR", u->getCountry());
        EXPECT_STREQ("AK", u->getUserAvatarKey());
        EXPECT_STREQ("AT", u->getUserAvatarLastUpdate());
        EXPECT_EQ(42.0, u->getUserReputation());
        EXPECT_STREQ("Ann", u->getFirstName());
        EXPECT_STREQ("Lee", u->getLastName());
        EXPECT_TRUE(u->getSex());
        EXPECT_STREQ("2000", u->getBirthday());
        EXPECT_EQ(360, u->getOnlineTime());
        EXPECT_EQ(9, u->getTotalTrophy());
        EXPECT_STREQ(other ? "bob" : "", u->getOtherUserName());
        // A shorter profile clears what it lacks.
        Reply(
            *u, [&] { return u->sendGetUserInfo(nullptr, false); }, 81, "k|x|k|me");
        EXPECT_STREQ("me", u->getUserName());
        EXPECT_STREQ("", u->getEmail());
        EXPECT_FALSE(u->getSex());
        EXPECT_EQ(0, u->getTotalTrophy());
    }
}

TEST_F(ZentraUserService, FeedsAreReadIntoTheirRecords)
{
    auto u = Make<ZentraUser>();
    // The title holds an entity on purpose of the check below: the text is stored as it stands in
    // the feed, so "&amp;" is not turned into "&". Numbers such as the id and width are kept as
    // text too.
    const std::string feed =
        "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Promo &amp; more</title>"
        "<item><id>7</id><title>First</title><width>64</width></item><item><id>8</id></item>"
        "</channel></rss>";
    Reply(
        *u, [&] { return u->sendGetAdvRSS(-1); }, 88, feed);
    ASSERT_EQ(1u, u->GetAdvRss().channels.size());
    // This reference points into the stored feed, so it is used only up to the next reply, which
    // replaces the channels.
    const channel& c = u->GetAdvRss().channels[0];
    EXPECT_EQ("Promo &amp; more", c.title);
    ASSERT_EQ(2u, c.items.size());
    EXPECT_EQ("7", c.items[0].id);
    EXPECT_EQ("First", c.items[0].title);
    EXPECT_EQ("64", c.items[0].width);
    EXPECT_EQ("8", c.items[1].id);
    EXPECT_TRUE(u->GetPromoRss().channels.empty());
    // A second feed replaces the first; one that stops parsing keeps what was read up to there.
    Reply(
        *u, [&] { return u->sendGetAdvRSS(-1); }, 88, "<rss><channel><title>B</title></channel></rss>");
    ASSERT_EQ(1u, u->GetAdvRss().channels.size());
    EXPECT_EQ("B", u->GetAdvRss().channels[0].title);
    Reply(
        *u, [&] { return u->sendGetAdvRSS(-1); }, 88, "<rss><channel><title>C</title>");
    ASSERT_EQ(1u, u->GetAdvRss().channels.size());
    EXPECT_EQ("C", u->GetAdvRss().channels[0].title);
    // A feed that breaks off early is still reported once, like a complete one.
    EXPECT_EQ(1u, m_observer.calls.size());
    // End tags close the current element whatever their name: an open "<br>" shifts every later
    // end tag by one, so the second item lands inside the first and the document never closes.
    Reply(
        *u, [&] { return u->sendGetAdvRSS(-1); }, 88,
        "<rss><channel><item><id>9</id><description>a<br>b</description></item>"
        "<item><id>10</id></item></channel></rss>");
    ASSERT_EQ(1u, u->GetAdvRss().channels.size());
    ASSERT_EQ(1u, u->GetAdvRss().channels[0].items.size());
    // The nested second item brings its own id 10, which must not overwrite the 9 of the item
    // around it.
    EXPECT_EQ("9", u->GetAdvRss().channels[0].items[0].id);
    // Operation 204 fills the promo feed, which the replies to 88 had left empty. Elements closed
    // in themselves count as well, so two "<channel/>" give two records.
    Reply(
        *u, [&] { return u->sendGetPromoRss(nullptr, 1, 1, "EN"); }, 204, "<rss><channel/><channel/></rss>");
    EXPECT_EQ(2u, u->GetPromoRss().channels.size());
}

TEST_F(ZentraUserService, PasswordsNeverReachTheTrace)
{
    auto u = Make<ZentraUser>("U1D7781Q");
    // From here on the standard output goes to a buffer instead of the console, until
    // GetCapturedStdout ends the capture and returns the text.
    testing::internal::CaptureStdout();
    // Both new passwords are equal and free of "|", so the call is not refused and the passwords
    // really pass through the sending code.
    Exchange(
        *u, [&] { return u->sendChangePassword("me", "hunter22", "n3wSecret", "n3wSecret"); }, "f|50|r|s|");
    Exchange(
        *u, [&] { return u->sendChangeUserName("me", "hunter22", "new", false); }, "f|14|r|s|");
    // No password is involved here. With no name given, the request carries the player's own id in
    // its "u" field, which brings the third searched text into play.
    Exchange(
        *u, [&] { return u->sendGetUserInfo(nullptr, false); }, "f|81|r|s|");
    std::string out = testing::internal::GetCapturedStdout();
    for (const char* secret : {"hunter22", "n3wSecret", "U1D7781Q"})
        EXPECT_EQ(std::string::npos, out.find(secret)) << secret;
}

} // namespace
