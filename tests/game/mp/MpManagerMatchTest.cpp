/*
 * Checks the rules of a multiplayer match: experience spans, slots and teams, the countdown, the
 * end of a match, music, regeneration, team changes and the reset. The fixture builds four players
 * and installs the recorders and the clock. A test then writes the manager's public fields, calls
 * a method and compares the resulting fields and the shared log. Many tests walk a table of cases
 * on one manager, so each row first resets or overwrites what the row before it left.
 */
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpMessageTypes.h"
#include "game/mp/MpPlayer.h"
#include "game/mp/UDPPacket.h"
#include "tests/game/mp/MatchTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using matchtest::vector3df;

TEST(MpManagerLevelsTest, PointsToTheNextLevelAndTheLevelSpans)
{
    const struct
    {
        // The result is a threshold minus the experience. Levels 0 and 1 both aim at 80 (80 - 30 =
        // 50 and 80 - 79 = 1), level 2 at 200 and level 71 at 655200. At 72 and 90 the answer is
        // 97200 whatever the experience.
        int level, experience, needed;
    } needed[] = {{0, 30, 50},         {1, 0, 80},     {1, 79, 1},          {2, 100, 100},
                  {71, 600000, 55200}, {72, 0, 97200}, {72, 700000, 97200}, {90, 1, 97200}};
    for (const auto& c : needed)
        EXPECT_EQ(MpManager::GetXpNeededToLevelUp(c.level, c.experience), c.needed)
            << c.level << " " << c.experience;

    // Level 72 has no threshold above it: its span runs over the 97200 points it reports as needed.
    const struct
    {
        // A span includes its low end and excludes its high end: 79 is still in 0 to 80, while 80
        // opens 80 to 200. The pair 557999 and 558000 checks the same edge near the top.
        int experience, low, high;
    } caps[] = {{0, 0, 80},
                {79, 0, 80},
                {80, 80, 200},
                {557999, 493200, 558000},
                {558000, 558000, 655200},
                {655200, 655200, 817200},
                {2000000, 655200, 817200}};
    for (const auto& c : caps)
    {
        // No row expects -1, so an output that the call leaves unwritten fails the comparison.
        int low = -1;
        int high = -1;
        MpManager::MP_GetLevelCap(c.experience, low, high);
        EXPECT_EQ(low, c.low) << c.experience;
        EXPECT_EQ(high, c.high) << c.experience;
    }
}

/// A match manager with players 0..3 in the list (player 0 local), their objects alive, and the HUD,
/// sound, game services and clock recorded or driven.
class MpManagerMatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i)
        {
            m_owned.emplace_back(new MpPlayer(i, 0));
            // Only player 0 goes without the remote component, because it is the local player.
            m_owned.back()->m_object = matchtest::NewPlayerObject(100.0f, 100.0f, i != 0);
            // The manager gets plain pointers; m_owned keeps the records alive and deletes them.
            m_mp.m_players.push_back(m_owned.back().get());
        }
        m_mp.m_localPlayerIndex = 0;
    }

    /// Gives player `id` a slot with `device` (-1 none) in `team`.
    void Slot(int id, int device, int team, const char* name = "")
    {
        // The team is kept twice, in the slot and in the player record, so both are set here to
        // agree. Tests also use ids that have no record, such as 4 to 12 with the four fixture
        // players, hence the null check.
        m_mp.MP_AddPlayerDetails(name, device, id, team, -1);
        if (MpPlayer* player = m_mp.GetMpPlayerByIndex(id))
            player->m_team = team;
    }

    /// Starts a transport (never started on the network) and the frame's command datagram.
    void WithTransport()
    {
        m_mp.SetComms(new Comms(&m_mp));
        // The packet writes straight into the manager's own buffer, which is where Commands reads
        // the bytes back.
        m_mp.m_commands.reset(new UDPPacket(m_mp.m_commandsBuffer, MpManager::DATAGRAM_BUFFER_SIZE));
    }

    /// The messages appended to the command datagram so far (type byte first).
    std::vector<unsigned char> Commands() const
    {
        // The cursor counts from the start of the buffer, header included, so the body runs from
        // HEADER_SIZE to the cursor. Call WithTransport first, since m_commands is dereferenced
        // here.
        const unsigned char* body = m_mp.m_commandsBuffer + UDPPacket::HEADER_SIZE;
        return std::vector<unsigned char>(body, m_mp.m_commandsBuffer + m_mp.m_commands->getCursor());
    }

    // The declaration order matters. The log is built before the recorders that refer to it, and
    // the manager and the players, declared last, are destroyed while the clock and the recorders
    // are still installed.
    matchtest::ShellClock m_clock;
    matchtest::CallLog m_log;
    matchtest::RecordingGame m_game{m_log};
    matchtest::RecordingSound m_sound{m_log};
    matchtest::RecordingHud m_hud{m_log};
    MpManager m_mp;
    std::vector<std::unique_ptr<MpPlayer>> m_owned;
};

