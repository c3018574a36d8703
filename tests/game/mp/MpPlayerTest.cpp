/*
 * Checks a match participant's own bookkeeping with no peers connected: the history of drawn
 * positions, the lookup of a position at a given time, the factors an active skill gives, and what
 * a kill, a death and a reset change. The history and skill tests use a bare player and set its
 * fields directly. The kill tests share a fixture with a manager, a level and a recording game
 * around three participants, so effects outside the player show up as team scores and as lines in
 * a call log. Whole logs are compared in order, so a test that checks the log of a second event
 * clears it first.
 */
#include "game/mp/MpPlayer.h"

#include "game/mp/MpManager.h"
#include "game/objects/GameRandom.h"
#include "tests/game/mp/MatchTestSupport.h"
#include "tests/support/services/NullHealthAndMatch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using matchtest::vector3df;
using Pos = MpPlayer::PlayerPosition;

// Compares each axis with a tolerance of 1e-4, since interpolated values such as 34/66 + 1 are not
// exact in float. The checks do not abort, so one failing case reports every wrong axis and the
// table continues; the label tells which case it was.
void ExpectPosition(const vector3df& got, const vector3df& want, const std::string& what)
{
    EXPECT_NEAR(got.X, want.X, 1e-4f) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-4f) << what;
    EXPECT_NEAR(got.Z, want.Z, 1e-4f) << what;
}

TEST(MpPlayerTest, TheDrawnHistoryKeepsTheNewest63Samples)
{
    MpPlayer player(3, 0);
    // Sample i has x = i and time i * 33, so the time at the front tells which sample is the
    // oldest one kept.
    for (int i = 0; i < 63; ++i)
        player.AddRenderedPosition(MpPlayer::PlayerPosition{static_cast<float>(i), 0.0f, 0.0f, i * 33});
    ASSERT_EQ(player.m_renderedPositions.size(), 63u);
    EXPECT_EQ(player.m_renderedPositions.front().time, 0);

    // The 64th sample drops the oldest.
    player.AddRenderedPosition(MpPlayer::PlayerPosition{63.0f, 1.0f, 2.0f, 63 * 33});
    ASSERT_EQ(player.m_renderedPositions.size(), 63u);
    // Time 33 belongs to sample 1: sample 0 went out and the rest kept their order, with the new
    // sample at the back.
    EXPECT_EQ(player.m_renderedPositions.front().time, 33);
    EXPECT_EQ(player.m_renderedPositions.back().x, 63.0f);
    EXPECT_EQ(player.m_renderedPositions.back().z, 2.0f);
}

// Samples at 100, 166, 232 ms at x = 66, 132, 198 (one unit per ms): every answer is worked on that
// line, or along the stated segment.
TEST(MpPlayerTest, PositionInTimeInterpolatesAndExtrapolatesAlongTheNearestSegment)
{
    MpPlayer player(1, 0);
    player.m_object = matchtest::NewPlayerObject(100.0f);
    // The object stands well off the sampled line, so a fallback to its position cannot be
    // mistaken for an interpolated result.
    player.m_object->SetPosition(vector3df(7.0f, 8.0f, 9.0f));
    // z rises by 1 per 66 ms. Time 200 is 34 ms after the sample at 166, giving x = 132 + 34 = 166
    // and z = 1 + 34/66. Time 298 is 66 ms past the newest, one whole segment further: x = 264, z
    // = 3. In the last case of the table the final segment has no duration, so there is no slope
    // to extend and the newest sample is the answer.
    const std::vector<Pos> line = {{66, 0, 0, 100}, {132, 0, 1, 166}, {198, 0, 2, 232}};
    const struct
    {
        std::vector<Pos> history;
        int time;
        vector3df position;
        const char* what;
    } cases[] = {
        {{}, 500, {7, 8, 9}, "no sample: the object's position"},
        {{{1, 2, 3, 100}}, 100, {7, 8, 9}, "one sample: the object's position, not the sample"},
        {line, 166, {132, 0, 1}, "a sample's own time gives that sample unchanged"},
        {line, 200, {166, 0, 34.0f / 66 + 1}, "between samples 166 and 232"},
        {line, 298, {264, 0, 3}, "past the newest: along the last segment"},
        {line, 34, {0, 0, -1}, "before the oldest: along the first segment backwards"},
        {{{0, 0, 0, 100}, {10, 0, 0, 200}, {20, 0, 0, 200}}, 300, {20, 0, 0}, "two samples of one time"},
    };
    for (const auto& c : cases)
        ExpectPosition(player.GetPositionInTime(c.history, c.time), c.position, c.what);
}

