/*
 * Exercises a leaderboard client against scripted service replies, along with its Base64 decoder
 * and its handling of avatar textures. Requests and replies are texts of fields separated by "|":
 * a test sends a request, the fixture feeds back a canned reply, and the test then reads the
 * state, the player's record and the ranking entries. Sending sets an even state from 0 to 8, a
 * matching successful reply moves it to the next odd number, and an error reply moves it to 10.
 * The state left by the last request therefore decides what a reply may change, so the order of
 * the exchanges within a test matters. Most tests run several exchanges on one board, and later
 * expectations build on what earlier replies left behind.
 */
#include "game/mp/ZentraLeaderBoard.h"

#include "engine/core/IDevice.h"
#include "engine/video/CNullDriver.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/ITexture.h"

#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Marks a record slot or an entry count that no reply has filled. The getters hide it by returning
// 0, -1 or a null pointer, so tests that must tell "not received" from a real 0 compare the raw
// members with this value.
const int NR = ZentraLeaderBoard::NOT_RECEIVED;

/// Two ranking entries of seven tokens, every token followed by "|".
const std::string kTwoEntries = "4|anna|FR|900|10|50|20|5|bob|DE|800|9|40|30|";

// Gives each test a fresh board on top of the service fixture, which plays the server and records
// the observer's calls. The avatar tests derive from it as well, so its helpers must not assume
// that a video driver exists.
class ZentraLeaderBoardService : public ZentraServiceTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because Make belongs to it and is called on the next
        // line.
        ZentraServiceTest::SetUp();
        m_board = Make<ZentraLeaderBoard>();
    }

    /// Sends with `send` and answers with "g|<id>|r|s|" + data; returns the record sent.
    std::string Answer(const std::function<int()>& send, const std::string& reply)
    {
        // Exchange also takes an optional pointer for the value returned by the send call. This
        // helper leaves it out, so a test that checks for a refused send has to call Exchange
        // directly.
        return Exchange(*m_board, send, reply);
    }

    /// The player's own ranking received with the data after "s|".
    void ReceiveOwnRanking(const std::string& data)
    {
        // Three zeros make this the player's own ranking (state 4). The same call with a page,
        // such as (1, 10, 0), goes out under the same id 112 but sets state 6, and its reply is
        // then read as a page with entries.
        Answer([&] { return m_board->SendGetRankingTop(0, 0, 0); }, "g|112|r|s|" + data);
    }

    // Copies the first `count` raw slots, so that markers stay visible and whole records can be
    // compared at once. Slot 0 is the position, slots 1 to 7 are xp, mp, kill, death, win, hd and
    // md, slot 8 is cash and slot 24 is un3. `count` must not exceed RECORD_SIZE, as nothing here
    // checks it.
    std::vector<int> Record(int count = ZentraLeaderBoard::RECORD_SIZE) const
    {
        return std::vector<int>(m_board->m_record, m_board->m_record + count);
    }

    // Being a member of the derived fixture, the board is destroyed before the members of the
    // service fixture. Tests may also replace or reset it midway.
    std::unique_ptr<ZentraLeaderBoard> m_board;
};

