#include "game/objects/ISoundServices.h"
#include "game/sound/SoundStateManager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

/// Sound services in which the listed labels play; records the stops.
class PlayingSounds : public ISoundServices
{
public:
    PlayingSounds() : m_previous(Get()) { Set(this); }
    ~PlayingSounds() override { Set(m_previous); }

    void SetListenerPos(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                        const vitrel::core::vector3d<float>&) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    bool IsPlaying(const char* label) override { return playing.count(label) != 0; }
    void Stop(const char* label, int fadeOutMs) override
    {
        stops.push_back(std::string(label) + "/" + std::to_string(fadeOutMs));
    }

    std::set<std::string> playing;
    std::vector<std::string> stops;

private:
    ISoundServices* m_previous;
};

TEST(SoundStateManagerTest, CombatSwitchesThePlayingTracksAndBringsBackTheirLastState)
{
    SoundStateManager* states = SoundStateManager::GetInstance();
    states->Reset();
    PlayingSounds sounds;
    sounds.playing = {"m_club", "m_club_movie_studio", "m_urban_parking"};

    states->EnableActionState(true);
    EXPECT_TRUE(states->IsActionStateOn());
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "action");
    EXPECT_EQ(states->GetInteractiveMusicState("m_club_movie_studio"), "action");
    // Tracks that do not play are not touched; the parking track stops only when the action ends.
    EXPECT_EQ(states->GetInteractiveMusicState("m_mexico"), "");
    EXPECT_TRUE(sounds.stops.empty());

    states->EnableActionState(false);
    EXPECT_FALSE(states->IsActionStateOn());
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "inside");
    // A track with no other state stays in its action arrangement.
    EXPECT_EQ(states->GetInteractiveMusicState("m_club_movie_studio"), "action");
    ASSERT_EQ(sounds.stops.size(), 1u);
    EXPECT_EQ(sounds.stops[0], "m_urban_parking/2500");

    // A script's state is where the track returns after the next fight.
    states->OnInteractiveMusicStateChange("m_club", "outside");
    states->EnableActionState(true);
    states->EnableActionState(false);
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "outside");

    states->Reset();
    EXPECT_EQ(states->GetInteractiveMusicState("m_club"), "");
}

TEST(SoundStateManagerTest, TheSoundServicesSwitchTheActionState)
{
    ISoundServices* services = ISoundServices::Get();
    ASSERT_NE(services, nullptr);
    services->EnableActionState(true);
    EXPECT_TRUE(SoundStateManager::GetInstance()->IsActionStateOn());
    services->EnableActionState(false);
    EXPECT_FALSE(SoundStateManager::GetInstance()->IsActionStateOn());
}

} // namespace
