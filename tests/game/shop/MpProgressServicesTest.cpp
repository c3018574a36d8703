// The saved progress, the multiplayer profile and the achievements as the match manager reaches
// them through the shop services when it reconciles with the online leaderboard.

#include "game/objects/IShopServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/MpProfile.h"

#include "SaveFolderFixture.h"

#include <cstring>
#include <vector>

namespace
{

class MpProgressServicesTest : public SaveFolderFixture
{
protected:
    // The seven totals run experience, matches played, kills, deaths, matches won, headshots, won
    // game types. This is the order the shop services use, not that of the save file, which puts
    // kills and deaths before matches played and won game types before headshots.
    void SetProfile(const std::vector<int>& t)
    {
        m_profile.m_iExperience = t[0];
        m_profile.m_iMatchesPlayed = t[1];
        m_profile.m_iKills = t[2];
        m_profile.m_iDeaths = t[3];
        m_profile.m_iMatchesWon = t[4];
        m_profile.m_iHeadshots = t[5];
        m_profile.m_iWonGameTypes = t[6];
    }
    std::vector<int> ProfileTotals()
    {
        // Seven entries are written through the plain array, so it must hold at least that many;
        // the copy into a vector lets a test compare the totals in one step.
        int totals[7] = {};
        EXPECT_TRUE(m_shop->GetMpProfileTotals(totals));
        return std::vector<int>(totals, totals + 7);
    }

    // These members are built with the fixture object, before SetUp creates the save folder, and
    // the two objects exist before the service pointer is fetched.
    CGameProgress m_progress;
    MpProfile m_profile;
    IShopServices* m_shop = IShopServices::Get();
};

TEST_F(MpProgressServicesTest, TheProfileMergesOrTakesTheOnlineTotals)
{
    ASSERT_NE(m_shop, nullptr);
    const std::vector<int> local = {1500, 12, 50, 45, 3, 9, 1};
    SetProfile(local);
    EXPECT_EQ(ProfileTotals(), local);

    int online[7] = {1000, 10, 60, 40, 3, 7, 2};
    EXPECT_TRUE(m_shop->SyncMpProfile(true, online));
    // Merging takes the larger value of each pair: 1500 over 1000 for experience, but the online
    // 60 stays over the profile's 50 kills. The true result says that at least one online value
    // was raised.
    EXPECT_EQ(std::vector<int>(online, online + 7), (std::vector<int>{1500, 12, 60, 45, 3, 9, 2}));
    EXPECT_EQ(ProfileTotals(), local) << "merging leaves the profile as it was";

    int taken[7] = {1000, 10, 60, 40, 3, 7, 2};
    EXPECT_FALSE(m_shop->SyncMpProfile(false, taken));
    // Taking overwrites even where the online value is lower, so experience falls from 1500 to
    // 1000.
    EXPECT_EQ(ProfileTotals(), (std::vector<int>{1000, 10, 60, 40, 3, 7, 2}));
}

TEST_F(MpProgressServicesTest, NewTotalsAreSavedAndReloadedIntoTheAchievements)
{
    const int totals[7] = {900, 11, 54, 42, 4, 9, 3};
    m_shop->SetMpProfileTotals(totals);
    EXPECT_EQ(ProfileTotals(), (std::vector<int>{900, 11, 54, 42, 4, 9, 3}));
    EXPECT_TRUE(Exists("mpprofile.sav"));
    // No test code touches the achievements here; their counters can match only if setting the
    // totals passed them on.
    const CTrophyManager* trophies = m_progress.GetTrophyManager();
    EXPECT_EQ(trophies->m_iMatchesWon, 4);
    EXPECT_EQ(trophies->m_iMpHeadshots, 9);
    EXPECT_EQ(trophies->m_iWonGameTypes, 3);
    EXPECT_EQ(trophies->m_iMatchesPlayed, 11);
    EXPECT_EQ(trophies->m_iMpKills, 54);

    // The end of a match counts it and hands back the achievements' counters.
    int headshots = -1;
    // Starting from -1 shows that both outputs are really written, as neither expected value is
    // negative.
    int wonTypes = -1;
    EXPECT_TRUE(m_shop->EndMpMatchAchievements(false, 1, headshots, wonTypes));
    EXPECT_EQ(trophies->m_iMatchesPlayed, 12);
    EXPECT_EQ(headshots, 9);
    EXPECT_EQ(wonTypes, 3);
}

// The first reconciliation merges the achievements both ways and remembers the account.
TEST_F(MpProgressServicesTest, TheFirstProgressSyncMergesAndRemembersTheAccount)
{
    EXPECT_FALSE(m_shop->IsProgressSynced());
    m_progress.GetTrophyManager()->m_unlocked[1] = 1;
    int values[17] = {};
    // Achievements are bits in the last value: bit 0 stands for achievement 0, and the local
    // achievement 1 adds bit 1, so 1 | 2 gives the 3 expected below.
    values[16] = 1; // achievement 0, unlocked online
    EXPECT_TRUE(m_shop->SyncProgressValues("anna", values));
    EXPECT_TRUE(m_shop->IsProgressSynced());
    EXPECT_EQ(std::strncmp(m_progress.m_syncTag, "anna", CGameProgress::SYNC_TAG_SIZE), 0);
    EXPECT_TRUE(m_progress.GetTrophyManager()->m_unlocked[0]);
    EXPECT_EQ(values[16], 3) << "the local achievement goes online";
}

} // namespace
