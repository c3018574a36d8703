// The application routes the health component's cries to the object's voice and advances the voice
// timers with the level's frame.

#include "app/HealthServices.h"
#include "app/LevelSystems.h"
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

} // namespace
