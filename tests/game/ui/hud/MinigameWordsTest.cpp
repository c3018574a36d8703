// The interrogation on the builder's in-game movie, with a level string pack of one question and a
// seeded generator. Expected draws are worked by hand from the generator's recurrence
// (seed × 1664525 + 1013904223, the top 16 bits drawn).
#include "tests/support/services/CNullTrophyServices.h"
#include "game/objects/GameRandom.h"
#include "game/objects/ITrophyServices.h"
#include "game/ui/hud/CMinigameControls.h"
#include "game/ui/menus/UiShellServices.h"
#include "tests/game/ui/hud/HudAreaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Slot = CMinigameControls::SWordSlot;

/// The generator's recurrence: seed = seed · 1664525 + 1013904223, a draw is its top 16 bits.
struct Draws
{
    std::uint32_t seed;
    int next()
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 16);
    }
};

CStrings*& levelPack()
{
    static CStrings* pack = nullptr;
    return pack;
}

/// Counts the interrogation mistakes reported to the achievements.
class Mistakes : public CNullTrophyServices
{
public:
    Mistakes() : m_previous(Get()) { Set(this); }
    ~Mistakes() override { Set(m_previous); }
    void OnInterrogationMistake() override { ++count; }
    int count = 0;

private:
    ITrophyServices* m_previous;
};

CStrings* makePack(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<std::string> texts;
    std::vector<std::string> names;
    for (const auto& entry : entries)
    {
        names.push_back(entry.first);
        texts.push_back(entry.second);
    }
    std::string data, offsets, map, error;
    EXPECT_TRUE(CStringPackWriter::buildPack(texts, data, offsets, error)) << error;
    EXPECT_TRUE(CStringPackWriter::buildMap(names, map, error)) << error;
    auto file = [](std::string& bytes, const char* name)
    { return vitrel::io::createMemoryReadFile(bytes.data(), static_cast<long>(bytes.size()), name, false); };
    vitrel::io::IReadFile* d = file(data, "level.bin");
    vitrel::io::IReadFile* o = file(offsets, "level.off");
    vitrel::io::IReadFile* m = file(map, "level_map.bin");
    auto* pack = new CStrings();
    EXPECT_EQ(pack->LoadStringPack(d, o), 0);
    EXPECT_EQ(pack->LoadStringMap(m), 0);
    d->drop();
    o->drop();
    m->drop();
    return pack;
}

class MinigameWordsTest : public hud_area_test::HudAreaFixture
{
protected:
    void SetUp() override
    {
        HudAreaFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Question 1 (and 2) of "MINIGAME": three useful words (ids 1–3), four wrong ones (4–7).
        levelPack() = makePack({{"STR_MINIGAME_1_QUESTION", "Who sent you?"},
                                {"STR_MINIGAME_1_RIGHT_FIRST", "boss"},
                                {"R2", "money"},
                                {"STR_MINIGAME_1_RIGHT_LAST", "truck"},
                                {"STR_MINIGAME_1_WRONG_FIRST", "cat"},
                                {"W2", "rain"},
                                {"W3", "song"},
                                {"STR_MINIGAME_1_WRONG_LAST", "shoe"},
                                // Reversed: the last useful id lies before the first.
                                {"STR_BACKWARD_1_RIGHT_LAST", "y"},
                                {"STR_BACKWARD_1_RIGHT_FIRST", "x"}});
        SUiShellServices services = UI_GetShellServices();
        services.getLevelStrings = [] { return levelPack(); };
        UI_InstallShellServices(services);
        std::vector<std::string> texts(1184, "");
        texts[1183] = "%s%n %d/%d %d";
        Strings(texts);
        m_savedSeed = g_nRandomSeed;
    }
    void TearDown() override
    {
        g_nRandomSeed = m_savedSeed;
        delete levelPack();
        levelPack() = nullptr;
        HudAreaFixture::TearDown();
    }

