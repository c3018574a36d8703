/*
 * Checks the friend list client by the exact request text it sends and by what it keeps from a
 * reply. Requests are name and value fields separated by |, with the request number after f. A
 * list reply nests further: friends are separated by |, their fields by ^ and the reputation
 * numbers by commas. The tests go through Exchange, which takes a send call and the server's
 * answer and returns the text sent, while the observer records what the caller would be told.
 */
#include "extern/Zentra/src/Online/Buddy/ZentraUserFriend.h"

#include "../Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class ZentraFriendService : public ZentraServiceTest
{
protected:
    // Sends the request that belongs to `id` and answers it with a success reply carrying `data`.
    // Any id but 73 sends the list request, so the helper fits 61 and 73.
    void Reply(ZentraUserFriend& friends, int id, const std::string& data)
    {
        Exchange(
            friends,
            [&] { return id == 73 ? friends.sendGetUserFriendsCount() : friends.sendGetUserFriends(0, 0); },
            "f|" + std::to_string(id) + "|r|s|" + data);
    }
    // An index outside the list gives null texts and -1 for numbers. This differs from a friend
    // whose fields were missing in the reply, which gives empty texts and zeros.
    static void ExpectNoFriendAt(const ZentraUserFriend& friends, int i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(nullptr, friends.GetUserNumber(i));
        EXPECT_EQ(nullptr, friends.GetName(i));
        EXPECT_EQ(nullptr, friends.GetCountry(i));
        EXPECT_EQ(-1.0, friends.GetReputation(i));
        EXPECT_EQ(-1, friends.GetBadReputationCount(i));
        EXPECT_EQ(-1, friends.GetGoodReputationCount(i));
        EXPECT_EQ(-1, friends.GetTotalTrophyScore(i));
        EXPECT_EQ(-1, friends.GetState(i));
        EXPECT_EQ(nullptr, friends.GetCurrentGame(i));
        EXPECT_EQ(-1, friends.GetTrophy(i));
        EXPECT_EQ(nullptr, friends.GetLanguage(i));
        EXPECT_EQ(nullptr, friends.GetAvatarKey(i));
        EXPECT_EQ(nullptr, friends.GetAvatarLastUpdate(i));
    }
};

TEST_F(ZentraFriendService, RequestTexts)
{
    auto friends = Make<ZentraUserFriend>();
    // The flag switches the field that carries the friend between n and un. A null message leaves
    // out the m field, a message of 300 characters is cut to 250, and a confirmation value of 5 is
    // sent as 1.
    struct Case
    {
        std::function<int()> send;
        std::string expected;
    } cases[] = {
        {[&] { return friends->sendAddUserFriend("bob", "hello", false); },
         "f|59|i|777|u|uid42|n|bob|m|hello|"},
        {[&] { return friends->sendAddUserFriend("bob", nullptr, true); }, "f|59|i|777|u|uid42|un|bob|"},
        {[&] { return friends->sendAddUserFriend("bob", std::string(300, 'm').c_str(), false); },
         "f|59|i|777|u|uid42|n|bob|m|" + std::string(250, 'm') + "|"},
        {[&] { return friends->sendDelUserFriend("bob", false); }, "f|60|i|777|u|uid42|n|bob|"},
        {[&] { return friends->sendDelUserFriend("bob", true); }, "f|60|i|777|u|uid42|un|bob|"},
        {[&] { return friends->sendGetUserFriends(0, 0); }, "f|61|i|777|u|uid42|a|0|c|0|"},
        {[&] { return friends->sendGetUserFriends(6, 12); }, "f|61|i|777|u|uid42|a|6|c|12|"},
        {[&] { return friends->sendConfirmUserFriend("bob", 5, true); }, "f|62|i|777|u|uid42|un|bob|c|1|"},
        {[&] { return friends->sendConfirmUserFriend("bob", 0, false); }, "f|62|i|777|u|uid42|n|bob|c|0|"},
        {[&] { return friends->sendGetUserFriendsCount(); }, "f|73|i|777|u|uid42|"},
    };
    for (const Case& c : cases)
    {
        int result = 0;
        EXPECT_EQ(c.expected, Exchange(*friends, c.send, "f|1|r|s|", &result));
        EXPECT_EQ(1, result) << c.expected;
    }
    // A name that would add a field reaches no server.
    int result = -1;
    // The | in the name would split it into two fields, so the call returns 0, nothing is sent,
    // and the observer gets a failure for request 59.
    EXPECT_EQ("", Exchange(
                      *friends, [&] { return friends->sendAddUserFriend("bob|m", "hi", false); }, "f|59|r|s|",
                      &result));
    EXPECT_EQ(0, result);
    EXPECT_EQ(std::vector<std::string>{"failure 59 -100"}, m_observer.calls);
}