TEST_F(MpManagerMatchTest, SlotsFillInOrderAndLookupsMissToTheirFallbacks)
{
    Slot(0, 0, 0, "Host");
    Slot(1, -1, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(m_mp.m_playerDetails[1].playerId, 1);
    // Compares bytes, so the check covers the first 20 of the 26 letters without relying on where
    // the terminator stands.
    EXPECT_EQ(std::memcmp(m_mp.m_playerDetails[1].nickname, "ABCDEFGHIJKLMNOPQRST", 20), 0)
        << "at most 20 name characters";
    EXPECT_EQ(m_mp.MP_GetPlayerIndexForDevice(0), 0);
    // Misses differ by lookup: an unknown device gives index 255 and a null name, but an unknown
    // player id gives the first slot. A caller of the last one cannot tell a miss from a hit on
    // that slot.
    EXPECT_EQ(m_mp.MP_GetPlayerIndexForDevice(7), 255);
    EXPECT_EQ(m_mp.MP_GetPlayerNameForDevice(7), nullptr);
    EXPECT_STREQ(m_mp.MP_GetPlayerNameForDevice(0), "Host");
    EXPECT_EQ(m_mp.MP_GetPlayerDetailsForPlayerId(9), &m_mp.m_playerDetails[0]);
    EXPECT_TRUE(m_mp.MP_IsPlayerAssigned(0));
    EXPECT_FALSE(m_mp.MP_IsPlayerAssigned(1)) << "a slot without a device is not assigned";

    // Ten more entries after the two above fill all 12 slots.
    for (int i = 2; i < 12; ++i)
        Slot(i, -1, 0);
    // A copy of the last slot is taken first, so an add that overwrote it instead of being dropped
    // would show up.
    const MpManager::PlayerDetails before = m_mp.m_playerDetails[11];
    Slot(12, 5, 0, "Thirteenth");
    EXPECT_EQ(std::memcmp(&m_mp.m_playerDetails[11], &before, sizeof before), 0) << "no 13th slot";
}

TEST_F(MpManagerMatchTest, TheDefaultTeamFillsTheSmallerOrTheLosingTeam)
{
    const struct
    {
        // Head count decides first, the score only breaks a tie, and team 2 wins when both are
        // equal. So 3 v 2 gives team 2 although it leads 9:0, and 3 v 3 at 4:5 gives team 1, which
        // is behind.
        int team1Players, team2Players, team1Score, team2Score, team;
    } cases[] = {{3, 3, 5, 5, 2}, {3, 3, 4, 5, 1}, {3, 3, 6, 5, 2},
                 {3, 2, 0, 9, 2}, {2, 3, 9, 0, 1}, {0, 0, 0, 0, 2}};
    for (const auto& c : cases)
    {
        // Empties the slots, so players of the previous row are not counted in this one.
        m_mp.MP_ResetGameDetails();
        m_mp.m_gameType = 2;
        int device = 0;
        // The device number runs on through both loops, which keeps ids and devices unique across
        // the teams.
        for (int i = 0; i < c.team1Players; ++i, ++device)
            Slot(device, device, 1);
        for (int i = 0; i < c.team2Players; ++i, ++device)
            Slot(device, device, 2);
        m_mp.m_teamScore[0] = c.team1Score;
        m_mp.m_teamScore[1] = c.team2Score;
        EXPECT_EQ(m_mp.MP_GetPlayerDefaultTeam(-1), c.team)
            << c.team1Players << " v " << c.team2Players << ", " << c.team1Score << ":" << c.team2Score;
    }
    // The player asking is not counted in its own team: 3 v 3 with player 1 of team 1 asking is 2 v 3.
    m_mp.MP_ResetGameDetails();
    m_mp.m_gameType = 2;
    for (int id = 0; id < 6; ++id)
        Slot(id, id, id < 3 ? 1 : 2);
    m_mp.m_teamScore[0] = m_mp.m_teamScore[1] = 5;
    EXPECT_EQ(m_mp.MP_GetPlayerDefaultTeam(-1), 2);
    EXPECT_EQ(m_mp.MP_GetPlayerDefaultTeam(1), 1);
    m_mp.m_gameType = 1;
    EXPECT_EQ(m_mp.MP_GetPlayerDefaultTeam(-1), 0) << "no teams outside team games";
}

TEST_F(MpManagerMatchTest, AJoiningDeviceTakesItsOwnSlotThenOneOfTheDefaultTeamThenAnyFreeOne)
{
    m_mp.m_gameType = 2;
    // Four slots are reserved, but only the host's has a device. The other three carry -1, which
    // marks them as open to a joining device.
    for (int i = 0; i < 4; ++i)
        Slot(i, i == 0 ? 0 : -1, MpManager::MP_GetInitialTeam(i), i == 0 ? "Host" : "");
    // Teams by index: 1, 2, 2, 1. Team 1 has the host; the default team is 2: slot 1.
    m_mp.MP_ModifyPlayerDetailsWithDevice("Ann", 4);
    EXPECT_EQ(m_mp.m_playerDetails[1].device, 4);
    EXPECT_STREQ(m_mp.m_playerDetails[1].nickname, "Ann");
    // 1 v 1, scores equal: team 2 again, slot 2.
    m_mp.MP_ModifyPlayerDetailsWithDevice("Bob", 5);
    EXPECT_EQ(m_mp.m_playerDetails[2].device, 5);
    // A device already placed only changes its name.
    m_mp.MP_ModifyPlayerDetailsWithDevice("Bobby", 5);
    EXPECT_STREQ(m_mp.m_playerDetails[2].nickname, "Bobby");
    EXPECT_EQ(m_mp.m_playerDetails[3].device, -1);
    // 1 v 2: the default team is 1 and its free slot is 3; then no team slot left: the first free one.
    m_mp.MP_ModifyPlayerDetailsWithDevice("Cy", 6);
    EXPECT_EQ(m_mp.m_playerDetails[3].device, 6);
    m_mp.MP_ModifyPlayerDetailsWithDevice("Dee", 7);
    // With all four reserved slots taken, the join is dropped. The scan covers the whole table, so
    // it would also catch a device placed in one of the entries that were not reserved.
    for (const MpManager::PlayerDetails& slot : m_mp.m_playerDetails)
        EXPECT_NE(slot.device, 7) << "no reserved slot is free";
}

// One call per row, from the stage the countdown is at, with a 33 ms frame.
TEST_F(MpManagerMatchTest, TheCountdownShowsEachDigitOnceAtItsStage)
{
    const struct
    {
        int countdown, stage;
        std::vector<std::string> calls;
        // The stage moves on once its output has been shown, so 5000 at stage 3 logs nothing more.
        // The frame is then taken off, 6000 - 33 = 5967, and 20 - 33 stops at 0. A countdown of -1
        // is not stepped: it turns the waiting display on and stays as it is.
        int stageAfter, countdownAfter;
    } cases[] = {
        {6000, 5, {"waiting off"}, 4, 5967},
        {5000, 4, {"waiting off", "321 \"3\"", "play sfx_counter_321"}, 3, 4967},
        {5000, 3, {}, 3, 4967},
        {3000, 3, {"321 \"2\"", "play sfx_counter_321"}, 2, 2967},
        {2000, 2, {"321 \"1\"", "play sfx_counter_321"}, 1, 1967},
        // The last stage has no digit: the counter shows its default text, the start word.
        {500, 1, {"321 default", "play sfx_counter_start"}, 0, 467},
        {20, 0, {"321 off"}, 0, 0},
        // A frame that ends the countdown exactly at 0 hides the counter too: it would otherwise
        // stay on screen, since a countdown at 0 is never stepped again.
        {33, 0, {"321 off"}, 0, 0},
        {0, 0, {}, 0, 0},
        {-1, 0, {"post effect on", "waiting on"}, 0, -1},
    };
    for (const auto& c : cases)
    {
        m_log.calls.clear();
        // Writing both fields directly puts each row at its stage without running the frames that
        // lead there.
        m_mp.m_countdown = c.countdown;
        m_mp.m_countdownStage = c.stage;
        m_mp.MP_Update321GoTimer(33);
        // Comparing the full log checks the order too, and that no other recorded call was made.
        EXPECT_EQ(m_log.calls, c.calls) << c.countdown << " at stage " << c.stage;
        EXPECT_EQ(m_mp.m_countdownStage, c.stageAfter) << c.countdown;
        EXPECT_EQ(m_mp.m_countdown, c.countdownAfter) << c.countdown;
    }
}

TEST_F(MpManagerMatchTest, TheSecondPlayerStartsTheCountdownAndTheLastOneAloneStopsIt)
{
    // The status update queues its messages in the command datagram, so that has to exist before
    // the first call.
    WithTransport();
    Slot(0, 0, 0);
    Slot(1, -1, 0);
    m_mp.MP_UpdateAloneStatus();
    EXPECT_TRUE(m_mp.m_bAlone);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"post effect on", "waiting on"}));
    // The second byte carries the state: 0 while a player is alone, 1 when the match can start.
    EXPECT_EQ(Commands(), (std::vector<unsigned char>{MP_MESSAGE_START_MATCH, 0}));

    m_log.calls.clear();
    // The guest takes the open slot 1, so two slots now have a device. That sets the countdown to
    // 6000 at stage 5, the same state as the first row of the countdown table.
    m_mp.MP_ModifyPlayerDetailsWithDevice("Guest", 3);
    m_mp.MP_UpdateAloneStatus();
    EXPECT_FALSE(m_mp.m_bAlone);
    EXPECT_EQ(m_mp.m_countdown, 6000);
    EXPECT_EQ(m_mp.m_countdownStage, 5);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"post effect off", "play vfx_misc_vazeri_51"}));
    // The datagram is not emptied between the calls, so the new message follows the first one.
    EXPECT_EQ(Commands(), (std::vector<unsigned char>{MP_MESSAGE_START_MATCH, 0, MP_MESSAGE_START_MATCH, 1}));

    // Still two: nothing more is queued and the countdown runs on.
    m_mp.m_countdown = 4000;
    m_mp.MP_UpdateAloneStatus();
    EXPECT_EQ(Commands().size(), 4u);
    EXPECT_EQ(m_mp.m_countdown, 4000);

    // A player whose object is disabled is not present outside team games.
    m_owned[1]->m_object->Enable(false);
    m_mp.MP_UpdateAloneStatus();
    EXPECT_TRUE(m_mp.m_bAlone);
    // Being alone again cancels the running countdown, and the last byte queued is 0 once more.
    EXPECT_EQ(m_mp.m_countdown, 0);
    EXPECT_EQ(Commands().back(), 0);
}

