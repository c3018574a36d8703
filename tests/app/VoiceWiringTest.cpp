// The application routes the health component's cries to the object's voice, a match player's
// lines to his level voice group under his speaker id, and advances the voice timers with the
// level's frame.

#include "app/HealthServices.h"
#include "app/LevelSystems.h"
#include "app/MpGameServices.h"
#include "game/actors/RemotePlayerComponent.h"
#include "game/level/CLevel.h"
#include "game/mp/IMpGameServices.h"
#include "engine/io/CMemoryStream.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHealthServices.h"
#include "game/sound/CEnemySoundsComponent.h"
#include "game/sound/EnemySoundsManager.h"
#include "tests/game/sound/RecordingSoundServices.h"
#include "tools/gol/SoundRecordWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using soundtest::RecordingSoundServices;

TEST(VoiceWiringTest, HurtAndDeathCriesComeFromTheObjectsVoice)
{
    RecordingSoundServices sound;
    IHealthServices* const saved = IHealthServices::Get();
    APP_InstallHealthServices();
    IHealthServices* health = IHealthServices::Get();

    CGameObject silent(10);
    CGameObject speaker(11);
    auto* voice = new CEnemySoundsComponent(&speaker);
    const testsupport::GolBytes record = testsupport::EnemySoundsRecord(6, 0);
    CMemoryStream stream(record.Data().data(), static_cast<unsigned>(record.Size()), false);
    voice->Load(&stream);
    speaker.AddComponent(voice);

    EnemySoundsManager::GetInstance()->Update(EnemySoundsManager::kHurtIntervalMs);
    health->PlayHurtSound(&silent);
    health->PlayDieSound(&silent);
    health->PlayHurtSound(nullptr);
    EXPECT_TRUE(sound.plays.empty());
    health->PlayHurtSound(&speaker);
    health->PlayDieSound(&speaker);
    ASSERT_EQ(sound.plays.size(), 2u);
    const std::vector<std::string>& cries = EnemySoundsManager::GetInstance()->GetGroup(6).hurtSounds;
    EXPECT_NE(std::find(cries.begin(), cries.end(), sound.plays[0].label), cries.end())
        << sound.plays[0].label;
    EXPECT_EQ(sound.plays[1].label, "vfx_misc_zavizuv_153");
    IHealthServices::Set(saved);
}

TEST(VoiceWiringTest, TheLevelsFrameAdvancesTheVoiceTimers)
{
    RecordingSoundServices sound;
    EnemySoundsManager* voices = EnemySoundsManager::GetInstance();
    const vitrel::core::vector3d<float> at(0, 0, 0);
    voices->Update(EnemySoundsManager::kHurtIntervalMs);
    voices->PlayHurtSound(6, at);
    voices->PlayHurtSound(6, at);
    EXPECT_EQ(sound.plays.size(), 1u);
    LevelSystems::Instance().UpdateEnemySounds(EnemySoundsManager::kHurtIntervalMs);
    voices->PlayHurtSound(6, at);
    EXPECT_EQ(sound.plays.size(), 2u);
}

// In a match, an avatar's voice lines come from the level's voice group of its voice index, and the
// speaker its talk lines are recorded under is its player index: so the talk line of a dying
// player is cut, and a killer still talking says no kill line.
TEST(VoiceWiringTest, AMatchSpeakerIsTheAvatarsPlayerIndexInItsLevelVoiceGroup)
{
    RecordingSoundServices sound;
    IMpGameServices* const saved = IMpGameServices::Get();
    APP_InstallMpGameServices();
    IMpGameServices* game = IMpGameServices::Get();
    CLevel level;
    // Row 1 of the level's table is voice group 14, which has talk and kill lines.
    level.SetVoiceGroups({0, 14});
    CGameObject avatarObject(1002);
    auto* avatar = new RemotePlayerComponent(&avatarObject);
    avatarObject.AddComponent(avatar);
    avatar->playerIndex = 3;
    avatar->voiceIndex = 1;

    EnemySoundsManager* voices = EnemySoundsManager::GetInstance();
    const vitrel::core::vector3d<float> at(0, 0, 0);
    const EnemySoundsManager::EnemySoundGroup& group = voices->GetGroup(14);
    // The avatar's talk line, as its random talk records it: under its player index.
    voices->Update(EnemySoundsManager::kTalkIntervalMs);
    voices->PlayTalkSound(14, at, avatar->playerIndex, nullptr, false);
    ASSERT_EQ(sound.plays.size(), 1u);
    const std::string talk = sound.plays[0].label;
    sound.playing.insert(talk);

    game->PlayKillSound(&avatarObject, at);
    EXPECT_EQ(sound.plays.size(), 1u) << "the killer is still talking";

    game->StopCurrentTalkSound(&avatarObject);
    ASSERT_EQ(sound.stops.size(), 1u);
    EXPECT_EQ(sound.stops[0].label, talk);
    sound.playing.clear();

    game->PlayKillSound(&avatarObject, at);
    ASSERT_EQ(sound.plays.size(), 2u);
    EXPECT_NE(std::find(group.killSounds.begin(), group.killSounds.end(), sound.plays[1].label),
              group.killSounds.end())
        << sound.plays[1].label;
    IMpGameServices::Set(saved);
}

} // namespace
