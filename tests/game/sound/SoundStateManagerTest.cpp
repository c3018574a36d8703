// Interactive music states: the last state of each track, and combat switching the playing known
// tracks into their action arrangement and back to the last other state set on them.

#include "game/objects/ISoundServices.h"
#include "game/sound/SoundStateManager.h"
#include "tests/game/sound/LevelSoundsFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace
{

using vitrel::core::vector3d;

// The state manager is a process-wide singleton, so whatever one test sets is still there for the
// next. SetUp therefore brings it back to a known start before each test, and the table test
// repeats that before each row.
class SoundStateManagerTest : public level_sounds_test::LevelSoundsFixture
{
protected:
    void SetUp() override
    {
        LevelSoundsFixture::SetUp();
        ResetStates();
    }

    // Order matters here. The action state goes off explicitly because Reset leaves it as it is.
    // Reset comes last so that the normal states written by the loop do not show up as current
    // states: a row that sets nothing expects an empty state for "m_club".
    void ResetStates()
    {
        states = SoundStateManager::GetInstance();
        states->EnableActionState(false);
        // The table's normal states live for the process: put back the ones these tests rewrite.
        for (const auto& row : std::vector<std::pair<const char*, const char*>>{
                 {"m_club", "inside"}, {"m_club_movie_studio", ""}, {"m_mexico", "idle"}})
            states->OnInteractiveMusicStateChange(row.first, row.second);
        states->Reset();
    }

    // Borrowed from the singleton and not owned; null until SetUp has run ResetStates.
    SoundStateManager* states = nullptr;
};

TEST_F(SoundStateManagerTest, CombatSwitchesThePlayingKnownTracks)
{
    struct Case
    {
        const char* name;
        // Labels started before the first step, so they are already playing when the action state
        // changes.
        std::vector<const char*> playing;
        /// "on", "off", or "label=state" set by a script.
        std::vector<std::string> steps;
        // Label and state pairs, compared once after the last step; what the states were in
        // between is not checked.
        std::vector<std::pair<const char*, const char*>> expected;
    };
    // Two states are at work for each track, the current one and the normal one to return to. With
    // "m_club=outside", "on", "off" the script makes "outside" the normal state, "on" makes
    // "action" current and "off" brings "outside" back. With "m_club=action" the normal state
    // stays "inside", so "off" ends there.
    const Case cases[] = {
        {"into the action", {"m_club"}, {"on"}, {{"m_club", "action"}}},
        {"back to the normal state", {"m_club"}, {"on", "off"}, {{"m_club", "inside"}}},
        {"back to the state a script set",
         {"m_club"},
         {"m_club=outside", "on", "off"},
         {{"m_club", "outside"}}},
        {"setting the action state keeps the normal one",
         {"m_club"},
         {"m_club=action", "on", "off"},
         {{"m_club", "inside"}}},
        {"a track with no other state stays in its action",
         {"m_club_movie_studio"},
         {"on", "off"},
         {{"m_club_movie_studio", "action"}}},
        {"tracks that do not play are not touched", {"m_club"}, {"on", "off"}, {{"m_mexico", ""}}},
        {"a track that did not play keeps its normal state",
         {"m_club"},
         {"m_mexico=calm", "on", "off", "play m_mexico", "on", "off"},
         {{"m_mexico", "calm"}}},
        {"on twice asks again", {"m_club"}, {"on", "m_club=outside", "on"}, {{"m_club", "action"}}},
        {"a state set on a track that does not play is recorded",
         {},
         {"m_mexico=inside"},
         {{"m_mexico", "inside"}}},
        {"a label never set has no state", {"m_club"}, {}, {{"m_club", ""}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Tracks left over from the previous row would count as playing in this one. They are
        // stopped before the reset, because the reset switches the action state off and that acts
        // on playing tracks.
        manager->StopAllSounds(0);
        Pass(0.1f);
        ResetStates();
        for (const char* label : c.playing)
            manager->Play(label, vector3d<float>(), 0, false);
        for (const std::string& step : c.steps)
        {
            // For "m_club=outside" this is 6, giving the label "m_club" and the state "outside".
            // It is npos for "on", "off" and "play ...", which are handled before it is used. A
            // misspelt step without '=' would reach the last branch with the whole text as both
            // label and state.
            const std::size_t equals = step.find('=');
            if (step == "on" || step == "off")
            {
                states->EnableActionState(step == "on");
                EXPECT_EQ(states->IsActionStateOn(), step == "on");
            }
            else if (step.compare(0, 5, "play ") == 0)
                manager->Play(step.substr(5).c_str(), vector3d<float>(), 0, false);
            else
                manager->SetInteractiveMusicState(step.substr(0, equals).c_str(),
                                                  step.substr(equals + 1).c_str());
        }
        for (const auto& e : c.expected)
            EXPECT_EQ(states->GetInteractiveMusicState(e.first), e.second) << e.first;
    }
}

TEST_F(SoundStateManagerTest, TheParkingTrackFadesOutOverTwoAndAHalfSecondsWhenTheActionEnds)
{
    manager->Play("m_urban_parking", vector3d<float>(), 0, false);
    states->EnableActionState(true);
    // Longer than the whole fade of 2.5 seconds, so a fade wrongly started by switching on would
    // have ended the track by now.
    Pass(3.0f);
    EXPECT_EQ(PlayingCount("m_urban_parking"), 1) << "switching on does not touch it";

    states->EnableActionState(false);
    // 2.0 seconds is short of the 2.5 second fade; the further 1.0 brings the total to 3.0, past
    // its end.
    Pass(2.0f);
    EXPECT_EQ(PlayingCount("m_urban_parking"), 1) << "still fading";
    Pass(1.0f);
    EXPECT_EQ(PlayingCount("m_urban_parking"), 0);
}

TEST_F(SoundStateManagerTest, ResetForgetsEveryStateButNotTheActionState)
{
    manager->SetInteractiveMusicState("m_club", "outside");
    manager->SetInteractiveMusicState("m_native", "fight");
    states->EnableActionState(true);
    states->Reset();
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "");
    EXPECT_EQ(states->GetInteractiveMusicState("m_native"), "");
    EXPECT_TRUE(states->IsActionStateOn());
    // The normal state a script set outlives the reset.
    manager->Play("m_club", vector3d<float>(), 0, false);
    // The track started while the action state was already on, and its current state was cleared
    // by Reset. Switching off can only bring "outside" back from the normal state recorded before
    // the reset.
    states->EnableActionState(false);
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "outside");
}

TEST_F(SoundStateManagerTest, TheSoundServicesSwitchTheActionState)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    manager->Play("m_club", vector3d<float>(), 0, false);
    // The switch is made through the services interface but read from the singleton, which shows
    // that both act on the same state.
    services->EnableActionState(true);
    EXPECT_TRUE(states->IsActionStateOn());
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "action");
    services->EnableActionState(false);
    EXPECT_FALSE(states->IsActionStateOn());
}

} // namespace