TEST_F(MpManagerMatchTest, TheOtherSideHearsTheOtherStartVoice)
{
    // Local index 0 hears the other label, as the countdown test above shows. These indexes are
    // set directly, and no player record is needed for those beyond the fixture's four.
    for (int index : {1, 2, 4, 6, 8, 10})
    {
        m_log.calls.clear();
        m_mp.m_localPlayerIndex = index;
        m_mp.PlayStartMatchSound();
        EXPECT_EQ(m_log.calls, (std::vector<std::string>{"play vfx_misc_eldiablo_117"})) << index;
    }
}

TEST_F(MpManagerMatchTest, AStartMatchMessageThatDoesNotFitIsLeftOutWhole)
{
    WithTransport();
    // Leaves exactly one free byte, while the message needs two: its type and the state.
    const int room = MpManager::DATAGRAM_BUFFER_SIZE - UDPPacket::HEADER_SIZE - 1;
    for (int i = 0; i < room; ++i)
        m_mp.m_commands->addByte(0);
    m_mp.MP_AddStartMatchMessage(1);
    // An unmoved cursor shows that not even the type byte was written, so a reader does not meet
    // half a message. The clear error flag shows that the overflow was avoided and not just
    // caught.
    EXPECT_EQ(m_mp.m_commands->getCursor(), MpManager::DATAGRAM_BUFFER_SIZE - 1);
    EXPECT_FALSE(m_mp.m_commands->isPacketError());
}

