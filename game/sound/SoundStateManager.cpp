/*
 * Switches a fixed table of music tracks between an action state and the state each returns to,
 * and records the last state reported for each label. A reported change feeds both the table and
 * the record; the action switch then reads the table to decide what to send to the sound manager.
 * The two stores are separate, so clearing the record leaves the return states in place.
 */
#include "game/sound/SoundStateManager.h"

#include "game/sound/QoroSoundManager.h"

namespace
{

/// The track that stops when the action ends, and its fade-out.
const char* const SOUNDS_TO_TURN_OFF[] = {"m_urban_parking"};
constexpr int kTurnOffFadeMs = 2500;

} // namespace

SoundStateManager* SoundStateManager::GetInstance()
{
    static SoundStateManager* instance = new SoundStateManager();
    return instance;
}

SoundStateManager::SoundStateManager()
    : m_sounds{{"m_police_station_radio1", "action", "inside_far"},
               {"m_police_station_radio1.2", "action", "inside_close"},
               {"m_club", "action", "inside"},
               {"m_club_movie_studio", "action", ""},
               {"m_urban_gym", "action", ""},
               {"m_mexico", "action", "idle"},
               {"m_latino_ghetto_radio2", "action", ""},
               {"m_family_reunion_action2", "action", "idle"},
               {"m_drug_lab", "action", "idle"},
               {"m_latino_ghetto_radio3", "action", "idle"},
               {"m_latino_ghetto_radio3_copy", "action", "idle"}}
{
}

void SoundStateManager::EnableActionState(bool on)
{
    // Stored before the sound manager is looked up, so the flag changes even when there is none.
    m_actionState = on;
    QoroSoundManager* sound = QoroSoundManager::Singleton;
    if (sound == nullptr)
        return;
    // The loop walks by index: setting a state rewrites the table's normal states.
    for (std::size_t i = 0; i < m_sounds.size(); ++i)
    {
        const char* label = m_sounds[i].label;
        if (!sound->IsPlaying(label))
            continue;
        if (on)
            sound->SetInteractiveMusicState(label, m_sounds[i].action);
        else if (!m_sounds[i].normal.empty())
        {
            // A copy, because setting the state can report back and assign to this very string
            // while its characters are still in use.
            const std::string normal = m_sounds[i].normal;
            sound->SetInteractiveMusicState(label, normal.c_str());
        }
    }
    if (!on)
        for (const char* label : SOUNDS_TO_TURN_OFF)
            if (sound->IsPlaying(label))
                sound->Stop(label, kTurnOffFadeMs);
}

void SoundStateManager::OnInteractiveMusicStateChange(const std::string& label, const std::string& state)
{
    // The action state is left out here; otherwise a track would return to it when the action
    // ends.
    for (SSound& sound : m_sounds)
        if (label == sound.label && state != sound.action)
            sound.normal = state;
    for (auto& entry : m_states)
        if (entry.first == label)
        {
            entry.second = state;
            return;
        }
    m_states.emplace_back(label, state);
}

std::string SoundStateManager::GetInteractiveMusicState(const std::string& label) const
{
    for (const auto& entry : m_states)
        if (entry.first == label)
            return entry.second;
    return std::string();
}