// Pins the exact text of each request, since field order and names are the contract with the
// server. It also checks the transport and the state that later decides how the reply is handled.
TEST_F(ZentraLeaderBoardService, RequestsCarryTheirFieldsAndSetTheState)
{
    struct Case
    {
        const char* what;
        // Takes the board as an argument so that the table entries capture nothing.
        std::function<int(ZentraLeaderBoard&)> send;
        const char* record;
        // True where the request is expected to go out as a POST: the ranking requests do, the
        // uploads do not.
        bool post;
        int state;
    };
    // The cases share one board, so a state can be left over from the case before. The order makes
    // the changes visible: "score" must bring 8 back to 0, and "all" must bring 2 back to 0.
    const Case cases[] = {
        {"own ranking", [](ZentraLeaderBoard& b) { return b.SendGetRankingTop(0, 0, 0); },
         "g|112|i|777|u|uid42|p|0|x|0|ob|0|", true, 4},
        {"top page", [](ZentraLeaderBoard& b) { return b.SendGetRankingTop(11, 6, 1); },
         "g|112|i|777|u|uid42|p|11|x|6|ob|1|", true, 6},
        {"around", [](ZentraLeaderBoard& b) { return b.SendGetRankingAround(-3, 2); },
         "g|113|i|777|u|uid42|p|-3|ob|2|", true, 8},
        {"score", [](ZentraLeaderBoard& b) { return b.UploadScore(1, 2, 3, 4, 5, 6, 7, nullptr); },
         "g|101|i|777|u|uid42|xp|1|mp|2|kill|3|death|4|win|5|hd|6|md|7|", false, 0},
        {"score with version", [](ZentraLeaderBoard& b) { return b.UploadScore(1, 2, 3, 4, 5, 6, 7, "9b"); },
         "g|101|i|777|u|uid42|xp|1|mp|2|kill|3|death|4|win|5|hd|6|md|7|v|9b|", false, 0},
        {"progress",
         [](ZentraLeaderBoard& b) {
             // The values run from 10 to 26 without repeats, so two swapped arguments would show
             // up in the record. The null version leaves out the "v" field altogether instead of
             // sending it empty.
             return b.UploadProgress(10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                     nullptr);
         },
         "g|101|i|777|u|uid42|cash|10|rwd|11|ar1|12|ar2|13|ar3|14|am1|15|am2|16|am3|17|am4|18|am5|19|am6|20|"
         "am7|21|am8|22|am9|23|un1|24|un2|25|un3|26|",
         false, 2},
        {"all",
         [](ZentraLeaderBoard& b)
         {
             // A combined upload sets state 0 like a plain score, not 2 like progress, so its
             // acknowledgement is handled as that of a score.
             return b.UploadAll(1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                24, 25, 26, "v1");
         },
         "g|101|i|777|u|uid42|xp|1|mp|2|kill|3|death|4|win|5|hd|6|md|7|cash|10|rwd|11|ar1|12|ar2|13|ar3|14|"
         "am1|15|am2|16|am3|17|am4|18|am5|19|am6|20|am7|21|am8|22|am9|23|un1|24|un2|25|un3|26|v|v1|",
         false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a value that is neither 1 (sent) nor 0 (refused), so the check below cannot
        // pass on an untouched variable.
        int result = -1;
        // An answer the component does not act on, so that only the sent state shows.
        EXPECT_EQ(c.record, Exchange(
                                *m_board, [&] { return c.send(*m_board); }, "g|999|r|s|", &result))
            << c.what;
        EXPECT_EQ(1, result) << c.what;
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // "starts with" test.
        EXPECT_EQ(c.post, m_server.Received().rfind("POST ", 0) == 0) << c.what;
        EXPECT_EQ(c.state, m_board->getLeaderboardState()) << c.what;
    }
}

// "|" separates fields, so a user id containing it would be read as extra fields: "me|p|999" would
// bring its own "p". The send must fail before anything reaches the server.
TEST_F(ZentraLeaderBoardService, AUserIdThatWouldAddFieldsIsRefusedBeforeSending)
{
    m_board->SetUID("me|p|999");
    int result = -1;
    // The empty string is the record sent, meaning none was. The canned reply holds position 1, so
    // the position of 0 checked below also shows that the reply was not applied.
    EXPECT_EQ("",
              Exchange(
                  *m_board, [&] { return m_board->SendGetRankingTop(0, 0, 0); }, "g|112|r|s|y|1|", &result));
    EXPECT_EQ(0, result);
    // The observer hears of the refusal exactly once, in the same form as a network failure.
    EXPECT_EQ(std::vector<std::string>{"network error"}, m_observer.calls);
    EXPECT_EQ(0, m_board->getCurrentPlayerLeaderboardPosition());
}

TEST_F(ZentraLeaderBoardService, NothingReceivedReadsAsZero)
{
    EXPECT_EQ(0, m_board->getCurrentPlayerLeaderboardXP());
    EXPECT_EQ(0, m_board->getCurrentPlayerLeaderboardPosition());
    int progress[ZentraLeaderBoard::PROGRESS_SIZE];
    // Filled with a value other than 0, so that the zeros checked below must have been written by
    // the getter.
    std::fill(std::begin(progress), std::end(progress), 5);
    m_board->getCurrentPlayerLeaderboardProgress(progress);
    for (int value : progress)
        EXPECT_EQ(0, value);
    // Without a ranking the country is a null pointer, not an empty string, so callers have to
    // test it before use.
    EXPECT_EQ(nullptr, m_board->getCurrentPlayerLeaderboardCountry());
    EXPECT_EQ(-1, m_board->getLeaderboardSize());
    // A new board already reads 0, the same number a score upload sets, so 0 alone does not prove
    // that an upload is under way.
    EXPECT_EQ(0, m_board->getLeaderboardState());
}

TEST_F(ZentraLeaderBoardService, OwnRankingFillsTheRecord)
{
    // Token 2 is skipped; tokens 4 to 27 are xp .. un3.
    std::string data = "y|12|skipped|DE|";
    // Adds 24 values: token 4 is 100 (xp) and token 27 is 123 (un3). As all of them differ, a
    // value stored one slot off would be noticed.
    for (int value = 100; value < 124; ++value)
        data += std::to_string(value) + "|";
    ReceiveOwnRanking(data);
    EXPECT_EQ(5, m_board->getLeaderboardState());
    // The position goes to slot 0 and the values follow directly. The skipped token and the
    // country take no slot, so token n lands in slot n - 3 from token 4 on.
    std::vector<int> expected{12};
    for (int value = 100; value < 124; ++value)
        expected.push_back(value);
    EXPECT_EQ(expected, Record());
    EXPECT_STREQ("DE", m_board->getCurrentPlayerLeaderboardCountry());
    int xp, mp, kill, death;
    m_board->getCurrentPlayerLeaderboardInfo(xp, mp, kill, death);
    EXPECT_EQ((std::vector<int>{100, 101, 102, 103}), (std::vector<int>{xp, mp, kill, death}));
    // Headshots are slot 6 (100 + 5) and cash is slot 8 (100 + 7). Slot 7, holding 106, is md.
    EXPECT_EQ(105, m_board->getCurrentPlayerLeaderboardHeadshots());
    EXPECT_EQ(107, m_board->getCurrentPlayerLeaderboardCash());
    int progress[ZentraLeaderBoard::PROGRESS_SIZE];
    m_board->getCurrentPlayerLeaderboardProgress(progress);
    // The progress array starts at win, which is slot 5, and runs to the end of the record: 25 - 5
    // = 20 values, from 104 to 123.
    EXPECT_EQ(std::vector<int>(expected.begin() + 5, expected.end()),
              std::vector<int>(std::begin(progress), std::end(progress)));
    // A reply without a rank, or without "y", keeps what was read.
    for (const char* keep : {"y|n|", "n|5|x|FR|1|1|1|1|", ""})
    {
        // The second reply carries a complete-looking block with position 5, yet its leading "n"
        // alone keeps the record from being overwritten.
        ReceiveOwnRanking(keep);
        EXPECT_EQ(expected, Record()) << keep;
    }
    // A negative position forgets everything.
    ReceiveOwnRanking("y|-1|x|FR|1|2|3|");
    // The values 1, 2 and 3 in the same reply are dropped too: a negative position empties all
    // slots and the country, whatever follows it.
    EXPECT_EQ(std::vector<int>(ZentraLeaderBoard::RECORD_SIZE, NR), Record());
    EXPECT_EQ(nullptr, m_board->getCurrentPlayerLeaderboardCountry());
    EXPECT_EQ(0, m_board->getCurrentPlayerLeaderboardXP());
}

TEST_F(ZentraLeaderBoardService, ProgressWithWinReceivedPassesMissingValuesOn)
{
    // Only xp .. md received: win is there, cash onwards are not.
    ReceiveOwnRanking("y|3|x|IT|1|2|3|4|5|6|7|");
    int progress[ZentraLeaderBoard::PROGRESS_SIZE];
    m_board->getCurrentPlayerLeaderboardProgress(progress);
    // Index 0 is win, the fifth value after the country, and index 2 is md, the last value this
    // reply holds. Index 3 would be cash.
    EXPECT_EQ(5, progress[0]);
    EXPECT_EQ(7, progress[2]);
    // Absent tokens read as 0, as every absent reply token does.
    EXPECT_EQ(0, progress[3]);
}

// The server's acknowledgement carries no figures, so the board applies the uploaded ones to its
// own record. That keeps the displayed totals current without another ranking request.
TEST_F(ZentraLeaderBoardService, AcknowledgedScoreUpdatesTheRecord)
{
    // Stored before the upload: xp 1000, mp 10, kill 20, death 5, win 2, hd 30, md 500.
    ReceiveOwnRanking("y|1|x|FR|1000|10|20|5|2|30|500|");
    Answer([&] { return m_board->UploadScore(1500, 1, 7, 2, 1, 3, 42, nullptr); }, "g|101|r|s|");
    EXPECT_EQ(1, m_board->getLeaderboardState());
    // xp and md replaced; matches, kills, deaths, wins and headshots added.
    const std::vector<int> expected{1, 1500, 11, 27, 7, 3, 33, 42};
    // Kills are 20 + 7 = 27 and headshots 30 + 3 = 33. The md falls from 500 to 42, which shows
    // that it is replaced and not kept as a maximum. The position stays 1 until a ranking reply
    // changes it.
    EXPECT_EQ(expected, Record(8));
}

TEST_F(ZentraLeaderBoardService, AcknowledgedScoreCountsFromZeroWhereNothingWasReceived)
{
    Answer(
        [&]
        {
            return m_board->UploadAll(300, 1, 4, 2, 0, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, nullptr);
        },
        "g|101|r|s|");
    EXPECT_EQ(1, m_board->getLeaderboardState());
    // Not 4 - 666666: the marker counts as 0.
    const std::vector<int> expected{NR, 300, 1, 4, 2, 0, 1, 9, NR};
    EXPECT_EQ(expected, Record(9));
    // A second acknowledged upload adds to the counters and replaces xp and md.
    Answer([&] { return m_board->UploadScore(350, 1, 1, 1, 1, 1, 3, nullptr); }, "g|101|r|s|");
    // Kills are 4 + 1 = 5 and deaths 2 + 1 = 3, while xp goes from 300 to 350 and md from 9 to 3.
    const std::vector<int> second{NR, 350, 2, 5, 3, 1, 2, 3};
    EXPECT_EQ(second, Record(8));
}

// Score and progress uploads share id 101, so the reply alone cannot tell which one was
// acknowledged. The board goes by its state: 0 updates the record and moves to 1, 2 just moves to
// 3, and an acknowledgement in state 8 changes nothing.
TEST_F(ZentraLeaderBoardService, UploadAcknowledgementsFollowTheState)
{
    // Progress acknowledged: state 3, record untouched.
    Answer(
        [&] {
            return m_board->UploadProgress(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                           nullptr);
        },
        "g|101|r|s|");
    EXPECT_EQ(3, m_board->getLeaderboardState());
    EXPECT_EQ(std::vector<int>(ZentraLeaderBoard::RECORD_SIZE, NR), Record());
    // An upload's acknowledgement arriving while a ranking request is the last one sent.
    Answer([&] { return m_board->SendGetRankingAround(5, 0); }, "g|101|r|s|");
    // The state must stay at 8, because the ranking reply is still to come and needs that state to
    // be read correctly.
    EXPECT_EQ(8, m_board->getLeaderboardState());
    EXPECT_EQ(std::vector<int>(ZentraLeaderBoard::RECORD_SIZE, NR), Record());
    // A failure of any request: state 10, record kept.
    ReceiveOwnRanking("y|2|x|FR|50|");
    // The rejected upload would have replaced xp 50 with 1. Figures are applied on success only,
    // so the old ones have to survive.
    Answer([&] { return m_board->UploadScore(1, 1, 1, 1, 1, 1, 1, nullptr); }, "g|101|r|e|46|");
    EXPECT_EQ(10, m_board->getLeaderboardState());
    EXPECT_EQ(50, m_board->getCurrentPlayerLeaderboardXP());
    EXPECT_EQ(2, m_board->getCurrentPlayerLeaderboardPosition());
}

// A top page may start with the player's own block, and the number of entries is derived from the
// number of separators. The cases vary both the block and the position already stored, because
// both enter into that calculation.
TEST_F(ZentraLeaderBoardService, TopRankingCountsOnlyTheEntries)
{
    struct Case
    {
        const char* what;
        const char* ownBefore; // own ranking received first, or null
        std::string data;
        // -1 where the reply yields no entry, matching what the size getter returns for an empty
        // board.
        int size;
        int firstPosition;
        int position; // the stored own position afterwards (0 = not received or reset)
    };
    // The pair of entries holds 14 separators. With "n|" in front there are 15, and 15 / 7 = 2.
    // With "y|n|" there are 16, again 2. A block with a rank adds 8, so (22 - 7) / 7 = 2. Without
    // the final separator 14 / 7 is still 2, and a bare "n|" gives 1 / 7 = 0, which reads as -1.
    const Case cases[] = {
        // The count leaves out seven separators whenever the stored own position is 0 or more,
        // whether or not this reply carries the block: (15 - 7) / 7 = 1.
        {"no own block, nothing stored", nullptr, "n|" + kTwoEntries, 2, 4, 0},
        {"no own block, rank stored", "y|9|x|FR|1|", "n|" + kTwoEntries, 1, 4, 9},
        {"own block without rank", nullptr, "y|n|" + kTwoEntries, 2, 4, 0},
        {"own block with rank", nullptr, "y|3|x|SE|700|8|45|25|" + kTwoEntries, 2, 4, 3},
        // A negative own rank is stored as not received: 22 / 7 = 3 entries, the third read from
        // tokens the reply does not hold.
        {"own block with negative rank", "y|9|x|FR|1|", "y|-1|x||0|0|0|0|" + kTwoEntries, 3, 4, 0},
        {"last token without separator", nullptr, "n|" + kTwoEntries.substr(0, kTwoEntries.size() - 1), 2, 4,
         0},
        {"no entries", nullptr, "n|", -1, -1, 0},
        {"unknown first token", nullptr, "x|" + kTwoEntries, -1, -1, 0},
    };
    for (const Case& c : cases)
    {
        // A new board for each case, as a position stored by one case would change the entry count
        // of the next.
        m_board = Make<ZentraLeaderBoard>();
        if (c.ownBefore)
            ReceiveOwnRanking(c.ownBefore);
        Answer([&] { return m_board->SendGetRankingTop(1, 10, 0); }, "g|112|r|s|" + c.data);
        // Even a reply without entries or with an unknown first token counts as an answer, so
        // state 7 does not promise that there is anything to show.
        EXPECT_EQ(7, m_board->getLeaderboardState()) << c.what;
        EXPECT_EQ(c.size, m_board->getLeaderboardSize()) << c.what;
        EXPECT_EQ(c.firstPosition, m_board->getLeaderboardEntryPlayerPosition(0)) << c.what;
        EXPECT_EQ(c.position, m_board->getCurrentPlayerLeaderboardPosition()) << c.what;
    }
    // The own block's values and the entries' fields.
    m_board = Make<ZentraLeaderBoard>();
    // The own block takes eight tokens: flag, position, a skipped one, country, xp, mp, kill and
    // death. The first entry starts right after it.
    Answer([&] { return m_board->SendGetRankingTop(1, 10, 0); },
           "g|112|r|s|y|3|x|SE|700|8|45|25|" + kTwoEntries);
    int xp, mp, kill, death;
    m_board->getCurrentPlayerLeaderboardInfo(xp, mp, kill, death);
    EXPECT_EQ((std::vector<int>{700, 8, 45, 25}), (std::vector<int>{xp, mp, kill, death}));
    EXPECT_STREQ("SE", m_board->getCurrentPlayerLeaderboardCountry());
    const char* name = nullptr;
    int position, matches;
    // ASSERT, because the checks below read the name and numbers that a successful call fills in.
    // Indices count from 0, so 1 is the second entry.
    ASSERT_TRUE(m_board->getLeaderboardEntry(1, name, position, xp, matches, kill, death));
    EXPECT_STREQ("bob", name);
    EXPECT_EQ((std::vector<int>{5, 800, 9, 40, 30}), (std::vector<int>{position, xp, matches, kill, death}));
    EXPECT_STREQ("DE", m_board->getLeaderboardEntryPlayerCountry(1));
    EXPECT_STREQ("anna", m_board->getLeaderboardEntryPlayerName(0));
}

TEST_F(ZentraLeaderBoardService, RankingAroundAndEntryBounds)
{
    // 14 tokens, 13 separators.
    Answer([&] { return m_board->SendGetRankingAround(5, 0); },
           "g|113|r|s|" + kTwoEntries.substr(0, kTwoEntries.size() - 1));
    // A reply to this request has no leading flag and no own block; entries start at its first
    // token.
    EXPECT_EQ(9, m_board->getLeaderboardState());
    // Dividing the separators alone would give 13 / 7 = 1, so the last token has to count even
    // though no separator follows it. ASSERT, since the index checks below rely on two entries.
    ASSERT_EQ(2, m_board->getLeaderboardSize());
    EXPECT_EQ(5, m_board->getLeaderboardEntryPlayerPosition(1));
    const char* name = nullptr;
    int a, b, c, d, e;
    // One below the first index, the first one past the end, and one far beyond it. Each getter
    // must refuse them in its own way: false, a null pointer, -1 or an empty avatar.
    for (int outside : {-1, 2, 1000})
    {
        EXPECT_FALSE(m_board->getLeaderboardEntry(outside, name, a, b, c, d, e)) << outside;
        EXPECT_EQ(nullptr, m_board->getLeaderboardEntryPlayerName(outside)) << outside;
        EXPECT_EQ(nullptr, m_board->getLeaderboardEntryPlayerCountry(outside)) << outside;
        EXPECT_EQ(-1, m_board->getLeaderboardEntryPlayerPosition(outside)) << outside;
        EXPECT_FALSE(m_board->getLeaderboardEntryAvatar(outside)) << outside;
    }
    // A reply of fewer than seven tokens holds no entry.
    Answer([&] { return m_board->SendGetRankingAround(5, 0); }, "g|113|r|s|1|a|b|");
    EXPECT_EQ(-1, m_board->getLeaderboardSize());
    // The raw count is 0 here but the getter reports -1, so callers cannot tell an empty reply
    // from none at all.
    EXPECT_EQ(0, m_board->m_size);

    Answer([&] { return m_board->SendGetRankingAround(5, 0); }, "g|113|r|s|" + kTwoEntries);
    ASSERT_EQ(2, m_board->getLeaderboardSize());
    m_board->clearLeaderboard();
    EXPECT_EQ(-1, m_board->getLeaderboardSize());
    // Clearing restores the marker instead of 0, which puts the count back to "not received".
    EXPECT_EQ(NR, m_board->m_size);
}

TEST_F(ZentraLeaderBoardService, LongTokensAreCutTo63Bytes)
{
    // Longer than the limit, as is the country below, so both text columns are tested in one
    // reply.
    const std::string longName(100, 'n');
    Answer([&] { return m_board->SendGetRankingAround(1, 0); },
           "g|113|r|s|1|" + longName + "|" + std::string(80, 'c') + "|1|2|3|4|");
    ASSERT_EQ(1, m_board->getLeaderboardSize());
    EXPECT_EQ(std::string(63, 'n'), m_board->getLeaderboardEntryPlayerName(0));
    EXPECT_EQ(std::string(63, 'c'), m_board->getLeaderboardEntryPlayerCountry(0));
    // The last field still reads 4: cutting a long token must not shift the tokens after it.
    EXPECT_EQ(4, m_board->m_deaths[0]);
}

// The decoder is static, so these tests need neither a board nor the service fixture.
TEST(ZentraLeaderBoardBase64, DecodesAsTheStandardAlphabet)
{
    // Texts made with python3: base64.b64encode(bytes(range(0, 256, 5))), b"Man", b"Ma", b"M".
    std::vector<unsigned char> every5;
    // Gives 52 bytes, from 0 to 255. The matching text has 72 characters, two of them padding: 72
    // * 3 / 4 - 2 = 52.
    for (int value = 0; value < 256; value += 5)
        every5.push_back(static_cast<unsigned char>(value));
    struct Case
    {
        std::string text;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"AAUKDxQZHiMoLTI3PEFGS1BVWl9kaW5zeH2Ch4yRlpugpaqvtLm+w8jN0tfc4ebr8PX6/w==", every5},
        {"TWFu", {'M', 'a', 'n'}},
        {"TWE=", {'M', 'a'}},
        {"TQ==", {'M'}},
        {"AB+/", {0x00, 0x1f, 0xbf}},
        // Characters outside the alphabet decode as 0 ("*" in place of "W": 22 becomes 0).
        {"T*Fu", {0x4c, 0x01, 0x6e}},
    };
    // Starts null and is passed to each call again. The decoder releases the array it is given and
    // stores a new one, so a single delete[] after the loop frees the last result.
    unsigned char* out = nullptr;
    int length = -5;
    for (const Case& c : cases)
    {
        ZentraLeaderBoard::Base64_decode(c.text.c_str(), static_cast<int>(c.text.size()), out, length);
        ASSERT_EQ(static_cast<int>(c.bytes.size()), length) << c.text;
        EXPECT_EQ(c.bytes, std::vector<unsigned char>(out, out + length)) << c.text;
    }
    delete[] out;
}