TEST_F(MpManagerMatchTest, TheEndComesOnTheSixthCheckAfterItsConditionFirstHolds)
{
    const struct
    {
        const char* what;
        // The time limit is in minutes and must be exceeded: 10 allows 600000 ms after startDelay,
        // and 600001 ends the match. A startDelay of 0 means that no start is known, so neither
        // time nor an empty team counts. A scoreLimit of 0 turns that check off, or 0 kills would
        // already reach it.
        int gameType, timeLimit, scoreLimit, startDelay, matchTime;
        int kills, team1Score, team2Score;
        bool team2Empty;
        bool over;
    } cases[] = {
        {"nothing holds", 1, 10, 20, 1000, 1000 + 600000, 19, 0, 0, false, false},
        {"time over", 1, 10, 0, 1000, 1000 + 600001, 0, 0, 0, false, true},
        {"time limit unknown start", 1, 10, 0, 0, 99999999, 0, 0, 0, false, false},
        {"kills reach the limit", 1, 0, 20, 0, 0, 20, 0, 0, false, true},
        {"team score reaches the limit", 2, 0, 20, 0, 0, 0, 3, 20, false, true},
        {"a team empties after the start", 2, 10, 0, 500, 600, 0, 0, 0, true, true},
        {"a team empty before the start", 2, 10, 0, 0, 600, 0, 0, 0, true, false},
    };
    for (const auto& c : cases)
    {
        // Also puts the end counter back to -1, so each row counts its six checks from the
        // beginning.
        m_mp.MP_ResetGameDetails();
        // Cleared by hand, so that a true left by an earlier row cannot satisfy this one.
        m_mp.m_bMatchEndedNormally = false;
        m_mp.m_gameType = c.gameType;
        m_mp.m_timeLimit = c.timeLimit;
        m_mp.m_scoreLimit = c.scoreLimit;
        m_mp.m_startDelay = c.startDelay;
        // Match time is the clock minus this zero point. For the row with 601001 it becomes 100000
        // - 601001 = -501001, and the clock itself can stay at 100000.
        m_mp.m_matchClockZero = 100000 - c.matchTime;
        m_mp.m_teamScore[0] = c.team1Score;
        m_mp.m_teamScore[1] = c.team2Score;
        // The kills belong to a player other than the local one, so the limit has to be checked
        // across the list.
        m_owned[2]->m_kills = c.kills;
        Slot(0, 0, 1);
        // An empty team still has a slot; it counts as empty because the slot has no device.
        Slot(1, c.team2Empty ? -1 : 1, 2);
        std::vector<bool> results;
        for (int call = 0; call < 6; ++call)
            results.push_back(m_mp.MP_CheckEndGame());
        // The condition holds from the first call, yet five checks answer false before the sixth
        // answers true. When it does not hold, all six stay false.
        const std::vector<bool> expected =
            c.over ? std::vector<bool>{false, false, false, false, false, true} : std::vector<bool>(6, false);
        EXPECT_EQ(results, expected) << c.what;
        EXPECT_EQ(m_mp.m_bMatchEndedNormally, c.over) << c.what;
        if (c.team2Empty && c.over)
        {
            EXPECT_EQ(m_mp.m_timeLimit, 0) << c.what;
        }
    }
}

