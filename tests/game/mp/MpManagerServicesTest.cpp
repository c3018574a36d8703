/*
 * Checks what a match manager decides without a network: whether a gain crosses a level, who won,
 * what is handed to the saved progress, and when a game counts as multiplayer. RecordingShop turns
 * each finished match into one line of text, so that a case can compare the whole result at once.
 * The fixture installs this shop globally and lends the manager two players that it owns itself. A
 * last test reads the leaderboard's experience without any server.
 */
#include "game/mp/CLobbySkin.h"
#include "game/mp/COnline.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/objects/IShopServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"
#include "tests/support/services/NullHealthAndMatch.h"

namespace
{

// Levels: 2 from 80, 3 from 200, 4 from 400, 5 from 600, 6 from 800; 72 from 655200.
TEST(MpManagerServicesTest, LevelUpIsAHigherLevelOfTheTotalAfterTheGain)
{
    struct Case
    {
        int before;
        int gain;
        bool levelUp;
    };
    // The level before is compared with the level of the sum. 80 + 119 = 199 stays at level 2 and
    // 80 + 120 = 200 reaches 3; 500 + 300 = 800 climbs from 4 to 6, and two levels count as one
    // rise. From 655200 on, another 100000 brings no higher level.
    for (const Case& c : {Case{79, 1, true}, Case{0, 79, false}, Case{80, 119, false}, Case{80, 120, true},
                          Case{500, 300, true}, Case{655200, 100000, false}, Case{655199, 1, true}})
        EXPECT_EQ(MpManager::MP_CheckLevelUp(c.before, c.gain), c.levelUp) << c.before << " + " << c.gain;
}

/// Records what a finished match hands to the saved progress.
class RecordingShop : public CNullShopServices
{
public:
    const char* GetMpNickname() override { return "Nick"; }
    void RecordMpMatch(bool won, int gameType, int experience, int kills, int deaths,
                       bool countMatch) override
    {
        // Order of the line: won, game type, experience, kills, deaths, match counted. "1 2 900 1
        // 0 1" is thus a won team game with one kill and no deaths.
        records.push_back(std::to_string(won) + " " + std::to_string(gameType) + " " +
                          std::to_string(experience) + " " + std::to_string(kills) + " " +
                          std::to_string(deaths) + " " + std::to_string(countMatch));
    }
    std::vector<std::string> records;
};

class MpManagerStatisticsTest : public testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        m_previous = IShopServices::Get();
        IShopServices::Set(&m_shop);
        // Team numbers start at 1 and score slots at 0, so the local player's team 1 scores in
        // m_teamScore[0].
        m_local.m_team = 1;
        m_other.m_team = 2;
        m_local.m_experience = 900;
        m_mp.m_players = {&m_local, &m_other};
        m_mp.m_localPlayerIndex = 0;
    }
    void TearDown() override
    {
        // The players are fixture members, destroyed before m_mp, so the manager must let go of
        // their addresses here.
        m_mp.m_players.clear();
        IShopServices::Set(m_previous);
    }

    MpManager m_mp;
    MpPlayer m_local{0, 0};
    MpPlayer m_other{1, 0};
    RecordingShop m_shop;
    IShopServices* m_previous = nullptr;
};

// Team game: strictly more team kills; deathmatch: nobody with more kills (a tie counts for the
// local player); a match that did not end normally is never won and not counted.
TEST_F(MpManagerStatisticsTest, RecordsTheResultOnceWithTheWinDecision)
{
    struct Case
    {
        int gameType;
        int team1;
        int team2;
        int localKills;
        int otherKills;
        bool endedNormally;
        const char* record;
    };
    // The first two cases set kills against the team score: one kill to nine still wins at 5 to 4,
    // and nine to one loses at 5 to 5. The last case leads 4 to 0 but did not end normally, so win
    // and count are both 0 while the 900 experience is still passed on.
    const Case cases[] = {
        {2, 5, 4, 1, 9, true, "1 2 900 1 0 1"},  {2, 5, 5, 9, 1, true, "0 2 900 9 0 1"},
        {1, 0, 0, 4, 4, true, "1 1 900 4 0 1"},  {1, 0, 0, 3, 4, true, "0 1 900 3 0 1"},
        {1, 0, 0, 4, 0, false, "0 1 900 4 0 0"},
    };
    for (const Case& c : cases)
    {
        m_shop.records.clear();
        // Clears the recorded flag that the previous case left set.
        m_mp.MP_BeginCommunication();
        EXPECT_FALSE(m_mp.m_bStatisticsRecorded);
        m_mp.m_gameType = c.gameType;
        m_mp.m_teamScore[0] = c.team1;
        m_mp.m_teamScore[1] = c.team2;
        m_local.m_kills = c.localKills;
        m_other.m_kills = c.otherKills;
        m_mp.m_bMatchEndedNormally = c.endedNormally;
        m_mp.MP_UpdatePlayerStatistics();
        EXPECT_EQ(m_shop.records, std::vector<std::string>{c.record});
        EXPECT_TRUE(m_mp.m_bStatisticsRecorded);
    }
}

TEST_F(MpManagerStatisticsTest, WithoutALocalPlayerNothingIsRecorded)
{
    // Index 5 lies past the two players, so the manager finds no local one and has to return
    // without a record.
    m_mp.m_localPlayerIndex = 5;
    m_mp.MP_UpdatePlayerStatistics();
    EXPECT_TRUE(m_shop.records.empty());
}

// Setting a match up makes it a multiplayer game until its communication ends; the music resumes
// into its cycle.
TEST_F(MpManagerStatisticsTest, MatchSetUpMakesAMultiplayerGameUntilItsCommunicationEnds)
{
    EXPECT_FALSE(m_mp.IsMultiplayerGame());
    // Set by hand so that the check below proves that starting a match clears it.
    m_mp.m_bStatisticsRecorded = true;
    m_mp.MP_BeginCommunication();
    EXPECT_TRUE(m_mp.IsMultiplayerGame());
    EXPECT_FALSE(m_mp.m_bStatisticsRecorded);
    m_mp.MP_ResumeMusic();
    EXPECT_EQ(m_mp.m_musicState, MpManager::MUSIC_RESUMED);
    // A menu background level outranks a running match: the game is not multiplayer although
    // communication has begun.
    MpManager::s_isMenuBackgroundLevel = []() { return true; };
    EXPECT_FALSE(m_mp.IsMultiplayerGame());
    // The hook is static and would otherwise stay in force for later tests.
    MpManager::s_isMenuBackgroundLevel = nullptr;
    m_mp.MP_EndCommunication();
    EXPECT_FALSE(m_mp.IsMultiplayerGame());
}

TEST(ZentraLeaderBoardTest, ExperienceReadsZeroUntilTheRecordHasIt)
{
    COnline online("uid", 0);
    EXPECT_EQ(online.m_leaderBoard->getCurrentPlayerLeaderboardXP(), 0);
    // Written straight into the record, as a reply from the server would leave it, to show that
    // the getter passes a stored total through unchanged.
    online.m_leaderBoard->m_record[ZentraLeaderBoard::RECORD_XP] = 1234;
    EXPECT_EQ(online.m_leaderBoard->getCurrentPlayerLeaderboardXP(), 1234);
}

} // namespace
