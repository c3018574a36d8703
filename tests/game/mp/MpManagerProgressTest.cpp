/*
 * Checks how MpManager moves multiplayer totals between the saved profile and the online
 * leaderboard, both in a progress sync and at the end of a match. ProgressShop plays the saved
 * data and logs calls in order, while the fixture puts a leaderboard wired to a scripted server
 * into the online manager. A case fills the record and the profile, runs the action through
 * Upload, then compares the request text, the resulting profile and the call log. The last test
 * takes the route without a leaderboard, where the shop is asked to add the match itself.
 */
#include "game/mp/COnline.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/ZentraLeaderBoard.h"
#include "game/mp/ZentraManager.h"
#include "game/objects/IShopServices.h"
#include "tests/extern/Zentra/src/Online/Common/ServiceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "tests/support/services/CNullShopServices.h"
#include "tests/support/services/NullHealthAndMatch.h"

namespace
{

// Marks a total the server has not sent. It must not enter the sums as a number, which the cases
// built from Totals(7, NR) check.
const int NR = ZentraLeaderBoard::NOT_RECEIVED;
using Totals = std::vector<int>; // experience, matches, kills, deaths, wins, headshots, won types

/// Saved progress and profile kept in memory. The profile's reconciliation follows the profile's
/// rule: merging raises each online value below the profile's, otherwise the profile takes them.
class ProgressShop : public CNullShopServices
{
public:
    // Hands back the achievements' running headshot total, not this match's gain. The match test
    // returns 32 against a profile of 30 and expects hd|2 in the upload.
    bool EndMpMatchAchievements(bool won, int gameType, int& headshots, int& wonTypes) override
    {
        calls.push_back("achievements " + std::to_string(won) + " " + std::to_string(gameType));
        headshots = achievementHeadshots;
        wonTypes = achievementWonTypes;
        return true;
    }
    bool GetMpProfileTotals(int (&totals)[7]) override
    {
        // Copies the whole vector into a seven-entry array, so profile must hold exactly seven
        // values.
        std::copy(profile.begin(), profile.end(), totals);
        return true;
    }
    void SetMpProfileTotals(const int (&totals)[7]) override
    {
        profile.assign(totals, totals + 7);
        calls.push_back("profile saved");
    }
    bool IsProgressSynced() override { return synced; }
    bool SyncProgressValues(const char* tag, int (&values)[17]) override
    {
        calls.push_back(std::string("progress sync ") + tag);
        // Set here so that the order of questions matters: IsProgressSynced has to be read before
        // this call. Read afterwards, a first sync would look like a later one, and a profile that
        // is ahead would be overwritten instead of merged.
        synced = true;
        // The achievements' union comes back in the last value.
        values[16] |= progressBits;
        return progressBits != 0;
    }
    // Returns whether merging raised a value, which tells the manager that the profile has
    // something to upload. Merging changes the caller's values and leaves the profile alone, so a
    // profile that is behind stays behind in the "progress ahead only" case. Without merging, the
    // profile is replaced and nothing counts as raised.
    bool SyncMpProfile(bool merge, int (&values)[7]) override
    {
        if (!merge)
        {
            profile.assign(values, values + 7);
            return false;
        }
        bool raised = false;
        for (int i = 0; i < 7; ++i)
            if (values[i] < profile[i])
            {
                values[i] = profile[i];
                raised = true;
            }
        return raised;
    }
    void ReloadMpCounters() override { calls.push_back("reload"); }
    // Leaves the game type and the last flag out of the log; the statistics test of the services
    // file covers those two.
    void RecordMpMatch(bool won, int, int experience, int kills, int deaths, bool) override
    {
        calls.push_back("local record " + std::to_string(won) + " " + std::to_string(experience) + " " +
                        std::to_string(kills) + " " + std::to_string(deaths));
    }