// The announced count is length * 3 / 4, rounded down, less the trailing "=" signs and not below
// 0. "TWFuTQ" gives 18 / 4 = 4 bytes, the fourth coming from "TQ" without its padding.
TEST(ZentraLeaderBoardBase64, OddLengthsStayWithinTheAnnouncedCount)
{
    struct Case
    {
        const char* text;
        int length;
        int outLength;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {nullptr, 4, -1, {}},
        {"TWFu", -1, -1, {}},
        {"", 0, 0, {0}},                  // one byte holding 0
        {"TWFuT", 5, 3, {'M', 'a', 'n'}}, // 5 * 3 / 4 = 3; the stray fifth character writes nothing
        {"T", 1, 0, {}},
        {"==", 2, 0, {}}, // 1 - 2 would be -1
        {"TWFuTQ", 6, 4, {'M', 'a', 'n', 'M'}},
    };
    for (const Case& c : cases)
    {
        unsigned char* out = new unsigned char[3]; // an earlier array, freed by the call
        int length = 99;
        ZentraLeaderBoard::Base64_decode(c.text, c.length, out, length);
        EXPECT_EQ(c.outLength, length) << (c.text ? c.text : "null");
        if (c.outLength < 0)
        {
            // A null text or a negative length still releases the earlier array and leaves a null
            // pointer, so there is nothing to delete before moving on.
            EXPECT_EQ(nullptr, out);
            continue;
        }
        ASSERT_NE(nullptr, out);
        // For the empty text the count is 0, yet one byte holding 0 is allocated, so that byte is
        // compared. "T" and "==" also report 0, but there no byte is looked at.
        const std::size_t shown =
            c.outLength == 0 && c.length == 0 ? 1 : static_cast<std::size_t>(c.outLength);
        EXPECT_EQ(c.bytes, std::vector<unsigned char>(out, out + shown)) << c.text;
        delete[] out;
    }
}