    /// Starts question 1 with long lifetimes and the generator then at `seed`.
    void Start(int maxWords, int chance, std::uint32_t seed, int usefulLife = 100000, int wrongLife = 100000)
    {
        controls.startWords(1, 60000, maxWords, 5, chance, usefulLife, wrongLife, nullptr);
        g_nRandomSeed = seed;
    }
    int Active() const
    {
        const auto& slots = controls.GetWordSlots();
        return static_cast<int>(std::count_if(slots.begin(), slots.end(), Slot::active));
    }
    /// Index of the first slot in `state` that is (not) useful, or −1.
    int Find(int state, bool useful) const
    {
        const auto& slots = controls.GetWordSlots();
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i].state == state && slots[i].useful == useful)
                return static_cast<int>(i);
        return -1;
    }
    void Tap(int slot)
    {
        const Slot& s = controls.GetWordSlots()[static_cast<std::size_t>(slot)];
        const vitrel::core::position2d<int> centre((s.touch[0] + s.touch[2]) / 2,
                                                   (s.touch[1] + s.touch[3]) / 2);
        controls.updateTouch(true, centre, true);
        controls.updateTouch(false, vitrel::core::position2d<int>(-1, -1), false);
    }

    Mistakes mistakes;
    CMinigameControls controls;
    std::uint32_t m_savedSeed = 0;
};

TEST(MinigameWordsLayout, SlotPositionsAndTheRiseFlatFallCurve)
{
    struct Case
    {
        int language;
        int slot;
        int x;
        int y;
    };
    // (600 − 50) ÷ 5 = 110 per row, from 138; the right column at 1024 − b.
    for (const Case& c : {Case{0, 0, 140, 138}, Case{0, 3, 140, 468}, Case{0, 4, 884, 138},
                          Case{0, 6, 884, 358}, Case{5, 7, 804, 468}, Case{11, 1, 220, 248}})
    {
        SetGameLanguageSource(nullptr);
        static int language;
        language = c.language;
        SetGameLanguageSource([] { return language; });
        const vitrel::core::position2d<int> at = CMinigameControls::GetWordSlotPos(c.slot);
        EXPECT_EQ(at.X, c.x) << c.language << " " << c.slot;
        EXPECT_EQ(at.Y, c.y) << c.language << " " << c.slot;
    }
    SetGameLanguageSource(nullptr);

    const std::pair<float, float> curve[] = {{-1.0f, 0.0f}, {5.0f, 0.5f},  {10.0f, 1.0f},
                                             {15.0f, 0.5f}, {20.0f, 0.0f}, {25.0f, 0.0f}};
    for (const auto& point : curve)
        EXPECT_FLOAT_EQ(CMinigameControls::LinearUpFlatDown(point.first, 0.0f, 10.0f, 10.0f, 20.0f),
                        point.second)
            << point.first;
    // Rising to b = c, the flat part is empty.
    EXPECT_FLOAT_EQ(CMinigameControls::LinearUpFlatDown(12.0f, 0.0f, 8.0f, 12.0f, 16.0f), 1.0f);
}