TEST(MpPlayerTest, IndexOfPositionInTimeIsTheNewestSampleNotAfterTheTime)
{
    // The times sit on both sides of each boundary: 165 still belongs to sample 0, 166 already to
    // sample 1. A time before the first sample gives -1, the same as an empty history, so a caller
    // must check the index before using it.
    const std::vector<Pos> history = {{0, 0, 0, 100}, {0, 0, 0, 166}, {0, 0, 0, 232}};
    const struct
    {
        std::vector<Pos> history;
        int time;
        int index;
    } cases[] = {{{}, 100, -1},     {history, 99, -1}, {history, 100, 0}, {history, 165, 0},
                 {history, 166, 1}, {history, 231, 1}, {history, 5000, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(MpPlayer::GetIndexOfPositionInTime(c.history, c.time), c.index) << c.time;
}

TEST(MpPlayerTest, SkillFactorsComeFromTheirOwnSkillRanges)
{
    // Each row names all four factors, so a skill that leaks into another's range fails too.
    // Skills 8 and 9 speed up both running and sprinting, 14 sprinting alone, and 11 and 17 leave
    // all four at 1.
    const struct
    {
        int skill;
        float regen, reload, run, sprint;
    } cases[] = {
        {0, 1, 1, 1, 1},      {2, 1.66f, 1, 1, 1},     {3, 2.0f, 1, 1, 1},
        {5, 1, 3.0f, 1, 1},   {8, 1, 1, 1.30f, 1.30f}, {9, 1, 1, 1.45f, 1.45f},
        {14, 1, 1, 1, 1.30f}, {11, 1, 1, 1, 1},        {17, 1, 1, 1, 1},
    };
    for (const auto& c : cases)
    {
        MpPlayer player(0, 0);
        player.m_activeSkill = c.skill;
        EXPECT_FLOAT_EQ(player.GetHealthRegenFactor(), c.regen) << c.skill;
        EXPECT_FLOAT_EQ(player.GetReloadAnimScale(), c.reload) << c.skill;
        EXPECT_FLOAT_EQ(player.GetRunAnimFactor(), c.run) << c.skill;
        EXPECT_FLOAT_EQ(player.GetSprintAnimFactor(), c.sprint) << c.skill;
    }
}

// With seed 12345 the draws r mod 100 run 37, 84, 96, 9, 39, 70, 98, 36, 66, 44, 11, ...
// (worked with the generator's constants by hand): skill 11 (10 %) doubles only on the fourth.
TEST(MpPlayerTest, DamageSkillDoublesWhenTheDrawIsBelowItsChance)
{
    MpPlayer player(0, 0);
    player.m_activeSkill = 11;
    g_nRandomSeed = 12345;
    // The fourth draw, 9, is below 10 and doubles the damage. The eleventh, 11, just misses. The
    // calls must run in this order from the fixed seed, as each one uses up a draw.
    const float expected[] = {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1};
    for (float want : expected)
        EXPECT_FLOAT_EQ(player.GetDamageFactor(), want);

    // Other skills take no draw.
    player.m_activeSkill = 0;
    // A draw advances the shared seed, so an unchanged seed proves that none was taken. An extra
    // draw would shift every later random result.
    const std::uint32_t seed = g_nRandomSeed;
    EXPECT_FLOAT_EQ(player.GetDamageFactor(), 1.0f);
    EXPECT_EQ(g_nRandomSeed, seed);
    EXPECT_EQ(player.GetXPGain(0xFF), 0);
}

// Two opponents and a team mate in a team game. The services member comes first, so it is built
// before the manager and players and destroyed after them.
class MpPlayerKillTest : public testing::Test
{
    // The health and match services of an easy single-player game, the fixture's own for each test.
    NullHealthAndMatch m_nullHealthAndMatch;

protected:
    void SetUp() override
    {
        // The killer has index 0 and is therefore the local player: its kills and deaths reach the
        // HUD calls in the log, while the victim's death plays on its avatar.
        m_mp.m_localPlayerIndex = 0;
        m_mp.m_gameType = 2;
        m_killer.m_team = 1;
        m_victim.m_team = 2;
        m_mate.m_team = 1;
        m_killer.m_object = matchtest::NewPlayerObject(100.0f);
        m_victim.m_object = matchtest::NewPlayerObject(100.0f, 100.0f, true);
        m_level.m_player = m_killer.m_object;
    }

    matchtest::CallLog m_log;
    // Built from the log above it, so it must stay declared after it.
    matchtest::RecordingGame m_game{m_log};
    matchtest::PlayerLevel m_level;
    MpManager m_mp;
    MpPlayer m_killer{0, 0};
    MpPlayer m_victim{1, 0};
    MpPlayer m_mate{2, 0};
};

TEST_F(MpPlayerKillTest, AKillCountsForTheKillerAndItsTeamAndTheStreakFollowsTheFlag)
{
    m_killer.OnKill(&m_victim, 50, MpPlayer::KILL_FLAG_STREAK | MpPlayer::KILL_FLAG_HEADSHOT);
    m_killer.OnKill(&m_victim, 30, MpPlayer::KILL_FLAG_STREAK);
    EXPECT_EQ(m_killer.m_kills, 2);
    EXPECT_EQ(m_killer.m_experience, 80);
    EXPECT_EQ(m_killer.m_killStreak, 2);
    // Team scores are indexed by team number minus one: team 1 scores in entry 0.
    EXPECT_EQ(m_mp.m_teamScore[0], 2);
    EXPECT_EQ(m_mp.m_teamScore[1], 0);
    EXPECT_EQ(m_killer.m_lastVictim, &m_victim);
    // Local player, a local match: no kill reward.
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"xp 50", "mp kill 1", "xp 30", "mp kill 0"}));

    m_killer.OnKill(&m_victim, 0, 0);
    EXPECT_EQ(m_killer.m_killStreak, 0) << "a kill without the streak flag breaks the streak";
}