TEST_F(MpManagerMatchTest, MusicPlaysTheIntroThenAmbientTracksAndTheOutroForTheLastThirtySeconds)
{
    m_mp.m_map = 1;
    m_mp.m_timeLimit = 10;
    m_mp.m_startDelay = 2000;
    // Puts the match time at 2000, equal to startDelay, so the match starts exactly now.
    m_mp.m_matchClockZero = 100000 - 2000;
    m_mp.MP_UpdateMusic(100);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"play m_mp_train_depot_intro"}));
    EXPECT_EQ(m_mp.m_musicState, MpManager::MUSIC_PLAYING);
    // Fits a timer of 35000 ms for the intro, less the 100 ms of this same call.
    EXPECT_EQ(m_mp.m_musicTimer, 34900);

    // The timer ran out while the intro still plays: wait for it.
    m_log.calls.clear();
    m_sound.m_stillPlaying = true;
    m_mp.m_musicTimer = 0;
    m_mp.MP_UpdateMusic(100);
    EXPECT_TRUE(m_log.calls.empty());

    // Over: an ambient track of entries 1..7 for 30000..44999 ms.
    m_sound.m_stillPlaying = false;
    // Track and length vary from round to round, so fifty rounds check the bounds instead of one
    // value. Setting the timer to 0 forces a new choice in each round.
    for (int i = 0; i < 50; ++i)
    {
        m_log.calls.clear();
        m_mp.m_musicTimer = 0;
        m_mp.MP_UpdateMusic(100);
        ASSERT_EQ(m_log.calls.size(), 1u);
        EXPECT_GE(m_mp.m_currentTrack, 1);
        EXPECT_LE(m_mp.m_currentTrack, 7);
        EXPECT_EQ(m_log.calls[0], "play m_mp_ambiant_" + std::to_string(m_mp.m_currentTrack));
        EXPECT_GE(m_mp.m_musicTimer, 30000);
        EXPECT_LE(m_mp.m_musicTimer, 44999);
    }

    // 30 s left of a 10-minute match: not yet; 29999 ms: the outro.
    const int track = m_mp.m_currentTrack;
    m_log.calls.clear();
    // Play began at 100000, so ten minutes end at 700000. At 670000 exactly 30000 ms remain and
    // nothing changes; one millisecond later the outro is due. The ambient timer is still well
    // above 0 here, so the log stays empty.
    m_clock.Set(100000 + 600000 - 30000);
    m_mp.MP_UpdateMusic(100);
    EXPECT_TRUE(m_log.calls.empty());
    m_clock.Set(100000 + 600000 - 29999);
    m_mp.MP_UpdateMusic(100);
    // ASSERT stops the test before the indexed reads below when fewer than two calls were logged.
    ASSERT_GE(m_log.calls.size(), 2u);
    EXPECT_EQ(m_log.calls[0], "stop m_mp_ambiant_" + std::to_string(track) + " 800");
    EXPECT_EQ(m_log.calls[1], "play m_mp_train_depot_outro");
    EXPECT_EQ(m_mp.m_musicState, MpManager::MUSIC_OUTRO);
    EXPECT_STREQ(m_mp.MP_GetOutroMusic(), "m_mp_train_depot_outro");

    m_mp.MP_StopMusic();
    m_log.calls.clear();
    // A timer at 0 would call for the next track if the music were still running.
    m_mp.m_musicTimer = 0;
    m_mp.MP_UpdateMusic(100);
    EXPECT_TRUE(m_log.calls.empty()) << "stopped music stays stopped";
}