// Adds a null video driver, whose texture manager works without a display. Avatars can then be
// registered by name and checked after the board lets go of them.
class ZentraLeaderBoardAvatarTest : public ZentraLeaderBoardService
{
protected:
    ZentraLeaderBoardAvatarTest()
        : m_driver(new vitrel::video::CNullDriver(static_cast<vitrel::IDevice*>(nullptr)))
    {
    }

    // The board's textures refer to the driver: the board goes first.
    ~ZentraLeaderBoardAvatarTest() override { m_board.reset(); }

    // Adds a small texture to the manager under `name`. The names must differ within a test, as
    // Registered looks textures up by name.
    boost::intrusive_ptr<vitrel::video::ITexture> MakeTexture(const char* name)
    {
        return Textures().addTexture(vitrel::core::dimension2d<int>(2, 2), name, vitrel::video::R8G8B8A8,
                                     false);
    }

    bool Registered(const char* name)
    {
        return Textures().getRegistry().getId(name) != vitrel::video::CTextureManager::CRegistry::InvalidId;
    }

    vitrel::video::CTextureManager& Textures() { return *m_driver->getTextureManager(); }

    // Members of this class are destroyed before those of the base fixture, which holds the board.
    // Without the reset in the destructor, the board would still hold textures when this reference
    // to the driver is dropped.
    boost::intrusive_ptr<vitrel::video::CNullDriver> m_driver;
};