TEST_F(MpPlayerKillTest, TheKillRewardIsPaidOnlyOnlineOutsideFriendsOnlyGames)
{
    const struct
    {
        int transport;
        bool friendsOnly;
        bool reward;
    } cases[] = {{1, false, true}, {1, true, false}, {2, false, false}, {3, false, false}};
    for (const auto& c : cases)
    {
        // Without this, a reward paid in an earlier case would be counted again here.
        m_log.calls.clear();
        m_mp.m_transportKind = c.transport;
        m_mp.m_friendsOnly = c.friendsOnly;
        m_killer.OnKill(&m_victim, 10, 0);
        EXPECT_EQ(m_log.Count("reward 0 1"), c.reward ? 1 : 0) << c.transport << " " << c.friendsOnly;
    }
    // Another participant's kill pays nothing, whatever the match.
    m_log.calls.clear();
    // The loop ends on transport 3, which pays nothing. Going back to the paying combination makes
    // the killer's identity the sole reason for the missing reward.
    m_mp.m_transportKind = 1;
    m_mp.m_friendsOnly = false;
    m_victim.OnKill(&m_killer, 10, 0);
    EXPECT_EQ(m_log.Count("reward 0 1"), 0);
    EXPECT_EQ(m_log.Count("xp 10"), 0);
}