TEST_F(MpManagerMatchTest, HealthRegeneratesFromSixSecondsAfterTheLastDamage)
{
    const struct
    {
        const char* what;
        int skill, sinceDamage;
        float health;
        bool hasDevice, dead;
        // The rate is 1.5 points per second, so 100 ms add 0.15 and 50 becomes 50.15. Skill 2
        // multiplies that by 1.66, giving 50.249. The wait must be more than 6000 ms: 6001 heals,
        // 6000 does not.
        float after;
    } cases[] = {
        {"no skill", 0, 6001, 50.0f, true, false, 50.0f + 1.5f * 100 * 0.001f},
        {"skill 2", 2, 9000, 50.0f, true, false, 50.0f + 1.66f * 1.5f * 100 * 0.001f},
        {"capped at the maximum", 3, 9000, 99.9f, true, false, 100.0f},
        {"hurt 6000 ms ago", 0, 6000, 50.0f, true, false, 50.0f},
        {"no device", 0, 9000, 50.0f, false, false, 50.0f},
        {"dead", 0, 9000, 50.0f, true, true, 50.0f},
    };
    for (const auto& c : cases)
    {
        m_mp.MP_ResetGameDetails();
        Slot(1, c.hasDevice ? 2 : -1, 0);
        MpPlayer& player = *m_owned[1];
        player.m_activeSkill = c.skill;
        player.m_lastDamageTime = 100000 - c.sinceDamage;
        // The dead row keeps 50 health, so the record's flag alone has to stop the healing.
        player.m_dead = c.dead;
        player.m_object->SetHealth(c.health);
        // MP_UpdateHealthRegeneration takes no time argument. The 100 ms frame reaches it through
        // this call, which therefore has to come first.
        m_mp.MP_Update321GoTimer(100);
        m_mp.MP_UpdateHealthRegeneration();
        EXPECT_FLOAT_EQ(player.m_object->GetHealth(), c.after) << c.what;
    }
}

TEST_F(MpManagerMatchTest, ARemovedPlayerKeepsItsIndexAndTeamButLosesItsSlotAndRecord)
{
    Slot(0, 0, 1, "Host");
    Slot(1, 4, 2, "Guest");
    MpPlayer& guest = *m_owned[1];
    guest.m_kills = 3;
    // Gives the record something to lose, so that the reset of its received positions can be seen.
    guest.m_receivedPositions.push_back({1, 2, 3, 4});
    m_mp.MP_RemoveGamePlayer(1);
    const MpManager::PlayerDetails& slot = m_mp.m_playerDetails[1];
    // State 1 keeps the entry in use, unlike the 0 that a full reset leaves. The id and team also
    // stay, while the device and ping return to their empty values.
    EXPECT_EQ(slot.state, 1);
    EXPECT_EQ(slot.device, -1);
    EXPECT_EQ(slot.ping, 255);
    EXPECT_EQ(slot.playerId, 1);
    EXPECT_EQ(slot.team, 2);
    EXPECT_EQ(slot.nickname[0], '\0');
    EXPECT_EQ(guest.m_kills, 0);
    EXPECT_TRUE(guest.m_receivedPositions.empty());
    EXPECT_FALSE(guest.m_object->IsEnabled());
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"stop shooting", "score board"}));
    // One past the last slot and one before the first: both calls must return without touching the
    // table.
    m_mp.MP_RemoveGamePlayer(12);
    m_mp.MP_RemoveGamePlayer(-1);
}

