// The sounds a cinematic started: stopped at once and replaced, kept, or faded out over 500 ms
// when it is skipped or ends.

#include "game/objects/ISoundServices.h"
#include "tests/game/sound/LevelSoundsFixture.h"

#include <string>
#include <vector>

namespace
{

using vitrel::core::vector3d;

// Plays labelled sounds inside a cinematic on the level sound manager, ends it by a skip, a stop
// or both, and counts what still plays as time passes. The first test runs a table of cases
// through the sound services interface and samples the counts on both sides of the 500 ms fade.
// The second calls the manager directly and checks which plays enter the label record that skip
// and stop work from. Starting a cinematic must come before the plays, because it opens a fresh
// record.
class CinematicSoundsTest : public level_sounds_test::LevelSoundsFixture
{
};

TEST_F(CinematicSoundsTest, SkippingOrEndingStopsKeepsOrReplacesTheRecordedSounds)
{
    enum Action
    {
        SKIP,
        STOP,
        SKIP_THEN_STOP
    };
    struct Expected
    {
        const char* label;
        int playingAfter300ms;
        int playingAfter1s;
    };
    struct Case
    {
        const char* name;
        Action action;
        std::vector<const char*> played;
        std::vector<Expected> expected;
        // Size of the record right after the action. The scene plays four labels but leaves 3
        // after a skip, since sfx_missing is never recorded; a stop empties the record.
        std::size_t labelsLeft;
    };
    const std::vector<const char*> scene = {"m_family_reunion_cutscene_restaurant", "vfx_line",
                                            "m_police_station_radio1", "sfx_missing"};
    const std::vector<Expected> once = {{"m_family_reunion_cutscene_restaurant", 0, 0},
                                        {"m_family_reunion_cutscene_restaurant_QTE", 1, 1},
                                        {"vfx_line", 1, 0},
                                        {"m_police_station_radio1", 1, 1},
                                        {"sfx_shot", 1, 1}};
    std::vector<Expected> twice = once;
    // Index 1 must stay the _QTE row of the list above. Skip and stop each start the replacement,
    // so two copies play.
    twice[1].playingAfter300ms = twice[1].playingAfter1s = 2;
    const Case cases[] = {
        {"skip", SKIP, scene, once, 3},
        {"end", STOP, scene, once, 0},
        // The labels a skip keeps are handled again when the cinematic ends.
        {"skip, then end", SKIP_THEN_STOP, scene, twice, 0},
        {"a label played twice is handled twice",
         SKIP,
         {"m_family_reunion_cutscene_restaurant", "m_family_reunion_cutscene_restaurant"},
         {{"m_family_reunion_cutscene_restaurant", 0, 0}, {"m_family_reunion_cutscene_restaurant_QTE", 2, 2}},
         2},
    };
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one manager, so sounds that outlive a case, such as the replacement,
        // would otherwise add to the next case's counts.
        manager->StopAllSounds(0);
        Pass(0.1f);
        // Played before the cinematic: not recorded, never stopped by it.
        manager->Play("sfx_shot", vector3d<float>(), 0, false);
        services->OnStartCinematic();
        for (const char* label : c.played)
            manager->Play(label, vector3d<float>(5, 5, 5), 0, false);
        // The sounds start: only a started sound has a fade-out to run.
        Pass(0.1f);
        // SKIP_THEN_STOP passes both conditions, so the skip runs first and the stop then works on
        // the labels it kept.
        if (c.action != STOP)
            services->OnSkipCinematic();
        if (c.action != SKIP)
            services->OnStopCinematic();
        EXPECT_FALSE(manager->IsInCinematic());
        EXPECT_EQ(manager->GetCinematicLabels().size(), c.labelsLeft);

        // 300 ms is inside the fade, so vfx_line still counts as playing; the next 0.7 s brings
        // the total to 1 s, when it must be gone.
        Pass(0.3f);
        for (const Expected& e : c.expected)
            EXPECT_EQ(PlayingCount(e.label), e.playingAfter300ms) << e.label << " after 300 ms";
        Pass(0.7f);
        for (const Expected& e : c.expected)
            EXPECT_EQ(PlayingCount(e.label), e.playingAfter1s) << e.label << " after 1 s";
        // The replacement starts at the origin.
        for (CustomEmitterHandle& emitter : EmittersOf("m_family_reunion_cutscene_restaurant_QTE"))
        {
            // Starts away from the origin, so a position that was never written fails the check.
            vector3d<float> at(1, 1, 1);
            engine->Get3DEmitterPosition(emitter, at.X, at.Y, at.Z);
            EXPECT_EQ(at, vector3d<float>(0, 0, 0));
        }
    }
}

TEST_F(CinematicSoundsTest, OnlyLabelledPlaysDuringTheCinematicAreRecorded)
{
    manager->Play("sfx_shot", vector3d<float>(), 0, false);
    manager->OnStartCinematic();
    manager->Play("vfx_line", vector3d<float>(), 0, false);
    manager->Play("sfx_missing", vector3d<float>(), 0, false);
    // Played by uid instead of label, so it must leave no entry.
    manager->Play(level_sounds_test::UidOf("m_theme"), vector3d<float>(), 0, false);
    manager->Play("vfx_line", vector3d<float>(), 0, false);
    EXPECT_EQ(manager->GetCinematicLabels(), (std::vector<std::string>{"vfx_line", "vfx_line"}));

    // A new cinematic starts a new record; after a skip nothing more is recorded.
    manager->OnStartCinematic();
    EXPECT_TRUE(manager->GetCinematicLabels().empty());
    manager->Play("m_theme", vector3d<float>(), 0, false);
    manager->OnSkipCinematic();
    manager->Play("sfx_shot", vector3d<float>(), 0, false);
    EXPECT_EQ(manager->GetCinematicLabels(), (std::vector<std::string>{"m_theme"}));
}

} // namespace