    Totals profile = Totals(7, 0);
    bool synced = false;
    int progressBits = 0;
    int achievementHeadshots = 0;
    int achievementWonTypes = 0;
    std::vector<std::string> calls;
};

/// A signed-in player: the online manager holds a leaderboard that talks to the scripted server.
class MpManagerProgressTest : public ZentraServiceTest
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        ZentraServiceTest::SetUp();
        // The shop is global to the process, so the previous one is kept for TearDown to put back.
        m_previousShop = IShopServices::Get();
        IShopServices::Set(&m_shop);
        m_manager.m_online = new COnline("uid42", 777);
        // COnline arrives with a leaderboard of its own, which is freed here before the pointer is
        // replaced by one that Exchange can drive.
        delete m_manager.m_online->m_leaderBoard;
        // release() gives up ownership to the online object's side; m_board remains a plain second
        // pointer through which tests read and fill the record.
        m_board = Make<ZentraLeaderBoard>().release();
        m_manager.m_online->m_leaderBoard = m_board;
        // Kind 1 selects the leaderboard route; the last test switches to 2 to leave it.
        m_mp.m_transportKind = 1;
        m_mp.m_gameType = 1;
        m_mp.m_players = {&m_local, &m_other};
        m_mp.m_localPlayerIndex = 0;
    }
    void TearDown() override
    {
        // The list holds addresses of fixture members. Members are destroyed in reverse order, so
        // m_local and m_other go before m_mp, which must not be left pointing at them.
        m_mp.m_players.clear();
        IShopServices::Set(m_previousShop);
        ZentraServiceTest::TearDown();
    }
    /// The player's record as the leaderboard holds it: xp .. md, progress values 0.
    void SetRecord(const Totals& totals)
    {
        for (int i = 0; i < 7; ++i)
            m_board->m_record[ZentraLeaderBoard::RECORD_XP + i] = totals[i];
        // An experience total of NR marks the progress values as not received too, so that the
        // record is missing as a whole and not in part.
        for (int i = ZentraLeaderBoard::RECORD_CASH; i < ZentraLeaderBoard::RECORD_SIZE; ++i)
            m_board->m_record[i] = totals[0] == NR ? NR : 0;
    }
    Totals Record() const
    {
        return Totals(m_board->m_record + ZentraLeaderBoard::RECORD_XP,
                      m_board->m_record + ZentraLeaderBoard::RECORD_XP + 7);
    }
    /// Runs `action` against the server, which acknowledges an upload (reply 601); the request it
    /// received.
    std::string Upload(const std::function<bool()>& action, bool* result = nullptr)
    {
        // Exchange carries an int, so the action's bool travels as 1 or 0 and is turned back
        // below. An action that sends nothing yields an empty string, which "nothing ahead" relies
        // on.
        int answer = 0;
        std::string sent = Exchange(
            *m_board, [&] { return action() ? 1 : 0; }, "g|101|r|s|", &answer);
        if (result)
            *result = answer != 0;
        return sent;
    }

    ZentraManager m_manager;
    ZentraLeaderBoard* m_board = nullptr;
    ProgressShop m_shop;
    IShopServices* m_previousShop = nullptr;
    MpManager m_mp;
    MpPlayer m_local{0, 0};
    MpPlayer m_other{1, 0};
};

// The 17 progress values as the upload spells them, cut off after the last name so that a case can
// append its own value: progressBits 4 is merged into values[16] and gives un3|4|.
const std::string kZeroProgress = "cash|0|rwd|0|ar1|0|ar2|0|ar3|0|am1|0|am2|0|am3|0|am4|0|am5|0|am6|0|am7|0|"
                                  "am8|0|am9|0|un1|0|un2|0|un3|";
const std::string kStart = "g|101|i|777|u|uid42|";

