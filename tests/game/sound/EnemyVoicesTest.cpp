// The voice lines of the characters other than the player: the voice table, the shared talk and
// hurt intervals, the choice by the game's generator, the jungle level's voices, cut talk lines,
// kill lines held back by a sorrow line, and ids from peers that name nothing.

#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/sound/EnemySoundsManager.h"
#include "tests/game/sound/RecordingSoundServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace
{

using soundtest::RecordingSoundServices;
using soundtest::vector3df;
using Lines = std::vector<std::string>;

// The recorder is declared before the voices, so it is installed as the sound service before they
// are built and is removed after they are gone. GoogleTest builds a new fixture per test, so the
// intervals and the remembered speaker start afresh each time, and a test that needs a talk line
// first has to count time with Update.
class EnemyVoicesTest : public ::testing::Test
{
protected:
    RecordingSoundServices sound;
    EnemySoundsManager voices;
    const vector3df here{1.0f, 2.0f, 3.0f};
};

TEST(EnemyVoicesTableTest, NineteenGroupsHoldTheirLinesByKind)
{
    // Sizes of hurt, die, talk, kill, support, sorrow, help and weapon lines per group.
    const int sizes[EnemySoundsManager::kGroupCount][8] = {
        {4, 3, 14, 3, 0, 3, 0, 0}, {4, 3, 12, 5, 0, 2, 0, 0}, {4, 3, 10, 4, 0, 1, 0, 0},
        {4, 3, 12, 3, 0, 3, 0, 0}, {4, 3, 11, 5, 0, 2, 0, 0}, {4, 3, 9, 4, 0, 1, 0, 0},
        {4, 1, 8, 0, 0, 0, 0, 0},  {0, 0, 17, 4, 0, 0, 2, 0}, {0, 0, 0, 4, 0, 0, 2, 0},
        {0, 0, 6, 0, 0, 0, 0, 0},  {0, 0, 4, 8, 3, 1, 3, 6},  {0, 0, 9, 7, 2, 1, 0, 3},
        {0, 0, 10, 4, 2, 0, 2, 4}, {0, 0, 0, 0, 0, 1, 0, 0},  {0, 0, 23, 5, 0, 0, 0, 0},
        {0, 0, 12, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 0, 0, 0},  {0, 0, 6, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    EnemySoundsManager voices;
    std::size_t total = 0;
    for (int group = 0; group < EnemySoundsManager::kGroupCount; ++group)
    {
        const EnemySoundsManager::EnemySoundGroup& g = voices.GetGroup(group);
        // The order of these pointers has to match the columns of the size table, since both are
        // indexed by the same kind.
        const Lines* lists[] = {&g.hurtSounds,    &g.dieSounds,    &g.talkSounds, &g.killSounds,
                                &g.supportSounds, &g.sorrowSounds, &g.helpSounds, &g.weaponSounds};
        for (int kind = 0; kind < 8; ++kind)
        {
            EXPECT_EQ(lists[kind]->size(), static_cast<std::size_t>(sizes[group][kind]))
                << "group " << group << " kind " << kind;
            total += lists[kind]->size();
        }
    }
    // The sum of all the sizes in the table. As the index is the draw modulo the list's size,
    // adding or removing a single line changes which line a given seed picks.
    EXPECT_EQ(total, 312u);

    // Lists whose order or repeats weigh the choice.
    EXPECT_EQ(voices.GetGroup(7).talkSounds[10], "vfx_misc_junkie_41");
    EXPECT_EQ(voices.GetGroup(7).talkSounds[16], "vfx_misc_junkie_50");
    // Two labels stand twice among the eight entries, so 257 and 259 come up for two indices in
    // eight and the others for one. Removing the repeats would change both the odds and the line
    // each index names.
    EXPECT_EQ(
        voices.GetGroup(10).killSounds,
        (Lines{"vfx_misc_vazeri_257", "vfx_misc_vazeri_259", "vfx_misc_vazeri_257", "vfx_misc_vazeri_258",
               "vfx_misc_vazeri_259", "vfx_misc_vazeri_261", "vfx_misc_vazeri_262", "vfx_misc_vazeri_263"}));
    EXPECT_EQ(voices.GetGroup(12).talkSounds.front(), "vfx_misc_rirodad_275");
    EXPECT_EQ(voices.GetGroup(12).talkSounds.back(), "vfx_misc_rirodad_274");
    EXPECT_EQ(voices.GetGroup(1).talkSounds.back(), "vfx_misc_latinogangster2_39");
    EXPECT_EQ(voices.GetGroup(4).talkSounds.back(), "vfx_misc_latinogangster2_34");
    EXPECT_EQ(voices.GetGroup(2).talkSounds.back(), "vfx_misc_latinogangster3_35");
    EXPECT_EQ(voices.GetGroup(6).dieSounds, Lines{"vfx_misc_zavizuv_153"});
    EXPECT_EQ(voices.GetGroup(6).talkSounds.front(), "vfx_misc_blackgangster_86");
    EXPECT_EQ(voices.GetGroup(5).hurtSounds.front(), "vfx_misc_latino_gangster_03_177");
    EXPECT_EQ(voices.GetGroup(13).sorrowSounds, Lines{"vfx_misc_rizoder_190"});
    EXPECT_EQ(voices.GetGroup(17).talkSounds,
              (Lines{"vfx_level12_eldiablo_26", "vfx_level12_eldiablo_27", "vfx_level12_eldiablo_29",
                     "vfx_level12_eldiablo_31", "vfx_level12_eldiablo_33", "vfx_level12_eldiablo_34"}));
}

// Update moves the clock; the others each ask for one line of that kind.
enum class Op
{
    Update,
    Talk,
    Support,
    Help,
    Hurt,
    Die,
    Weapon,
    Sorrow
};

// One call in a scripted sequence and whether it must add a line. Update steps carry false, since
// with no kill line held back the passing of time plays nothing.
struct Step
{
    Op op;
    int value; ///< ms for Update, the group otherwise
    bool plays;
};

// Turns a step into the matching call with fixed arguments. No speaker id or object is given, so
// the outcome depends only on the group's lines and the time counted so far.
void RunStep(EnemySoundsManager& voices, const Step& step)
{
    const vector3df at(0, 0, 0);
    switch (step.op)
    {
    case Op::Update:
        voices.Update(step.value);
        return;
    case Op::Talk:
        voices.PlayTalkSound(step.value, at, -1, nullptr, false);
        break;
    case Op::Support:
        voices.PlaySupportSound(step.value, at);
        break;
    case Op::Help:
        // Index 1 is valid for group 10, which has three help lines, so a refusal there comes from
        // the interval and not from the index.
        voices.PlayHelpSound(step.value, 1, at);
        break;
    case Op::Hurt:
        voices.PlayHurtSound(step.value, at);
        break;
    case Op::Die:
        voices.PlayDieSound(step.value, at, nullptr);
        break;
    case Op::Weapon:
        voices.PlayWeaponSound(step.value, at);
        break;
    case Op::Sorrow:
        voices.PlaySorrowSound(step.value, at);
        break;
    }
}

// Each sequence fixes the exact edge of an interval. In the first, a talk line is refused after
// 4999 ms and accepted one millisecond later, which also shows that a refused request does not
// start the wait again.
TEST(EnemyVoicesIntervalTest, TalkSupportAndHelpShareOneIntervalAndHurtHasItsOwn)
{
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two speakers within 5 s: only the first line",
         {{Op::Update, 5000, false},
          {Op::Talk, 9, true},
          {Op::Update, 4999, false},
          {Op::Talk, 6, false},
          {Op::Update, 1, false},
          {Op::Talk, 6, true}}},
        {"support and help wait for the talk interval too",
         {{Op::Update, 5000, false},
          {Op::Support, 10, true},
          {Op::Help, 10, false},
          {Op::Talk, 10, false},
          {Op::Update, 5000, false},
          {Op::Help, 10, true},
          {Op::Support, 10, false}}},
        {"a hurt cry 1 s after another is dropped; after 1.5 s it plays",
         {{Op::Update, 1500, false},
          {Op::Hurt, 0, true},
          {Op::Update, 1000, false},
          {Op::Hurt, 1, false},
          {Op::Update, 500, false},
          {Op::Hurt, 1, true}}},
        {"the first lines wait for time counted by Update",
         {{Op::Talk, 9, false},
          {Op::Hurt, 0, false},
          {Op::Update, 1499, false},
          {Op::Hurt, 0, false},
          {Op::Update, 1, false},
          {Op::Hurt, 0, true},
          {Op::Talk, 9, false}}},
        {"talk and hurt do not close each other",
         {{Op::Update, 5000, false}, {Op::Talk, 0, true}, {Op::Hurt, 0, true}}},
        {"death cries, weapon remarks and sorrow wait for nothing",
         {{Op::Die, 0, true}, {Op::Die, 0, true}, {Op::Weapon, 10, true}, {Op::Sorrow, 10, true}}},
        {"groups without lines of the kind play nothing and keep the interval open",
         {{Op::Update, 5000, false},
          {Op::Talk, 8, false},
          {Op::Support, 0, false},
          {Op::Help, 0, false},
          {Op::Hurt, 7, false},
          {Op::Die, 9, false},
          {Op::Weapon, 0, false},
          {Op::Sorrow, 6, false},
          {Op::Talk, 18, false},
          {Op::Talk, 9, true}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new recorder and new voices for each sequence, so no interval is already open when it
        // starts. The recorder comes first so that the voices' requests reach it.
        RecordingSoundServices sound;
        EnemySoundsManager voices;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
        {
            // Counting from before the step checks each step by itself, so a failure names the
            // step that played too much or too little instead of a wrong total at the end.
            const std::size_t before = sound.plays.size();
            RunStep(voices, c.steps[i]);
            EXPECT_EQ(sound.plays.size() - before, c.steps[i].plays ? 1u : 0u) << "step " << i;
        }
    }
}

// Each row is one draw of 18256 reduced by the size of its list: 17 talk lines give index 15, 10
// give 6, 23 give 17, 5 kill lines give 1 and 4 hurt cries give 0. Changing a list's length moves
// its expected label even if the lines themselves stay.
TEST_F(EnemyVoicesTest, LinesAreChosenWithTheGamesGeneratorAndPlayAtTheGivenPlaceWithoutFade)
{
    // From seed 0 getRand(0, n − 1) takes the second draw, 18256: the index is 18256 mod n.
    const struct
    {
        const char* name;
        // Wrapping the call lets kinds with different parameters share the same checks on label,
        // place, fade and ducking.
        std::function<void(EnemySoundsManager&, const vector3df&)> call;
        std::string label;
    } cases[] = {
        {"talk of 17 with repeats",
         [](EnemySoundsManager& v, const vector3df& p) { v.PlayTalkSound(7, p, -1, nullptr, false); },
         "vfx_misc_junkie_49"},
        {"talk of 10",
         [](EnemySoundsManager& v, const vector3df& p) { v.PlayTalkSound(12, p, 1, nullptr, false); },
         "vfx_misc_rirodad_271"},
        {"talk of 23",
         [](EnemySoundsManager& v, const vector3df& p) { v.PlayTalkSound(14, p, -1, nullptr, false); },
         "vfx_level12_eldiablo_29"},
        {"death cry", [](EnemySoundsManager& v, const vector3df& p) { v.PlayDieSound(2, p, nullptr); },
         "vfx_misc_latino_gangster_03_182"},
        {"hurt cry", [](EnemySoundsManager& v, const vector3df& p) { v.PlayHurtSound(6, p); },
         "vfx_misc_zavizuv_149"},
        {"kill line", [](EnemySoundsManager& v, const vector3df& p) { v.PlayKillSound(1, p, -1); },
         "vfx_misc_latinogangster2_13"},
        {"support line", [](EnemySoundsManager& v, const vector3df& p) { v.PlaySupportSound(10, p); },
         "vfx_misc_vazeri_196"},
        {"sorrow line", [](EnemySoundsManager& v, const vector3df& p) { v.PlaySorrowSound(0, p); },
         "vfx_misc_latinogangster1_9"},
        {"help line by index, no draw",
         [](EnemySoundsManager& v, const vector3df& p) { v.PlayHelpSound(10, 2, p); }, "vfx_misc_vazeri_204"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Installs itself over the fixture's recorder for this round, so the plays land here and
        // the list starts empty; its destructor puts the fixture's one back.
        RecordingSoundServices recorder;
        EnemySoundsManager fresh;
        // 5000 ms opens the talk interval and, being more than 1500 ms, the hurt interval too. The
        // kinds that wait for nothing are not affected.
        fresh.Update(5000);
        // Set directly before the call, so that the line's own draw is the first to use this seed.
        g_nRandomSeed = 0;
        c.call(fresh, here);
        ASSERT_EQ(recorder.plays.size(), 1u);
        EXPECT_EQ(recorder.plays[0].label, c.label);
        EXPECT_EQ(recorder.plays[0].position, here);
        EXPECT_EQ(recorder.plays[0].fadeInMs, 0);
        EXPECT_FALSE(recorder.plays[0].duckMusic);
    }
}

TEST_F(EnemyVoicesTest, TalkLinesDuckTheMusicOnlyWhenAsked)
{
    voices.Update(5000);
    voices.PlayTalkSound(9, here, -1, nullptr, true);
    // The first line closed the interval. Without this second wait the next request would be
    // refused and only one play recorded.
    voices.Update(5000);
    voices.PlayTalkSound(9, here, -1, nullptr, false);
    ASSERT_EQ(sound.plays.size(), 2u);
    EXPECT_TRUE(sound.plays[0].duckMusic);
    EXPECT_FALSE(sound.plays[1].duckMusic);
}

TEST_F(EnemyVoicesTest, HelpIndicesAreDrawnFromTheGroupsHelpLines)
{
    // A group without help lines answers -1, which PlayHelpSound in turn ignores, so the result
    // can be passed on unchecked.
    EXPECT_EQ(voices.GetRandomHelpSoundIndex(0), -1);
    g_nRandomSeed = 0;
    EXPECT_EQ(voices.GetRandomHelpSoundIndex(10), 1); // 18256 mod 3
    // Fifty spread seeds, from 0 to 388031, check the range instead of one result: group 12 has
    // two help lines, so an index of 2 would already be past the end.
    for (int seed = 0; seed < 50; ++seed)
    {
        g_nRandomSeed = static_cast<std::uint32_t>(seed * 7919);
        const int index = voices.GetRandomHelpSoundIndex(12);
        EXPECT_TRUE(index == 0 || index == 1) << index;
    }
}

// The voices are never handed the level. Creating it and giving it a file name is enough to change
// which list a group speaks from, so the level has to outlive the calls below.
TEST_F(EnemyVoicesTest, OnTheJungleLevelTheGangsSpeakWithTheirJungleVoices)
{
    CLevel level;
    const struct
    {
        const char* file;
        int group;
        const char* label; // null: nothing plays
    } cases[] = {
        // Seed 0: index 18256 mod n of the list spoken from.
        {"us_level_004.lvc", 0, "vfx_misc_latinogangster1_3"},
        {"mexico_jungle.lvc", 0, "vfx_misc_latinogangster1_18"},
        {"us_level_004.lvc", 1, "vfx_misc_latinogangster2_16"},
        {"mexico_jungle.lvc", 1, "vfx_misc_latinogangster2_25"},
        {"mexico_jungle.lvc", 2, "vfx_misc_latinogangster3_17"},
        {"mexico_jungle.lvc", 7, nullptr},
        {"mexico_jungle.lvc", 9, "vfx_misc_swatcop_282"},
    };
    // On the ordinary level group 0 has 14 talk lines, so the index is 18256 mod 14 = 0, and for
    // group 1 with 12 lines it is 4. In the jungle the same draw names other lines, group 7 falls
    // silent although the table gives it 17 talk lines, and group 9 still has a voice.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " group " + std::to_string(c.group));
        level.SetFileName(c.file);
        RecordingSoundServices recorder;
        EnemySoundsManager fresh;
        fresh.Update(5000);
        g_nRandomSeed = 0;
        fresh.PlayTalkSound(c.group, here, 4, nullptr, false);
        EXPECT_EQ(recorder.Labels(), c.label ? Lines{c.label} : Lines{});
    }

    // Whatever the draw, a gangster of group 0 there never says the two lines only group 0 has.
    level.SetFileName("mexico_jungle.lvc");
    RecordingSoundServices recorder;
    EnemySoundsManager fresh;
    // The seed is not set again inside the loop, so the draws run on and vary. The wait of 5000 ms
    // before each request lets all 200 lines play, which the count below confirms.
    for (int i = 0; i < 200; ++i)
    {
        fresh.Update(5000);
        fresh.PlayTalkSound(0, here, 4, nullptr, false);
    }
    ASSERT_EQ(recorder.plays.size(), 200u);
    for (const std::string& label : recorder.Labels())
    {
        EXPECT_NE(label, "vfx_misc_latinogangster1_3");
        EXPECT_NE(label, "vfx_misc_latinogangster1_37");
    }
    // The remembered talk line is the remapped group's: stopping the speaker stops that label.
    fresh.StopCurrentTalkSound(4);
    ASSERT_EQ(recorder.stops.size(), 1u);
    EXPECT_EQ(recorder.stops[0].label, recorder.plays.back().label);
}

TEST_F(EnemyVoicesTest, ASpeakerThatDiesHasItsTalkLineCutBeforeItsDeathCry)
{
    // Both objects are built with the same number, so that number cannot be what tells the speaker
    // from the other one.
    CGameObject soldier(700);
    CGameObject other(700);
    voices.Update(5000);
    g_nRandomSeed = 0;
    voices.PlayTalkSound(9, here, -1, &soldier, false);
    ASSERT_EQ(sound.Labels(), Lines{"vfx_misc_swatcop_282"});
    // The death has to stop this very play, so its handle is kept for comparison with the recorded
    // stop.
    const long long talkId = sound.plays[0].id;

    // The death of someone who is not the speaker plays its cry but leaves the talk line running.
    voices.PlayDieSound(0, here, &other);
    EXPECT_TRUE(sound.stops.empty());
    voices.PlayDieSound(0, here, &soldier);
    // The stop goes by the play's handle with a fade of 5 ms, so another sound with the same label
    // would not be cut with it.
    EXPECT_EQ(sound.stops,
              (std::vector<RecordingSoundServices::StopCall>{{"vfx_misc_swatcop_282", talkId, 5}}));
    ASSERT_EQ(sound.plays.size(), 3u);
    const Lines& cries = voices.GetGroup(0).dieSounds;
    // The generator has already been used by the earlier lines, so the test accepts any death cry
    // of the group and does not fix which one.
    EXPECT_NE(std::find(cries.begin(), cries.end(), sound.plays[2].label), cries.end())
        << sound.plays[2].label;

    // A refused talk request still names its speaker: the other one's death now cuts the line
    // played last.
    voices.PlayTalkSound(9, here, -1, &other, false);
    EXPECT_EQ(sound.plays.size(), 3u);
    sound.stops.clear();
    // The soldier is no longer the remembered speaker, so its second death plays a cry and stops
    // nothing.
    voices.PlayDieSound(0, here, &soldier);
    EXPECT_TRUE(sound.stops.empty());
    voices.PlayDieSound(0, here, &other);
    EXPECT_EQ(sound.stops.size(), 1u);
}

// A sorrow line that is still heard holds back the kill line asked for after it. There is one slot
// for such a line: a later request overwrites the earlier one together with its place, and Update
// plays it once the sorrow label is no longer reported as playing.
TEST_F(EnemyVoicesTest, AKillLineAfterASorrowLineWaitsForItToEndAndPlaysWhereItWasAskedFor)
{
    const vector3df first(10, 0, 0);
    const vector3df second(20, 0, 0);
    voices.PlaySorrowSound(10, here);
    ASSERT_EQ(sound.Labels(), Lines{"vfx_misc_vazeri_187"});
    // The recorder never marks a label as playing by itself, so the test has to say that the
    // sorrow line is still heard.
    sound.playing.insert("vfx_misc_vazeri_187");

    g_nRandomSeed = 0;
    voices.PlayKillSound(10, first, 2);
    voices.PlayKillSound(10, second, 2); // replaces the line held back
    // The sorrow line still plays, so this pass must leave the held line where it is; the count
    // stays at the one sorrow line.
    voices.Update(33);
    EXPECT_EQ(sound.plays.size(), 1u);

    sound.playing.clear();
    voices.Update(33);
    ASSERT_EQ(sound.plays.size(), 2u);
    EXPECT_EQ(sound.plays[1].position, second);
    EXPECT_EQ(sound.plays[1].label.rfind("vfx_misc_vazeri_2", 0), 0u);

    // Played once; the next kill line is not held back.
    voices.Update(33);
    // No Update follows, so the third play shows that this line went out at once and was not put
    // in the slot.
    voices.PlayKillSound(10, first, 2);
    ASSERT_EQ(sound.plays.size(), 3u);
    EXPECT_EQ(sound.plays[2].position, first);
}

// The refusal needs both conditions: the killer's id is that of the remembered talker and its talk
// label is still playing. Speaker 4 passes because the id differs, and speaker 3 passes once the
// label has ended.
TEST_F(EnemyVoicesTest, AKillerStillTalkingSaysNoKillLine)
{
    voices.Update(5000);
    voices.PlayTalkSound(10, here, 3, nullptr, false);
    ASSERT_EQ(sound.plays.size(), 1u);
    // Uses the label that was really played, so the test does not depend on which talk line the
    // draw gave.
    sound.playing.insert(sound.plays[0].label);

    voices.PlayKillSound(10, here, 3);
    EXPECT_EQ(sound.plays.size(), 1u);
    voices.PlayKillSound(10, here, 4);
    EXPECT_EQ(sound.plays.size(), 2u);
    sound.playing.clear();
    voices.PlayKillSound(10, here, 3);
    EXPECT_EQ(sound.plays.size(), 3u);
}

TEST_F(EnemyVoicesTest, OnlyTheCurrentSpeakersTalkLineIsStoppedAndOnlyOnce)
{
    voices.Update(5000);
    voices.PlayTalkSound(11, here, 2, nullptr, false);
    ASSERT_EQ(sound.plays.size(), 1u);
    voices.StopCurrentTalkSound(3);
    EXPECT_TRUE(sound.stops.empty());
    voices.StopCurrentTalkSound(2);
    // Stopping a speaker is a stop of the whole label without a fade, recorded with id -1. This
    // differs from a death, which stops one handle with a 5 ms fade.
    EXPECT_EQ(sound.stops, (std::vector<RecordingSoundServices::StopCall>{{sound.plays[0].label, -1, 0}}));
    // The first stop cleared the remembered line, so a second request from the same speaker adds
    // nothing.
    voices.StopCurrentTalkSound(2);
    EXPECT_EQ(sound.stops.size(), 1u);
}

TEST_F(EnemyVoicesTest, IdsFromPeersThatNameNothingPlayNothing)
{
    const vector3df at(0, 0, 0);
    // Opens the talk interval first, so that the silence below is due to the ids and not to a wait
    // still running.
    voices.Update(5000);
    // The last valid group is 18, so 19 is the first past the end. The extreme values would expose
    // index arithmetic done before the range check.
    for (int group : {-1, 19, 1000, INT_MIN, INT_MAX})
    {
        SCOPED_TRACE(group);
        voices.PlayTalkSound(group, at, 1, nullptr, false);
        voices.PlayHurtSound(group, at);
        voices.PlayDieSound(group, at, nullptr);
        voices.PlayKillSound(group, at, 1);
        voices.PlaySorrowSound(group, at);
        voices.PlaySupportSound(group, at);
        voices.PlayWeaponSound(group, at);
        voices.PlayHelpSound(group, 0, at);
        EXPECT_EQ(voices.GetRandomHelpSoundIndex(group), -1);
        // This parameter is a speaker id and not a group; the same odd values are reused because
        // nobody with such an id has spoken.
        voices.StopCurrentTalkSound(group);
    }
    // Group 10 has three help lines, 0 to 2, so 3 is the first index past the end.
    for (int index : {-1, 3, 1000, INT_MIN})
        voices.PlayHelpSound(10, index, at);
    EXPECT_TRUE(sound.plays.empty());
    EXPECT_TRUE(sound.stops.empty());
    // None of them used the talk interval: a valid help line still plays.
    voices.PlayHelpSound(10, 0, at);
    EXPECT_EQ(sound.Labels(), Lines{"vfx_misc_vazeri_73"});
}

TEST_F(EnemyVoicesTest, NoSpeakerIdNamesNoTalkLine)
{
    // Nothing is current yet: a killer id of −1 is not a speaker who is still talking.
    voices.PlayKillSound(11, here, -1);
    EXPECT_EQ(sound.plays.size(), 1u);
    // A talk line said without a speaker id leaves the slot empty; −1 stops nothing.
    voices.Update(5000);
    voices.PlayTalkSound(11, here, -1, nullptr, false);
    // Marking the line as playing makes the check below strict: only the rule for -1 lets the kill
    // line through.
    sound.playing.insert(sound.plays.back().label);
    voices.StopCurrentTalkSound(-1);
    EXPECT_TRUE(sound.stops.empty());
    voices.PlayKillSound(11, here, -1);
    // The two kill lines and the talk line between them, with none refused.
    EXPECT_EQ(sound.plays.size(), 3u);
}

} // namespace