TEST_F(ZentraFriendService, ListReply)
{
    auto friends = Make<ZentraUserFriend>();
    Reply(*friends, 61, "x|2|y|N1^alice^FR^12.5,1,30^400^2^Dust^7^fra^AK^AT|N2^bob");
    // The observer is given the data as received and its length, here 57 characters.
    EXPECT_EQ(
        std::vector<std::string>{"success 61 [x|2|y|N1^alice^FR^12.5,1,30^400^2^Dust^7^fra^AK^AT|N2^bob] 57"},
        m_observer.calls);
    ASSERT_EQ(2, friends->GetFriendsCount());
    // Field order within a friend: number, name, country, the reputation triple, trophy score,
    // state, game, trophy, language, avatar key and avatar update.
    EXPECT_STREQ("N1", friends->GetUserNumber(0));
    EXPECT_STREQ("alice", friends->GetName(0));
    EXPECT_STREQ("FR", friends->GetCountry(0));
    EXPECT_EQ(12.5, friends->GetReputation(0));
    EXPECT_EQ(1, friends->GetBadReputationCount(0));
    EXPECT_EQ(30, friends->GetGoodReputationCount(0));
    EXPECT_EQ(400, friends->GetTotalTrophyScore(0));
    EXPECT_EQ(2, friends->GetState(0));
    EXPECT_STREQ("Dust", friends->GetCurrentGame(0));
    EXPECT_EQ(7, friends->GetTrophy(0));
    EXPECT_STREQ("fr", friends->GetLanguage(0)) << "two letters at most";
    EXPECT_STREQ("AK", friends->GetAvatarKey(0));
    EXPECT_STREQ("AT", friends->GetAvatarLastUpdate(0));
    // A friend token with fewer fields gives empty texts and zeros.
    EXPECT_STREQ("bob", friends->GetName(1));
    EXPECT_STREQ("", friends->GetCountry(1));
    EXPECT_EQ(0.0, friends->GetReputation(1));
    EXPECT_EQ(0, friends->GetState(1));
    // The nearest indices on either side of a list of two.
    for (int i : {-1, 2})
        ExpectNoFriendAt(*friends, i);

    // An error reply leaves the list as it was.
    Exchange(
        *friends, [&] { return friends->sendGetUserFriends(0, 0); }, "f|61|r|e|5");
    EXPECT_EQ(2, friends->GetFriendsCount());

    // A count larger than the friend tokens keeps empty friends.
    Reply(*friends, 61, "x|3|y|N1^alice");
    ASSERT_EQ(3, friends->GetFriendsCount());
    EXPECT_STREQ("alice", friends->GetName(0));
    EXPECT_STREQ("", friends->GetName(2));
    EXPECT_EQ(0, friends->GetState(2));
}

TEST_F(ZentraFriendService, CountsThatLeaveTheListEmpty)
{
    // A count of 0, a negative one, 999 or no data at all empties the list. The count reply
    // differs: its number is taken over as it is, even -5, while the friends are dropped.
    struct Case
    {
        int id;
        const char* data;
        int count;
    } cases[] = {
        {61, "x|0|y|N1^alice", 0},
        {61, "", 0},
        {61, "x|-2|y|N1^alice", 0},
        {61, "x|999|y|N1", 0},
        // The count only: no friend can be read until the next list.
        {73, "5", 5},
        {73, "-5", -5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.data);
        auto friends = Make<ZentraUserFriend>();
        // Starts with one readable friend, so that the check at index 0 proves the second reply
        // removed it.
        Reply(*friends, 61, "x|1|y|N1^alice");
        ASSERT_EQ(1, friends->GetFriendsCount());
        Reply(*friends, c.id, c.data);
        EXPECT_EQ(c.count, friends->GetFriendsCount());
        ExpectNoFriendAt(*friends, 0);
        // Two replies have run, yet one call is expected: the observer holds those of the latest
        // exchange.
        ASSERT_EQ(1u, m_observer.calls.size());
        // A find result of 0 means that the entry begins with this text.
        EXPECT_EQ(0u, m_observer.calls[0].find("success " + std::to_string(c.id)));
    }
}

} // namespace
