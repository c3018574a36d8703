// Signing in reconciles the saved progress, its achievements and the multiplayer profile with the
// player's leaderboard record through the game's own shop services, and uploads what this device
// holds that the leaderboard lacks.

#include "game/mp/COnline.h"
#include "game/mp/MpManager.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/MpProfile.h"
#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"

#include "SaveFolderFixture.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using Totals = std::vector<int>; // experience, matches, kills, deaths, wins, headshots, won types

/// The scripted leaderboard server of the web-component tests, run beside the save folder.
class SignInBoardServer : public ZentraServiceTest
{
public:
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    using ZentraServiceTest::Exchange;
    using ZentraServiceTest::Make;
    void TestBody() override {}
};

class SignInSyncTest : public SaveFolderFixture
{
protected:
    void SetUp() override
    {
        SaveFolderFixture::SetUp();
        m_server.Start();
        std::strcpy(m_manager.m_userName, "anna");
        m_manager.m_online = new COnline("uid42", 777);
        delete m_manager.m_online->m_leaderBoard;
        m_board = m_server.Make<ZentraLeaderBoard>().release();
        m_manager.m_online->m_leaderBoard = m_board;
    }
    void TearDown() override
    {
        delete m_manager.m_online;
        m_manager.m_online = nullptr;
        m_server.Stop();
        SaveFolderFixture::TearDown();
    }

    /// The player's own record as the ranking reply leaves it; every value not received when
    /// the leaderboard does not rank the player.
    void SetRecord(bool received, const Totals& totals, int cash, int reward, int high, int low)
    {
        for (int& value : m_board->m_record)
            value = received ? 0 : ZentraLeaderBoard::NOT_RECEIVED;
        if (!received)
            return;
        m_board->m_record[ZentraLeaderBoard::RECORD_POSITION] = 5;
        for (int i = 0; i < 7; ++i)
            m_board->m_record[ZentraLeaderBoard::RECORD_XP + i] = totals[i];
        m_board->m_record[ZentraLeaderBoard::RECORD_CASH] = cash;
        m_board->m_record[ZentraLeaderBoard::RECORD_RWD] = reward;
        m_board->m_record[ZentraLeaderBoard::RECORD_UN1 + 1] = high;
        m_board->m_record[ZentraLeaderBoard::RECORD_UN1 + 2] = low;
    }
    Totals Record() const
    {
        return Totals(m_board->m_record + ZentraLeaderBoard::RECORD_XP,
                      m_board->m_record + ZentraLeaderBoard::RECORD_XP + 7);
    }
    void SetProfile(const Totals& t)
    {
        m_profile.m_iExperience = t[0];
        m_profile.m_iMatchesPlayed = t[1];
        m_profile.m_iKills = t[2];
        m_profile.m_iDeaths = t[3];
        m_profile.m_iMatchesWon = t[4];
        m_profile.m_iHeadshots = t[5];
        m_profile.m_iWonGameTypes = t[6];
    }
    Totals Profile() const
    {
        return {m_profile.m_iExperience,  m_profile.m_iMatchesPlayed, m_profile.m_iKills,
                m_profile.m_iDeaths,      m_profile.m_iMatchesWon,    m_profile.m_iHeadshots,
                m_profile.m_iWonGameTypes};
    }
    std::vector<int> Unlocked()
    {
        std::vector<int> unlocked;
        for (int i = 0; i < CTrophyManager::TROPHY_COUNT; ++i)
            if (m_progress.GetTrophyManager()->m_unlocked[i])
                unlocked.push_back(i);
        return unlocked;
    }

    CGameProgress m_progress;
    MpProfile m_profile;
    ZentraManager m_manager;
    MpManager m_mp;
    SignInBoardServer m_server;
    ZentraLeaderBoard* m_board = nullptr;
};

std::string ProgressFields(int cash, int reward, int high, int low)
{
    return "cash|" + std::to_string(cash) + "|rwd|" + std::to_string(reward) +
           "|ar1|0|ar2|0|ar3|0|am1|0|am2|0|am3|0|am4|0|am5|0|am6|0|am7|0|am8|0|am9|0|un1|0|un2|" +
           std::to_string(high) + "|un3|" + std::to_string(low) + "|";
}

