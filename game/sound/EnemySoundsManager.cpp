#include "game/sound/EnemySoundsManager.h"

#include "game/objects/GameRandom.h"
#include "game/sound/QoroSoundManager.h"

#include <initializer_list>

EnemySoundsManager* EnemySoundsManager::m_instance = nullptr;

namespace
{

void AddNumbered(std::vector<std::string>& list, const char* prefix, std::initializer_list<int> numbers)
{
    for (int number : numbers)
        list.push_back(prefix + std::to_string(number));
}

} // namespace

EnemySoundsManager* EnemySoundsManager::GetInstance()
{
    if (m_instance == nullptr)
        m_instance = new EnemySoundsManager();
    return m_instance;
}

void EnemySoundsManager::InitSounds()
{
    for (EnemySoundGroup& group : groups)
        group = EnemySoundGroup();
    AddNumbered(groups[10].weaponSounds, "vfx_misc_vazeri_", {318, 319, 320, 321, 322, 323});
    AddNumbered(groups[11].weaponSounds, "vfx_misc_zavizuv_", {324, 325, 326});
    AddNumbered(groups[12].weaponSounds, "vfx_misc_rirodad_", {327, 328, 329, 330});
}

void EnemySoundsManager::PlayWeaponSound(int group, const vitrel::core::vector3d<float>& position)
{
    if (group < 0 || group >= kGroupCount)
        return;
    const std::vector<std::string>& lines = groups[group].weaponSounds;
    if (lines.empty())
        return;
    const std::string& label = lines[getRand(0, static_cast<int>(lines.size()) - 1)];
    if (QoroSoundManager::Singleton != nullptr)
        QoroSoundManager::Singleton->Play(label.c_str(), position, 0, false);
}

void EnemySoundsManager::PlayTalkSound(int group, const vitrel::core::vector3d<float>& position, int speaker)
{
    (void)speaker;
    if (group < 0 || group >= kGroupCount)
        return;
    const std::vector<std::string>& lines = groups[group].talkSounds;
    QoroSoundManager* sounds = QoroSoundManager::Singleton;
    if (lines.empty() || sounds == nullptr)
        return;
    if (lastTalkHandle >= 0 && sounds->IsPlayingByHandleId(lastTalkLabel.c_str(), lastTalkHandle))
        return;
    lastTalkLabel = lines[getRand(0, static_cast<int>(lines.size()) - 1)];
    lastTalkHandle = sounds->Play(lastTalkLabel.c_str(), position, 0, false);
}