TEST_F(MpPlayerKillTest, TeamKillsAndSuicidesCountAgainstOrNotAtAll)
{
    m_killer.m_kills = 3;
    m_killer.m_killStreak = 2;
    // The mate is on the other team, so it is a valid earlier killer; the suicide below must leave
    // this entry alone.
    m_victim.m_lastKiller = &m_mate;

    // Killing a team mate takes a kill away, 3 to 2, ends the streak even though the streak flag
    // is set, and gives none of the 50 points.
    m_killer.OnKill(&m_mate, 50, MpPlayer::KILL_FLAG_STREAK);
    m_mate.OnDeath(&m_killer, 0);
    EXPECT_EQ(m_killer.m_kills, 2);
    EXPECT_EQ(m_killer.m_killStreak, 0);
    EXPECT_EQ(m_killer.m_experience, 0);
    EXPECT_EQ(m_mp.m_teamScore[0], 0);
    EXPECT_EQ(m_mate.m_lastKiller, nullptr) << "a team mate is not recorded as killer";
    EXPECT_EQ(m_mate.m_deaths, 1);

    m_victim.OnKill(&m_victim, 50, 0);
    m_victim.OnDeath(&m_victim, 0);
    EXPECT_EQ(m_victim.m_kills, 0);
    EXPECT_EQ(m_victim.m_lastKiller, &m_mate) << "oneself is not recorded as killer";
    EXPECT_EQ(m_victim.m_deaths, 1);
}

TEST_F(MpPlayerKillTest, ADeathZeroesHealthAndPlaysOnTheAvatarOrTheLocalHud)
{
    m_victim.m_lastKillTime = 1234;
    m_victim.OnDeath(&m_killer, 3);
    EXPECT_EQ(m_victim.m_lastKillTime, 0);
    EXPECT_EQ(m_victim.m_lastKiller, &m_killer);
    EXPECT_FLOAT_EQ(m_victim.m_object->GetHealth(), 0.0f);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"avatar die 3"}));

    m_log.calls.clear();
    // The local player's own death goes to the HUD and logs no avatar animation.
    m_killer.OnDeath(&m_victim, 1);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"mp death", "armor equipped 4"}));

    // A death that nobody caused: the killer recorded is nobody, not the one before.
    m_victim.OnDeath(nullptr, 2);
    // The first death recorded the killer here, so null shows that a death without a killer
    // overwrites the entry, whereas a suicide keeps it.
    EXPECT_EQ(m_victim.m_lastKiller, nullptr);
    EXPECT_EQ(m_victim.m_deaths, 2);
}

TEST(MpPlayerResetTest, ResetClearsStatisticsTimersAndHistoriesOnly)
{
    MpPlayer other(5, 0);
    MpPlayer player(4, 0);
    player.m_team = 2;
    player.m_activeSkill = 8;
    player.m_timeOffset = 12;
    player.m_connectivityState = 2;
    player.m_respawnTime = 900;
    player.m_lastKiller = &other;
    player.m_lastVictim = &other;
    player.m_kills = 4;
    player.m_deaths = 2;
    player.m_experience = 700;
    player.m_killStreak = 3;
    player.m_lastDamageTime = 50;
    player.m_extrapolationCount = 9;
    player.m_disconnectCount = 8;
    player.m_badSince = 77;
    player.m_receivedPositions.push_back({1, 2, 3, 4});
    player.AddRenderedPosition({1, 2, 3, 4});

    player.Reset();
    EXPECT_EQ(player.m_lastKiller, nullptr);
    EXPECT_EQ(player.m_lastVictim, nullptr);
    // One sum covers four counters: any of them left at its old positive value while the others
    // are 0 makes it non-zero.
    EXPECT_EQ(player.m_kills + player.m_deaths + player.m_experience + player.m_killStreak, 0);
    EXPECT_EQ(player.m_lastDamageTime + player.m_extrapolationCount + player.m_disconnectCount +
                  player.m_badSince,
              0);
    EXPECT_TRUE(player.m_receivedPositions.empty());
    EXPECT_TRUE(player.m_renderedPositions.empty());
    // Kept.
    EXPECT_EQ(player.m_index, 4);
    // The team, skill, clock offset, connection state and respawn time were all set before the
    // reset and must come through unchanged.
    EXPECT_EQ(player.m_team, 2);
    EXPECT_EQ(player.m_activeSkill, 8);
    EXPECT_EQ(player.m_timeOffset, 12);
    EXPECT_EQ(player.m_connectivityState, 2);
    EXPECT_EQ(player.m_respawnTime, 900);
}

} // namespace