// Which upload follows which merge, and what the record holds once the upload is acknowledged:
// the raised totals are sent as what they were raised by, since the acknowledgement adds them.
TEST_F(MpManagerProgressTest, SyncUploadsWhatTheMergesChangedLocally)
{
    struct Case
    {
        const char* what;
        bool synced;
        Totals online;
        Totals profile;
        int progressBits;
        std::string request;
        Totals recordAfter;
        Totals profileAfter;
    };
    // Experience and won types (first and last) are uploaded as they stand, the five between as
    // differences. From online to ahead that gives xp 1500, matches 12 - 10 = 2, kills 0, deaths
    // 45 - 40 = 5, wins 0, headshots 9 - 7 = 2 and won types 1.
    const Totals online = {1000, 10, 50, 40, 3, 7, 1};
    const Totals ahead = {1500, 12, 50, 45, 3, 9, 1};
    const Totals behind = {900, 8, 40, 30, 2, 5, 1};
    const Case cases[] = {
        {"first sync, profile ahead", false, online, ahead, 0,
         kStart + "xp|1500|mp|2|kill|0|death|5|win|0|hd|2|md|1|", ahead, ahead},
        {"first sync, both ahead", false, online, ahead, 4,
         kStart + "xp|1500|mp|2|kill|0|death|5|win|0|hd|2|md|1|" + kZeroProgress + "4|", ahead, ahead},
        {"progress ahead only", false, online, behind, 4, kStart + kZeroProgress + "4|", online, behind},
        {"nothing ahead", false, online, behind, 0, "", online, behind},
        {"synced before: the profile takes the record", true, online, ahead, 0, "", online, online},
        {"no record received: the profile is kept and uploaded", true, Totals(7, NR), ahead, 0,
         kStart + "xp|1500|mp|12|kill|50|death|45|win|3|hd|9|md|1|", ahead, ahead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetRecord(c.online);
        // The shop is reused from case to case and the sync itself sets this flag, so it is set
        // again for each case, like the profile and the log.
        m_shop.synced = c.synced;
        m_shop.profile = c.profile;
        m_shop.progressBits = c.progressBits;
        m_shop.calls.clear();
        bool uploaded = false;
        EXPECT_EQ(Upload([&] { return m_mp.SyncProgress(); }, &uploaded), c.request);
        // SyncProgress reports true exactly when a request went out.
        EXPECT_EQ(uploaded, !c.request.empty());
        EXPECT_EQ(Record(), c.recordAfter);
        EXPECT_EQ(m_shop.profile, c.profileAfter);
        // The same two calls are expected in every case: progress values go first, and the
        // counters are reloaded even when nothing changed.
        EXPECT_EQ(m_shop.calls, (std::vector<std::string>{"progress sync ", "reload"}));
    }
}

TEST_F(MpManagerProgressTest, SyncWithoutASignedInPlayerDoesNothing)
{
    delete m_manager.m_online;
    // The pointer must be null after the delete, since that is how the manager sees that nobody is
    // signed in.
    m_manager.m_online = nullptr;
    EXPECT_FALSE(m_mp.SyncProgress());
    EXPECT_TRUE(m_shop.calls.empty());
}

// An online match uploads this match's score (headshots: what the achievements gained) and the
// profile takes the leaderboard's totals plus this match; a total the leaderboard never sent is the
// profile's own.
TEST_F(MpManagerProgressTest, OnlineStatisticsAddThisMatchToTheLeaderboardsTotals)
{
    struct Case
    {
        const char* what;
        Totals online;
        int progressBits;
        bool endedNormally;
        std::string request;
        Totals profileAfter;
    };
    // Worked for "record received": matches 10 + 1, kills 50 + 4, deaths 40 + 2, wins 3 + 1,
    // headshots 7 + (32 - 30). Experience 900 and won types 3 replace the old values. With no
    // record the same gains go onto the profile: 20 + 1, 100 + 4, 90 + 2, 5 + 1, 30 + 2.
    const Case cases[] = {
        {"record received",
         {1000, 10, 50, 40, 3, 7, 1},
         0,
         true,
         kStart + "xp|900|mp|1|kill|4|death|2|win|1|hd|2|md|3|",
         {900, 11, 54, 42, 4, 9, 3}},
        {"progress changed too",
         {1000, 10, 50, 40, 3, 7, 1},
         4,
         true,
         kStart + "xp|900|mp|1|kill|4|death|2|win|1|hd|2|md|3|" + kZeroProgress + "4|",
         {900, 11, 54, 42, 4, 9, 3}},
        {"record not received",
         Totals(7, NR),
         0,
         true,
         kStart + "xp|900|mp|1|kill|4|death|2|win|1|hd|2|md|3|",
         {900, 21, 104, 92, 6, 32, 3}},
        {"match not ended",
         {1000, 10, 50, 40, 3, 7, 1},
         0,
         false,
         kStart + "xp|900|mp|0|kill|4|death|2|win|0|hd|2|md|3|",
         {900, 10, 54, 42, 3, 9, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetRecord(c.online);
        m_shop.synced = true;
        m_shop.profile = {800, 20, 100, 90, 5, 30, 1};
        m_shop.achievementHeadshots = 32;
        m_shop.achievementWonTypes = 3;
        m_shop.progressBits = c.progressBits;
        m_shop.calls.clear();
        m_local.m_experience = 900;
        m_local.m_kills = 4;
        m_local.m_deaths = 2;
        // One kill against the local player's four makes the local player the winner, as long as
        // the match ended normally.
        m_other.m_kills = 1;
        // An abnormal end turns both the match count and the win into 0, while experience, kills
        // and deaths are still uploaded.
        m_mp.m_bMatchEndedNormally = c.endedNormally;
        m_mp.m_bStatisticsRecorded = false;
        EXPECT_EQ(Upload(
                      [&]
                      {
                          m_mp.MP_UpdatePlayerStatistics();
                          return true;
                      }),
                  c.request);
        EXPECT_EQ(m_shop.profile, c.profileAfter);
        EXPECT_TRUE(m_mp.m_bStatisticsRecorded);
        const std::string won = c.endedNormally ? "1" : "0";
        // Achievements come first because their results feed the upload, and the profile is saved
        // last, once the new totals are known.
        EXPECT_EQ(m_shop.calls, (std::vector<std::string>{"achievements " + won + " 1", "progress sync ",
                                                          "profile saved"}));
    }
}

TEST_F(MpManagerProgressTest, SignedOutOrOfflineTheProfileAddsThisMatchItself)
{
    m_local.m_experience = 900;
    m_local.m_kills = 4;
    m_mp.m_bMatchEndedNormally = true;
    // First way off the leaderboard route: the player is still signed in, but the transport is
    // another kind.
    m_mp.m_transportKind = 2;
    m_mp.MP_UpdatePlayerStatistics();
    m_mp.m_transportKind = 1;
    delete m_manager.m_online;
    m_manager.m_online = nullptr;
    // Second way: the transport is right but nobody is signed in. The recorded flag was not
    // cleared in between and a second record is still expected, so a caller that wants one record
    // per match has to check the flag itself.
    m_mp.MP_UpdatePlayerStatistics();
    EXPECT_EQ(m_shop.calls, (std::vector<std::string>{"local record 1 900 4 0", "local record 1 900 4 0"}));
}

} // namespace