TEST_F(MpManagerMatchTest, ATeamChangeNeedsTwoInTheTeamAndRoomInTheOther)
{
    const struct
    {
        const char* what;
        // The mover is in team 1. Its team must have at least two players, so 1 v 2 is refused,
        // and the other must have fewer than six: 3 v 5 passes and 2 v 6 does not.
        int gameType, team1, team2;
        bool dead, changed;
    } cases[] = {
        {"2 v 1", 2, 2, 1, false, true},  {"1 v 2", 2, 1, 2, false, false},
        {"2 v 6", 2, 2, 6, false, false}, {"3 v 5", 2, 3, 5, false, true},
        {"dead", 2, 2, 1, true, false},   {"deathmatch", 1, 2, 1, false, false},
    };
    for (const auto& c : cases)
    {
        m_mp.MP_ResetGameDetails();
        m_mp.m_gameType = c.gameType;
        // Grows the list from 4 to 12 players in the first row; later rows find it full and skip
        // the loop.
        while (m_owned.size() < 12)
        {
            m_owned.emplace_back(new MpPlayer(static_cast<int>(m_owned.size()), 0));
            m_owned.back()->m_object = matchtest::NewPlayerObject(100.0f, 100.0f, true);
            m_mp.m_players.push_back(m_owned.back().get());
        }
        int id = 0;
        for (int i = 0; i < c.team1; ++i, ++id)
            Slot(id, id, 1);
        for (int i = 0; i < c.team2; ++i, ++id)
            Slot(id, id, 2);
        MpPlayer& player = *m_owned[0];
        player.m_dead = c.dead;
        // A successful change in an earlier row has killed this object, so its health is restored
        // before the next try.
        player.m_object->SetHealth(100.0f);
        player.m_killStreak = 2;
        // Player 5 exists only because the list was extended above. Streak and killer are given
        // values so that clearing them is visible.
        player.m_lastKiller = m_owned[5].get();
        m_log.calls.clear();
        EXPECT_EQ(m_mp.MP_ChangePlayerTeam(0), c.changed) << c.what;
        EXPECT_EQ(player.m_team, c.changed ? 2 : 1) << c.what;
        EXPECT_EQ(m_mp.m_playerDetails[0].team, c.changed ? 2 : 1) << c.what;
        if (c.changed)
        {
            EXPECT_TRUE(player.m_dead) << c.what;
            EXPECT_TRUE(player.m_object->IsDead()) << "killed by 1000 damage: " << c.what;
            EXPECT_EQ(player.m_killStreak, 0);
            EXPECT_EQ(player.m_lastKiller, nullptr);
            // The exact match also shows that no "mp death" entry appears: the kill that goes with
            // a team change is not reported to the game services as a death.
            EXPECT_EQ(m_log.calls, (std::vector<std::string>{"notify 0 4", "score board"}));
        }
    }
}

TEST_F(MpManagerMatchTest, NearestFriendAndEnemyFollowTheTeams)
{
    // Players 1, 2, 3 at 10, 20 and 30 units on x; 1 in team 2, 2 in team 1, 3 in team 2.
    m_mp.m_gameType = 2;
    Slot(0, 0, 1);
    const int teams[] = {0, 2, 1, 2};
    for (int i = 1; i < 4; ++i)
    {
        Slot(i, i, teams[i]);
        m_owned[i]->m_object->SetPosition(vector3df(10.0f * i, 0.0f, 0.0f));
    }
    // Player 0 is in team 1 too and was given no position, so disabling its object takes it out of
    // the search.
    m_owned[0]->m_object->Enable(false);
    float friendDistance = 0.0f;
    float enemyDistance = 0.0f;
    // The first argument is the team that asks. For team 1 the friend is player 2 at 20 and the
    // enemies stand at 10 and 30, so 10 is the nearest.
    m_mp.MP_GetClosestEnemyAndFriendDistTo(1, vector3df(0, 0, 0), friendDistance, enemyDistance);
    EXPECT_FLOAT_EQ(friendDistance, 20.0f);
    EXPECT_FLOAT_EQ(enemyDistance, 10.0f);
    m_mp.MP_GetClosestEnemyAndFriendDistTo(2, vector3df(0, 0, 0), friendDistance, enemyDistance);
    EXPECT_FLOAT_EQ(friendDistance, 10.0f);
    EXPECT_FLOAT_EQ(enemyDistance, 20.0f);

    // A dead enemy does not count; outside team games everybody is an enemy.
    m_owned[1]->m_dead = true;
    m_mp.MP_GetClosestEnemyAndFriendDistTo(1, vector3df(0, 0, 0), friendDistance, enemyDistance);
    EXPECT_FLOAT_EQ(enemyDistance, 30.0f);
    m_mp.m_gameType = 1;
    // Player 1 is still dead, so the nearest is player 2 at 20, who was a friend in the team game.
    m_mp.MP_GetClosestEnemyAndFriendDistTo(1, vector3df(0, 0, 0), friendDistance, enemyDistance);
    EXPECT_FLOAT_EQ(enemyDistance, 20.0f);
    // With no friend found, the distance is a huge number and not 0, so a test for "closer than"
    // fails as it should.
    EXPECT_GT(friendDistance, 1e30f);
}