TEST_F(MinigameWordsTest, StartFillsShuffledPoolsAndShowsTheTimerAndCounter)
{
    controls.startWords(2, 10000, 3, 5, 50, 3000, 2000, nullptr);
    EXPECT_TRUE(controls.started());
    EXPECT_EQ(controls.GetKindString(), "words");
    EXPECT_FALSE(controls.timeout());
    // Questions 1 and 2 share the words of n = 1.
    std::vector<int> useful(controls.GetUsefulPool().begin(), controls.GetUsefulPool().end());
    std::vector<int> wrong(controls.GetWrongPool().begin(), controls.GetWrongPool().end());
    std::sort(useful.begin(), useful.end());
    std::sort(wrong.begin(), wrong.end());
    EXPECT_EQ(useful, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(wrong, (std::vector<int>{4, 5, 6, 7}));
    ASSERT_EQ(controls.GetWordSlots().size(), 8u);
    EXPECT_STREQ(controls.GetWordSlots()[7].clip, "txt_minigame8");
    EXPECT_EQ(controls.GetLastFreedSlot(), -1);
    for (const char* clip : {"time_left", "time_left_icon", "txt_counter"})
        EXPECT_TRUE(Visible(clip)) << clip;
    ASSERT_FALSE(m_sounds.played.empty());
    EXPECT_EQ(m_sounds.played.back(), "sfx_qte_arrow_popup");

    // Half the time left: frame (10000 − 5000) × 120 ÷ 10000. The counter fills only its two
    // numbers; the rest of the pack's text stays as it is.
    controls.updateTime(5000);
    EXPECT_EQ(CurrentFrame("time_left"), 60);
    EXPECT_EQ(Text("txt_counter"), "%s%n 0/5 %d");
    EXPECT_EQ(Position("txt_counter").X, 665 * 1024 / 800);
    EXPECT_EQ(Position("txt_counter").Y, 80);
    controls.updateTime(5000);
    EXPECT_TRUE(controls.timeout());
    EXPECT_EQ(CurrentFrame("time_left"), 0);
    // Words end only when the script stops them.
    EXPECT_TRUE(controls.started());
    EXPECT_FALSE(controls.success());
}

TEST_F(MinigameWordsTest, HostilePacksAndLimitsGiveEmptyPoolsAndAnImmediateTimeout)
{
    const std::string longName(300, 'A');
    struct Case
    {
        int question;
        const char* name;
        bool usefulEmpty;
        bool wrongEmpty;
    };
    const Case cases[] = {
        {3, nullptr, true, true},          // n = 2: no such entries
        {1, "BACKWARD", true, true},       // last before first, no wrong words
        {1, "%s%n%s", true, true},         // a name is never a format
        {1, longName.c_str(), true, true}, // cut by the name buffers
        {-2147483647 - 1, nullptr, true, true},
    };
    for (const Case& c : cases)
    {
        controls.startWords(c.question, 0, 8, 5, 50, 3000, 2000, c.name);
        EXPECT_EQ(controls.GetUsefulPool().empty(), c.usefulEmpty) << (c.name ? c.name : "MINIGAME");
        EXPECT_EQ(controls.GetWrongPool().empty(), c.wrongEmpty) << (c.name ? c.name : "MINIGAME");
        // A limit of 0 is over at once and shows an empty bar.
        EXPECT_TRUE(controls.timeout());
        for (int frame = 0; frame < 8; ++frame)
            controls.updateTime(250);
        EXPECT_EQ(Active(), 0);
        EXPECT_EQ(CurrentFrame("time_left"), 0);
    }
    // A words game whose limit is negative is over too.
    controls.startWords(1, -5, 8, 5, 50, 3000, 2000, nullptr);
    controls.updateTime(16);
    EXPECT_TRUE(controls.timeout());
    EXPECT_EQ(CurrentFrame("time_left"), 0);
}

TEST_F(MinigameWordsTest, NoMoreWordsThanTheMaximumAndTheBiasRaisesTheChance)
{
    // A seed whose first three spawns draw wrong words at 20, 30 and 40 percent and whose fourth
    // draws between 20 and 49: useful only through the bias of three wrong words.
    std::uint32_t seed = 1;
    for (;; ++seed)
    {
        Draws d{seed};
        bool fits = true;
        for (int spawn = 0; spawn < 4 && fits; ++spawn)
        {
            d.next(); // slot
            const int percent = d.next() % 100;
            fits = spawn < 3 ? percent >= 20 + 10 * spawn : (percent >= 20 && percent < 50);
            d.next(); // x offset
            d.next(); // y offset
            d.next(); // base scale
        }
        if (fits)
            break;
    }
    Start(4, 20, seed);
    for (int spawn = 0; spawn < 3; ++spawn)
        controls.updateTime(250);
    EXPECT_EQ(Active(), 3);
    EXPECT_EQ(controls.GetBias(), 3);
    EXPECT_EQ(Find(1, true), -1);
    controls.updateTime(250);
    EXPECT_EQ(Active(), 4);
    EXPECT_NE(Find(1, true), -1);
    EXPECT_EQ(controls.GetBias(), 2);
    // The hint sits on the first useful word.
    EXPECT_TRUE(Visible("hint_text"));

    // At the maximum of 4, shown words stay four however long it runs.
    for (int frame = 0; frame < 20; ++frame)
    {
        controls.updateTime(250);
        EXPECT_EQ(Active(), 4);
    }
}

TEST_F(MinigameWordsTest, AShownWordFadesInGrowsAndIsDrawnOnItsClip)
{
    // One useful word at a time, lifetime 2000 ms.
    Start(1, 100, 7, 2000, 2000);
    controls.updateTime(250); // spawns, drawn at age 0, now 250 ms old
    const int index = Find(1, true);
    ASSERT_NE(index, -1);
    const Slot& slot = controls.GetWordSlots()[static_cast<std::size_t>(index)];
    const std::string clip = slot.clip;
    const float base = slot.baseScale;
    EXPECT_GE(base, 0.9f);
    EXPECT_LE(base, 1.1f);
    EXPECT_FALSE(Visible(clip.c_str())); // alpha 0 at age 0

    struct Step
    {
        int dt;       // frame step before the drawing
        float alpha;  // drawn alpha ÷ 255
        float growth; // scale ÷ base
    };
    // Age 250: 255 × 250 ÷ 300 = 212.5 → 212, scale 1 + 0.125 × 0.3. Age 1500: 255 × (3000 − 1500)
    // ÷ 2000 = 191.25 → 191, scale 1 + 0.75 × 0.3.
    const Step steps[] = {{0, 212.0f / 255.0f, 1.0375f}, {1250, 191.0f / 255.0f, 1.225f}};
    for (const Step& step : steps)
    {
        controls.updateTime(step.dt);
        controls.updateTime(0); // draws the age reached by the step
        EXPECT_TRUE(Visible(clip.c_str()));
        EXPECT_NEAR(Alpha(clip.c_str()), step.alpha, 1e-5f) << step.dt;
        EXPECT_NEAR(ScaleX(clip.c_str()), base * step.growth, 1e-4f) << step.dt;
        flashrt::character* c = Clip(clip.c_str());
        ASSERT_NE(c, nullptr);
        // Useful words are green: red and blue multiplied by 0.
        EXPECT_FLOAT_EQ(c->get_cxform().m_[0][0], 0.0f);
        EXPECT_FLOAT_EQ(c->get_cxform().m_[1][0], 1.0f);
        EXPECT_FLOAT_EQ(c->get_cxform().m_[2][0], 0.0f);
    }
    // The word's text from the level pack, in its clip; its centre lies at the slot position.
    const std::string text = Text(clip.c_str());
    EXPECT_TRUE(text == "boss" || text == "money" || text == "truck") << text;
    flashrt::rect bound;
    Clip(clip.c_str())->get_bound(&bound);
    EXPECT_NEAR((bound.m_x_min + bound.m_x_max) / 40.0f, slot.x, 0.5f);
    EXPECT_NEAR((bound.m_y_min + bound.m_y_max) / 40.0f, slot.y, 0.5f);

    // Expiring at 2000 ms, a useful word that nobody tapped is a mistake once it has left.
    // A frame draws the age the word had before the frame's step.
    controls.updateTime(500); // drawn at 1500, now 2000
    controls.updateTime(0);   // 2000 ≥ 2000: leaves, age 0
    EXPECT_EQ(controls.GetWordSlots()[static_cast<std::size_t>(index)].state, 2);
    EXPECT_EQ(mistakes.count, 0);
    controls.updateTime(250);
    controls.updateTime(0);
    EXPECT_EQ(controls.GetWordSlots()[static_cast<std::size_t>(index)].state, 0);
    EXPECT_EQ(mistakes.count, 1);
    EXPECT_EQ(controls.GetLastFreedSlot(), index);
}

TEST_F(MinigameWordsTest, TappingWordsCountsRewardsAndPunishes)
{
    Start(8, 50, 12345);
    for (int frame = 0; frame < 8; ++frame)
        controls.updateTime(250);
    ASSERT_EQ(Active(), 8);
    const int useful = Find(1, true);
    ASSERT_NE(useful, -1);
    ASSERT_NE(Find(1, false), -1);

    // A useful word: one picked, the counter swells, the right tick shows.
    m_sounds.played.clear();
    Tap(useful);
    EXPECT_EQ(controls.getUsefulWordsCount(), 1);
    EXPECT_FLOAT_EQ(controls.GetCounterScale(), 1.5f);
    EXPECT_TRUE(Visible("tick_yes"));
    EXPECT_FALSE(Visible("tick_no"));
    ASSERT_EQ(m_sounds.played.size(), 1u);
    EXPECT_EQ(m_sounds.played[0], "sfx_dealer_int_good_answer");
    const Slot& tapped = controls.GetWordSlots()[static_cast<std::size_t>(useful)];
    EXPECT_EQ(tapped.state, 2);
    EXPECT_TRUE(tapped.tapped);
    EXPECT_EQ(mistakes.count, 0);
    // Its pulse at age 100: base + 0.3 × 100 ÷ 125.
    controls.updateTime(100);
    controls.updateTime(0);
    EXPECT_NEAR(tapped.scale, tapped.baseScale + 0.24f, 1e-5f);
    // The counter eases back: 0.25 + 0.75 × 1.5, then again.
    EXPECT_NEAR(controls.GetCounterScale(), 0.25f + 0.75f * (0.25f + 0.75f * 1.5f), 1e-6f);
    EXPECT_EQ(Text("txt_counter"), "%s%n 1/5 %d");

    // A wrong word: a mistake at once, and one shown useful word is sent away.
    std::vector<int> shownUseful;
    for (int i = 0; i < 8; ++i)
        if (controls.GetWordSlots()[static_cast<std::size_t>(i)].state == 1 &&
            controls.GetWordSlots()[static_cast<std::size_t>(i)].useful)
            shownUseful.push_back(i);
    const int wrong = Find(1, false);
    m_sounds.played.clear();
    Tap(wrong);
    EXPECT_EQ(mistakes.count, 1);
    EXPECT_TRUE(Visible("tick_no"));
    EXPECT_FALSE(Visible("tick_yes"));
    ASSERT_EQ(m_sounds.played.size(), 1u);
    EXPECT_EQ(m_sounds.played[0], "sfx_dealer_int_wrong_answer");
    int sentAway = 0;
    for (int i : shownUseful)
        sentAway += controls.GetWordSlots()[static_cast<std::size_t>(i)].state == 2 ? 1 : 0;
    EXPECT_EQ(sentAway, shownUseful.empty() ? 0 : 1);
    // The tapped wrong word fades: at age 100, alpha 194 + (250 − 38800) ÷ 500 = 117, scale × 0.6.
    const Slot& wrongSlot = controls.GetWordSlots()[static_cast<std::size_t>(wrong)];
    const float wrongBase = wrongSlot.baseScale;
    controls.updateTime(100);
    controls.updateTime(0);
    EXPECT_EQ(wrongSlot.color[3], 117);
    EXPECT_NEAR(wrongSlot.scale, wrongBase * 0.6f, 1e-5f);
    // Once everything has left, the useful word sent away counted as a second mistake.
    controls.updateTime(200);
    controls.updateTime(0);
    EXPECT_EQ(wrongSlot.state, 0);
    EXPECT_EQ(mistakes.count, shownUseful.empty() ? 1 : 2);
}

TEST_F(MinigameWordsTest, TheSlotFreedLastWaitsForTheNextToFree)
{
    Start(8, 50, 99);
    for (int frame = 0; frame < 8; ++frame)
        controls.updateTime(250);
    ASSERT_EQ(Active(), 8);
    // A tapped useful word leaves over 250 ms and frees its slot.
    const int useful = Find(1, true);
    ASSERT_NE(useful, -1);
    Tap(useful);
    for (int frame = 0; frame < 4; ++frame)
        controls.updateTime(100);
    EXPECT_EQ(controls.GetLastFreedSlot(), useful);
    // Any wrong tap would free another: only wait.
    for (int frame = 0; frame < 12; ++frame)
    {
        controls.updateTime(250);
        EXPECT_EQ(controls.GetWordSlots()[static_cast<std::size_t>(useful)].state, 0) << frame;
    }
}

TEST_F(MinigameWordsTest, StoppingPlaysTheResultAndHidesEverything)
{
    // The goal of 5 missed: the failure sound, a mistake, the failed-minigame flag.
    g_bFailedMinigame = false;
    Start(8, 100, 5);
    controls.updateTime(250);
    controls.setProgress(2, 3);
    m_sounds.played.clear();
    controls.stopWords();
    EXPECT_FALSE(controls.started());
    EXPECT_FALSE(controls.success());
    ASSERT_EQ(m_sounds.played.size(), 1u);
    EXPECT_EQ(m_sounds.played[0], "sfx_dealer_int_wrong_answer");
    EXPECT_EQ(mistakes.count, 1);
    EXPECT_TRUE(g_bFailedMinigame);
    for (const char* clip : {"tick_no", "tick_yes", "txt_bg", "time_left", "time_left_icon", "txt_counter",
                             "hint_text", "txt_minigame1", "txt_minigame8"})
        EXPECT_FALSE(Visible(clip)) << clip;
    // Stopped, a second stop and a reset play nothing.
    controls.stopWords();
    controls.reset();
    EXPECT_EQ(m_sounds.played.size(), 1u);

    // The goal met: the success sound, no mistake.
    mistakes.count = 0;
    controls.startWords(1, 60000, 8, 1, 100, 100000, 100000, nullptr);
    controls.updateTime(250);
    const int useful = Find(1, true);
    ASSERT_NE(useful, -1);
    Tap(useful);
    m_sounds.played.clear();
    controls.stopWords();
    ASSERT_EQ(m_sounds.played.size(), 1u);
    EXPECT_EQ(m_sounds.played[0], "sfx_dealer_int_good_answer");
    EXPECT_EQ(mistakes.count, 0);

    // A running words game reset by the player ends silently.
    controls.startWords(1, 60000, 8, 1, 100, 100000, 100000, nullptr);
    m_sounds.played.clear();
    controls.reset();
    EXPECT_FALSE(controls.started());
    EXPECT_TRUE(m_sounds.played.empty());
    EXPECT_FALSE(Visible("time_left"));
}

} // namespace
