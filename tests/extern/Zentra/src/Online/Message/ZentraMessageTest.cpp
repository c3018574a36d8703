/*
 * Exercises the message service against a test server: the text of each request, the refusals made
 * locally, and the parsing of counts, headers and bodies. A reply is split at bars into tokens,
 * and a token into fields at the ^ sign. Received and sent headers fill the same list, so the
 * latest header reply decides what the index-based getters return. Reading a message by id then
 * looks for its position in that list, which is why several tests load headers first.
 */
#include "extern/Zentra/src/Online/Message/ZentraMessage.h"

#include "../Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class ZentraMessageService : public ZentraServiceTest
{
protected:
    // Runs one exchange with a success reply and checks that the observer got exactly one report,
    // with the data unchanged and its length.
    void Reply(ZentraMessage& messages, const std::function<int()>& send, int id, const std::string& data)
    {
        Exchange(messages, send, "f|" + std::to_string(id) + "|r|s|" + data);
        // On failure this leaves only the helper, not the calling test, but it does protect the
        // access to the first report below.
        ASSERT_EQ(1u, m_observer.calls.size());
        EXPECT_EQ("success " + std::to_string(id) + " [" + data + "] " + std::to_string(data.size()),
                  m_observer.calls[0]);
    }
    // Takes over the array returned by the recipient getters, which the caller has to free with
    // delete[]. A null pointer becomes "<null>", so that it can be told from an empty text.
    static std::string Owned(char* text)
    {
        std::unique_ptr<char[]> owned(text);
        // The returned string is a copy made before the array is freed at the end of the function.
        return text ? std::string(text) : "<null>";
    }
};

TEST_F(ZentraMessageService, RequestTexts)
{
    auto m = Make<ZentraMessage>();
    // The types are bits, and the requests list them as numbers: the header request turns this
    // mask into 1,4,32 and the count request into 1,4. A mask of -1 leaves the t field out, and in
    // the count request the r field too.
    const int types = 1 | 4 | 32;
    struct Case
    {
        std::function<int()> send;
        // In online messages type 8 sends empty l and o fields whatever texts are given. The
        // recipient goes out as n when the last argument is false and as un when it is true, and a
        // level of -1 adds no level field.
        const char* expected;
    } cases[] = {
        {[&] { return m->SendGetMessageCount(types, 1); }, "f|74|i|777|u|uid42|t|1,4|r|1|"},
        {[&] { return m->SendGetMessageCount(-1, 1); }, "f|74|i|777|u|uid42|"},
        {[&] { return m->SendGetMessageCount(64, 0); }, "f|74|i|777|u|uid42|t||r|0|"},
        {[&] { return m->SendGetMessageHeader(types, 0, 2, 10); },
         "f|75|i|777|u|uid42|t|1,4,32|r|0|a|2|c|10|"},
        {[&] { return m->SendGetMessageHeader(63, 1, 0, 6); },
         "f|75|i|777|u|uid42|t|1,2,4,8,16,32|r|1|a|0|c|6|"},
        {[&] { return m->SendGetMessageHeader(-1, 0, 2, 10); }, "f|75|i|777|u|uid42|r|0|a|2|c|10|"},
        {[&] { return m->SendReadMessage(9); }, "f|76|i|777|u|uid42|m|9|"},
        {[&] { return m->SendOnlineMessage("bob", 8, "Title", "Text", -1, false); },
         "f|77|i|777|u|uid42|t|8|l||o||n|bob|"},
        {[&] { return m->SendOnlineMessage("bob", 8, nullptr, nullptr, 4, true); },
         "f|77|i|777|u|uid42|t|8|l||o||un|bob|level|4|"},
        {[&] { return m->SendOnlineMessage("bob", 2, "Title", "Body", 3, true); },
         "f|77|i|777|u|uid42|t|2|l|Title|o|Body|un|bob|level|3|"},
        {[&] { return m->SendOnlineMessage("bob", 4, "", "Body", -1, false); },
         "f|77|i|777|u|uid42|t|4|l||o|Body|n|bob|"},
        // Line breaks in a text are carried by the request codec and sent as typed.
        {[&] { return m->SendOnlineMessage("bob", 2, "Title", "a\r\nb", -1, false); },
         "f|77|i|777|u|uid42|t|2|l|Title|o|a\r\nb|n|bob|"},
        {[&] { return m->SendDeleteMessage(9); }, "f|78|i|777|u|uid42|m|9|"},
        {[&] { return m->SendGetMySentMessageCount(); }, "f|91|i|777|u|uid42|"},
        {[&] { return m->SendGetMySentMessageHeader(0, 5); }, "f|92|i|777|u|uid42|a|0|c|5|"},
        {[&] { return m->SendReadMySentMessage(3); }, "f|93|i|777|u|uid42|m|3|"},
        {[&] { return m->SendDelMySentMessage(3); }, "f|94|i|777|u|uid42|m|3|"},
    };
    for (const Case& c : cases)
    {
        int result = 0;
        // The id 1 in the reply belongs to none of these requests. Only the outgoing text and the
        // return value matter here, and the same object goes on to send the next case.
        EXPECT_EQ(c.expected, Exchange(*m, c.send, "f|1|r|s|", &result));
        EXPECT_EQ(1, result) << c.expected;
    }
}