TEST_F(MpManagerMatchTest, TheProfileSkillBecomesTheLocalPlayersArmourOrPerk)
{
    MpPlayer& local = *m_owned[0];
    // An owned armour skill activates that armour.
    m_game.m_profileSkill = 17;
    // The fake owns only kind 1, the kind that skill 17 asks for. The log entry below names player
    // 0 and then that kind.
    m_game.m_ownedArmor = 1;
    m_mp.MP_UpdatePlayerActiveSkill();
    EXPECT_EQ(local.m_activeSkill, 17);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"activate armor 0 1"}));

    // A perk switches the worn armour off and is recorded once.
    m_log.calls.clear();
    m_game.m_armorActive = true;
    m_game.m_profileSkill = 5;
    m_mp.MP_UpdatePlayerActiveSkill();
    EXPECT_EQ(local.m_activeSkill, 5);
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"armor off"}));

    // An armour skill without the armour only records the skill.
    m_log.calls.clear();
    m_game.m_armorActive = false;
    // The fake still owns kind 1, but skill 18 asks for another kind, so nothing is activated.
    m_game.m_profileSkill = 18;
    m_mp.MP_UpdatePlayerActiveSkill();
    EXPECT_EQ(local.m_activeSkill, 18);
    EXPECT_TRUE(m_log.calls.empty());
}

TEST_F(MpManagerMatchTest, TargetMarkersShowWhileTheLocalPlayerLives)
{
    // Run once alive and once dead, without clearing the log, so that one comparison covers both
    // answers.
    m_mp.MP_UpdatePlayerVisibility();
    m_owned[0]->m_dead = true;
    m_mp.MP_UpdatePlayerVisibility();
    EXPECT_EQ(m_log.calls, (std::vector<std::string>{"targets on", "targets off"}));
}

TEST_F(MpManagerMatchTest, TheResetEmptiesEverySlotAndKeepsTransportAndFriendsOnly)
{
    // The fields are first moved away from their reset values, so a field that the reset missed
    // would be noticed.
    m_mp.m_transportKind = 2;
    m_mp.m_friendsOnly = true;
    Slot(0, 0, 1, "Host");
    m_mp.m_bAlone = false;
    m_mp.m_countdown = 300;
    m_mp.m_endGameCounter = 3;
    m_mp.m_syncCounter[4] = 12;
    m_mp.MP_ResetGameDetails();
    EXPECT_EQ(m_mp.m_transportKind, 2);
    EXPECT_TRUE(m_mp.m_friendsOnly);
    EXPECT_TRUE(m_mp.m_bAlone);
    EXPECT_EQ(m_mp.m_countdown, 0);
    // The value -1 means that no end condition is being counted; MP_CheckEndGame then starts its
    // run of checks afresh.
    EXPECT_EQ(m_mp.m_endGameCounter, -1);
    EXPECT_EQ(m_mp.m_syncCounter[4], -1);
    EXPECT_EQ(m_mp.m_aimAssist, 1);
    EXPECT_EQ(m_mp.m_maxPlayers, -1);
    for (const MpManager::PlayerDetails& slot : m_mp.m_playerDetails)
    {
        // Goes further than removing a player, which leaves state 1 with the id and team. Here
        // they return to 0 and -1, so no place stays reserved.
        EXPECT_EQ(slot.state, 0);
        EXPECT_EQ(slot.device, -1);
        EXPECT_EQ(slot.ping, 255);
        EXPECT_EQ(slot.playerId, -1);
        EXPECT_EQ(slot.team, -1);
        EXPECT_EQ(slot.reserved, -1);
    }
}

} // namespace