// The online record: 1000 experience, 10 matches, 50 kills, 40 deaths, 3 wins, 7 headshots, won
// types 1, cash 250 and reward 3, achievements 0 (bit 0 of un3) and 30 (bit 16 of un2). This
// device: achievement 1 and a career ahead of the record or behind it. Every reconciliation resets
// the loadout (the economy keeps no online copy) and reloads the achievements' counters from the
// profile; the score upload sends experience and won types as they are and the counts by what
// they were raised, which the acknowledgement adds to the record.
TEST_F(SignInSyncTest, TheMergesDecideWhatIsUploadedAndWhatThisDeviceKeeps)
{
    struct Case
    {
        const char* what;
        const char* storedTag; // "" = never reconciled on this device
        bool received;         // the leaderboard ranks the player
        Totals profile;
        std::vector<int> localAchievements;
        std::string upload; // after the common start; "" = none
        Totals profileAfter;
        std::vector<int> achievementsAfter;
        Totals recordAfter; // once the upload is acknowledged
    };
    const Totals online = {1000, 10, 50, 40, 3, 7, 1};
    const Totals ahead = {1500, 12, 50, 45, 3, 9, 1};
    const Totals behind = {900, 8, 40, 30, 2, 5, 1};
    const int bit30 = 1 << 16;
    const Case cases[] = {
        {"first reconciliation here: both sides merge, everything goes up",
         "",
         true,
         ahead,
         {1},
         "xp|1500|mp|2|kill|0|death|5|win|0|hd|2|md|1|" + ProgressFields(250, 3, bit30, 3),
         ahead,
         {0, 1, 30},
         ahead},
        {"first reconciliation, career behind: only the progress goes up, the profile stays",
         "",
         true,
         behind,
         {},
         ProgressFields(250, 3, bit30, 1),
         behind,
         {0, 30},
         online},
        {"the same account again: the profile takes the record, the achievements go up",
         "anna",
         true,
         ahead,
         {1},
         ProgressFields(250, 3, bit30, 3),
         online,
         {1},
         online},
        {"another account's copy: the online copy replaces this device's, nothing goes up",
         "bob",
         true,
         ahead,
         {1},
         "",
         online,
         {0, 30},
         online},
        {"unranked, reconciled before: the career is kept and goes up whole",
         "anna",
         false,
         ahead,
         {1},
         "xp|1500|mp|12|kill|50|death|45|win|3|hd|9|md|1|" + ProgressFields(0, 0, 0, 2),
         ahead,
         {1},
         ahead},
        {"unranked on another account: the achievements are the record's, the score goes up",
         "bob",
         false,
         ahead,
         {1},
         "xp|1500|mp|12|kill|50|death|45|win|3|hd|9|md|1|",
         ahead,
         {},
         ahead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_progress.Reset();
        std::memcpy(m_progress.m_syncTag, c.storedTag, std::strlen(c.storedTag));
        m_progress.GetTrophyManager()->m_bFresh = c.storedTag[0] == '\0';
        for (int index : c.localAchievements)
            m_progress.GetTrophyManager()->m_unlocked[index] = 1;
        SetProfile(c.profile);
        m_profile.m_iPrimaryWeapon = 5030;
        m_profile.m_iSecondaryWeapon = 9060;
        m_profile.m_iSkill = 17;
        SetRecord(c.received, online, 250, 3, bit30, 1);
        std::remove((m_saveFolder + "/mpprofile.sav").c_str());

        int uploaded = -1;
        const std::string sent = m_server.Exchange(
            *m_board, [&] { return m_mp.SyncProgress() ? 1 : 0; }, "g|101|r|s|", &uploaded);
        EXPECT_EQ(sent, c.upload.empty() ? "" : "g|101|i|777|u|uid42|" + c.upload);
        EXPECT_EQ(uploaded, c.upload.empty() ? 0 : 1);
        EXPECT_EQ(Record(), c.recordAfter);
        EXPECT_EQ(Profile(), c.profileAfter);
        EXPECT_EQ(Unlocked(), c.achievementsAfter);
        EXPECT_EQ(std::strncmp(m_progress.m_syncTag, "anna", CGameProgress::SYNC_TAG_SIZE), 0);

        EXPECT_EQ(m_profile.m_iPrimaryWeapon, 5026);
        EXPECT_EQ(m_profile.m_iSecondaryWeapon, 9053);
        EXPECT_EQ(m_profile.m_iSkill, 0);
        EXPECT_TRUE(Exists("mpprofile.sav"));
        const CTrophyManager* trophies = m_progress.GetTrophyManager();
        EXPECT_EQ(trophies->m_iMatchesPlayed, c.profileAfter[1]);
        EXPECT_EQ(trophies->m_iMpKills, c.profileAfter[2]);
        EXPECT_EQ(trophies->m_iMatchesWon, c.profileAfter[4]);
        EXPECT_EQ(trophies->m_iMpHeadshots, c.profileAfter[5]);
        EXPECT_EQ(trophies->m_iWonGameTypes, c.profileAfter[6]);
    }
}

// A total the leaderboard holds as a large negative number: the count the score upload adds is
// 100 - (-2147483648), which does not fit, so it is sent as the largest count rather than wrapped.
TEST_F(SignInSyncTest, ANegativeTotalFromTheLeaderboardDoesNotWrapTheUploadedCount)
{
    const int bit30 = 1 << 16;
    SetRecord(true, {1000, 10, std::numeric_limits<int>::min(), 40, 3, 7, 1}, 250, 3, bit30, 1);
    SetProfile({1500, 12, 100, 45, 3, 9, 1});
    const std::string sent = m_server.Exchange(
        *m_board, [&] { return m_mp.SyncProgress() ? 1 : 0; }, "g|101|r|s|");
    EXPECT_EQ(sent, "g|101|i|777|u|uid42|xp|1500|mp|2|kill|2147483647|death|5|win|0|hd|2|md|1|" +
                        ProgressFields(250, 3, bit30, 1));
}

} // namespace