TEST_F(ZentraLeaderBoardAvatarTest, DroppedAvatarsLeaveTheTextureManager)
{
    auto first = MakeTexture("avatar");
    m_board->setCurrentPlayerLeaderboardAvatar(first);
    EXPECT_EQ(first, m_board->getCurrentPlayerLeaderboardAvatar());
    ASSERT_TRUE(Registered("avatar"));
    // A new avatar: the old one leaves the registry so that "avatar" loads afresh.
    auto second = MakeTexture("avatar2");
    m_board->setCurrentPlayerLeaderboardAvatar(second);
    // `first` still holds the texture here, so its name has gone because the board removed it from
    // the registry, not because the last reference disappeared.
    EXPECT_FALSE(Registered("avatar"));
    EXPECT_EQ(second, m_board->getCurrentPlayerLeaderboardAvatar());
    // An empty argument only drops the held one.
    m_board->setCurrentPlayerLeaderboardAvatar(nullptr);
    EXPECT_FALSE(Registered("avatar2"));
    EXPECT_FALSE(m_board->getCurrentPlayerLeaderboardAvatar());

    Answer([&] { return m_board->SendGetRankingAround(5, 0); }, "g|113|r|s|" + kTwoEntries);
    auto entry = MakeTexture("entry1");
    m_board->setLeaderboardEntryAvatar(1, entry);
    // Unlike the player's own avatar, an entry's avatar is not dropped by an empty argument. Here
    // that happens through clearLeaderboard.
    m_board->setLeaderboardEntryAvatar(1, nullptr);               // changes nothing
    m_board->setLeaderboardEntryAvatar(7, MakeTexture("entry7")); // no such entry
    EXPECT_EQ(entry, m_board->getLeaderboardEntryAvatar(1));
    EXPECT_FALSE(m_board->getLeaderboardEntryAvatar(0));
    m_board->clearLeaderboard();
    EXPECT_FALSE(Registered("entry1"));
    // The destructor drops the player's avatar too.
    m_board->setCurrentPlayerLeaderboardAvatar(MakeTexture("avatar3"));
    // Destroys the board early, while the driver is still there to be asked about the registry.
    // The fixture's destructor then resets an empty pointer, which does nothing.
    m_board.reset();
    EXPECT_FALSE(Registered("avatar3"));
}

} // namespace