TEST_F(ZentraMessageService, RefusedMessagesReachNoServer)
{
    auto m = Make<ZentraMessage>();
    struct Case
    {
        const char* name;
        std::function<int()> send;
    } cases[] = {
        {"type 8 without a recipient", [&] { return m->SendOnlineMessage(nullptr, 8, "", "", -1, false); }},
        {"type 1", [&] { return m->SendOnlineMessage("bob", 1, "Title", "Body", -1, false); }},
        {"empty o", [&] { return m->SendOnlineMessage("bob", 2, "Title", "", -1, false); }},
        {"no o", [&] { return m->SendOnlineMessage("bob", 2, "Title", nullptr, -1, false); }},
        {"no l", [&] { return m->SendOnlineMessage("bob", 2, nullptr, "Body", -1, false); }},
        {"no recipient", [&] { return m->SendOnlineMessage(nullptr, 2, "Title", "Body", -1, false); }},
        {"recipient adding a field",
         [&] { return m->SendOnlineMessage("bob|un|eve", 8, "", "", -1, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int result = -1;
        EXPECT_EQ("", Exchange(*m, c.send, "f|77|r|s|", &result));
        EXPECT_EQ(0, result);
        EXPECT_EQ(std::vector<std::string>{"failure 77 -100"}, m_observer.calls);
    }
    // None of the cases opened a connection, so the checks run before any network work.
    EXPECT_EQ(0, m_server.Accepted());
}

TEST_F(ZentraMessageService, CountTable)
{
    auto m = Make<ZentraMessage>();
    // One token per type bit, in the order 1, 2, 4, 8, 16, 32. The first field of a token is
    // skipped and the next three are the columns 0 to 2. The fourth token is empty and the fifth
    // is one column short.
    Reply(
        *m, [&] { return m->SendGetMessageCount(-1, 0); }, 74, "a^1^2^3|b^4^5^6|c^7^8^9||e^13^14|f^16^17^18");
    struct Case
    {
        int type;
        int column;
        // Type 2, column 1 is the 5 of b^4^5^6. A known type with missing data gives 0, as for 8
        // and for column 2 of 16. An unknown type, a mix of bits such as 3, or a column outside 0
        // to 2 gives -1.
        int count;
    } cases[] = {
        {1, 0, 1},   {1, 2, 3},   {2, 1, 5},   {4, 2, 9},  {8, 0, 0},  {16, 1, 14}, {16, 2, 0},
        {32, 0, 16}, {32, 2, 18}, {64, 0, -1}, {1, 3, -1}, {3, 0, -1}, {1, -1, -1}, {0, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.count, m->getMsgCount(c.type, c.column)) << c.type << "," << c.column;
    // An empty reply sets every counter to 0.
    Reply(
        *m, [&] { return m->SendGetMessageCount(-1, 0); }, 74, "");
    EXPECT_EQ(0, m->getMsgCount(1, 0));
    EXPECT_EQ(0, m->getMsgCount(32, 2));

    Reply(
        *m, [&] { return m->SendGetMySentMessageCount(); }, 91, "17|x");
    // Only the first token counts; the x after it is ignored.
    EXPECT_EQ(17, m->getMySentMsgCount());
}

TEST_F(ZentraMessageService, ReceivedAndSentHeaders)
{
    auto m = Make<ZentraMessage>();
    // The second token is the number of messages and the messages start at the fourth. Their
    // fields are id, type, title, sender, sender number, time and read state.
    Reply(
        *m, [&] { return m->SendGetMessageHeader(-1, 0, 0, 6); }, 75,
        "x|3|y|11^8^Hi^bob^N7^2024-01-02^1|12^2^Yo^amy^N8^2025^0");
    // The length of the list comes from the announced 3, although only two messages follow.
    ASSERT_EQ(3, m->getMsgListCount());
    EXPECT_EQ(11, m->getMsgID(0));
    EXPECT_EQ(8, m->getMsgType(0));
    EXPECT_STREQ("Hi", m->getMsgTitle(0));
    EXPECT_STREQ("bob", m->getMsgSender(0));
    EXPECT_STREQ("N7", m->getMsgSenderNumber(0));
    EXPECT_STREQ("2024-01-02", m->getMsgCreatedTime(0));
    EXPECT_EQ(1, m->getMsgReadState(0));
    EXPECT_EQ(0, m->getMsgReadState(1));
    // Received messages have no recipient lists, so these getters return null even for a valid
    // index.
    EXPECT_EQ(nullptr, m->getMsgDesUserNameList(0));
    EXPECT_EQ(nullptr, m->getMsgDesUserNumberList(0));
    EXPECT_EQ("<null>", Owned(m->getMsgDesUserName(0, 0)));
    // The third message lies past the reply: empty texts and zeros.
    EXPECT_EQ(0, m->getMsgID(2));
    EXPECT_STREQ("", m->getMsgTitle(2));
    // Index 3 is outside the list: numbers then give -1 and texts null, unlike the zeros and empty
    // texts of an entry that exists but was not filled.
    EXPECT_EQ(-1, m->getMsgID(3));
    EXPECT_EQ(nullptr, m->getMsgTitle(-1));

    // Reading a message in the list, then one that is not.
    Reply(
        *m, [&] { return m->SendReadMessage(12); }, 76, "the body|with bars");
    // The body is the whole reply data, so bars inside it do not split it.
    EXPECT_STREQ("the body|with bars", m->getMsgBody());
    EXPECT_EQ(12, m->getCurrentMsgID());
    // Id 12 is the second entry of the list loaded above, hence position 1.
    EXPECT_EQ(1, m->getCurrentMsgPosition());
    Reply(
        *m, [&] { return m->SendReadMessage(99); }, 76, "");
    EXPECT_EQ(-1, m->getCurrentMsgPosition());
    EXPECT_STREQ("", m->getMsgBody());

    Reply(
        *m, [&] { return m->SendGetMySentMessageHeader(0, 6); }, 92,
        "x|2|y|21^Title^N1,N2,N3^al,bo,cy_very_long_name_here^2024|22^Other");
    ASSERT_EQ(2, m->getMsgListCount());
    EXPECT_EQ(21, m->getMsgID(0));
    // Sent messages have neither a type nor a sender, so valid entries report -1 and null here.
    EXPECT_EQ(-1, m->getMsgType(0));
    EXPECT_EQ(0, m->getMsgReadState(0));
    EXPECT_EQ(nullptr, m->getMsgSender(0));
    EXPECT_STREQ("Title", m->getMsgTitle(0));
    EXPECT_STREQ("2024", m->getMsgCreatedTime(0));
    EXPECT_STREQ("N1,N2,N3", m->getMsgDesUserNumberList(0));
    // Picks one entry from the comma-separated list by its index, counted from 0.
    EXPECT_EQ("N2", Owned(m->getMsgDesUserNumber(0, 1)));
    EXPECT_EQ("al", Owned(m->getMsgDesUserName(0, 0)));
    // A single name is cut to 15 characters.
    EXPECT_EQ("cy_very_long_na", Owned(m->getMsgDesUserName(0, 2)));
    // There are only three names, so index 3 gives null. The next check does the same for a
    // message index past the list.
    EXPECT_EQ("<null>", Owned(m->getMsgDesUserName(0, 3)));
    EXPECT_EQ("<null>", Owned(m->getMsgDesUserName(2, 0)));
    EXPECT_STREQ("", m->getMsgDesUserNameList(1));

    // An error reply keeps the list.
    Exchange(
        *m, [&] { return m->SendGetMySentMessageHeader(0, 6); }, "f|92|r|e|3");
    EXPECT_EQ(2, m->getMsgListCount());
}

TEST_F(ZentraMessageService, MalformedHeaderCountsLeaveTheListEmpty)
{
    // A negative count, a count of zero although a message follows, and no count at all.
    for (const char* data : {"x|-1|y|11^8^Hi", "x|0|y|11^8^Hi", ""})
    {
        SCOPED_TRACE(data);
        auto m = Make<ZentraMessage>();
        // Fills the list with one message first, so that the 0 further down shows that the bad
        // reply emptied it.
        Reply(
            *m, [&] { return m->SendGetMessageHeader(-1, 0, 0, 6); }, 75, "x|1|y|11^8^Hi");
        ASSERT_EQ(1, m->getMsgListCount());
        Reply(
            *m, [&] { return m->SendGetMessageHeader(-1, 0, 0, 6); }, 75, data);
        EXPECT_EQ(0, m->getMsgListCount());
        EXPECT_EQ(-1, m->getMsgID(0));
        Reply(
            *m, [&] { return m->SendGetMySentMessageHeader(0, 6); }, 92, data);
        EXPECT_EQ(0, m->getMsgListCount());
    }
}

TEST_F(ZentraMessageService, HeaderCountBeyondTheTokensGivesEmptyMessages)
{
    auto m = Make<ZentraMessage>();
    // The count is taken at its word: one real message is followed by 99999 empty entries.
    Reply(
        *m, [&] { return m->SendGetMessageHeader(-1, 0, 0, 6); }, 75, "x|100000|y|11^8^Hi^Al^77^2024^1");
    ASSERT_EQ(100000, m->getMsgListCount());
    EXPECT_EQ(11, m->getMsgID(0));
    EXPECT_EQ(8, m->getMsgType(0));
    EXPECT_STREQ("Al", m->getMsgSender(0));
    EXPECT_EQ(1, m->getMsgReadState(0));
    // The first and the last of the empty entries.
    for (int i : {1, 99999})
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, m->getMsgID(i));
        EXPECT_EQ(0, m->getMsgType(i));
        EXPECT_STREQ("", m->getMsgTitle(i));
        EXPECT_STREQ("", m->getMsgSenderNumber(i));
        EXPECT_EQ(0, m->getMsgReadState(i));
    }
    EXPECT_EQ(-1, m->getMsgID(100000));
    EXPECT_EQ(nullptr, m->getMsgTitle(100000));

    // The first empty message is the first one whose id is 0.
    Reply(
        *m, [&] { return m->SendReadMessage(0); }, 76, "body");
    // Entry 0 has id 11, so the search for 0 stops at entry 1. An id of 5 matches no entry and
    // gives -1.
    EXPECT_EQ(1, m->getCurrentMsgPosition());
    Reply(
        *m, [&] { return m->SendReadMessage(5); }, 76, "body");
    EXPECT_EQ(-1, m->getCurrentMsgPosition());

    // A sent header reply replaces the large list with three entries. The first has only an id and
    // a title and the other two are empty, yet their type and sender still read as -1 and null, as
    // for any sent message.
    Reply(
        *m, [&] { return m->SendGetMySentMessageHeader(0, 6); }, 92, "x|3|y|21^T");
    ASSERT_EQ(3, m->getMsgListCount());
    EXPECT_STREQ("T", m->getMsgTitle(0));
    EXPECT_STREQ("", m->getMsgDesUserNameList(2));
    EXPECT_EQ(-1, m->getMsgType(2));
    EXPECT_EQ(nullptr, m->getMsgSender(2));
}

} // namespace
