// The sound manager's duties toward the level as a whole: the sounds started during a cinematic
// (stopped, kept or replaced when it is skipped or ends) and the sounds a checkpoint saves and
// restarts.

#include "game/sound/QoroSoundManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "extern/qoro/src/QoroEngine.h"
#include "game/sound/SoundStateManager.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{

/// The sound replaced when a cinematic is skipped, and its replacement.
const char* const SOUNDS_TO_REPLACE_ON_SKIP_CINEMATIC[2] = {"m_family_reunion_cutscene_restaurant",
                                                            "m_family_reunion_cutscene_restaurant_QTE"};

/// Sounds that keep playing when a cinematic is skipped or ends.
const char* const SOUNDS_NOT_TO_STOP_ON_SKIP_CINEMATIC[] = {
    "vfx_level1_Zavizuv_27",
    "vfx_level1_Vazeri_34",
    "m_family_reunion_action",
    "m_family_reunion_action2",
    "m_police_station_radio1",
    "m_police_station_radio1.2",
    "m_urban_cutscene_gang_out_the_door",
    "m_urban_radio1",
    "m_urban_cutscene_conversation_informer_part_two",
    "m_drug_lab_cutscene_diablo_fight",
    "m_park_failed",
    "m_mexico_cutscene_helicopter_QTE",
    "m_urban_cutscene_trapped",
    "m_urban_cutscene_boss_door",
    "vfx_mexico_cutscene_guard",
    "vfx_level5_Vazeri_10",
    "vfx_level5_Zavizuv_9",
    "vfx_police_station_cutscene_shooting_range_part_2",
    "sfx_police_station_cutscene_shooting_range_part_2",
    "vfx_level8_LatinoGangster_2_26",
    "vfx_qte_family_reunion_bridge_success",
    "sfx_qte_family_reunion_bridge_success",
    "m_family_reunion_metal_bridge_QTE",
    "vfx_cutscene_family_meeting_climb_wall",
    "sfx_mexico_cutscene_C4",
    "sfx_qte_helicopter_start_loop",
};

/// Music that a checkpoint does not save.
const char* const SOUNDS_NOT_TO_SAVE[] = {"m_cutscene_dda_intro", "label1"};
/// Sounds that a checkpoint saves whatever their group.
const char* const SOUNDS_TO_SAVE[] = {"sfx_park_qte_win_part_1", "sfx_park_qte_win_part_2",
                                      "vfx_park_qte_win_part_1", "vfx_park_qte_win_part_2"};

/// Fade-out of a skipped cinematic's sounds.
constexpr int kSkipFadeOutMs = 500;
/// A sound of this format is native interactive music, whose state is saved with it.
constexpr int kNativeMusicFormat = 4;

template <std::size_t N>
bool Listed(const char* const (&list)[N], const char* label)
{
    for (const char* entry : list)
        if (std::strcmp(entry, label) == 0)
            return true;
    return false;
}

/// One record of the saved-sounds block.
struct SSavedSound
{
    int uid = -1;
    vitrel::core::vector3d<float> position;
    float playPosition = 0.0f;
    std::string state;
};

/// Reads a saved-sounds block into `out` (when given). Reading stops at the end marker, at the end
/// of the data or a read error, or once the largest number of records is read; true only for the
/// end marker.
bool ReadSavedSounds(CMemoryStream& stream, std::vector<SSavedSound>* out)
{
    for (int records = 0;; ++records)
    {
        int uid = 0;
        if (!stream.Read(uid))
        {
            vitrel::os::Printer::log("saved sounds: the block ends without its end marker",
                                     vitrel::ELL_ERROR);
            return false;
        }
        if (uid == QoroSoundManager::kSavedSoundsEnd)
            return true;
        if (records == QoroSoundManager::kMaxSavedSounds)
        {
            vitrel::os::Printer::log("saved sounds: more than 128 records", vitrel::ELL_ERROR);
            return false;
        }
        SSavedSound sound;
        sound.uid = uid;
        const bool read = stream.Read(sound.position) && stream.Read(sound.playPosition);
        const char* state = read ? stream.ReadString() : nullptr;
        if (!read || stream.HasError())
        {
            vitrel::os::Printer::log("saved sounds: a record is cut off", vitrel::ELL_ERROR);
            return false;
        }
        sound.state = state;
        if (out != nullptr)
            out->push_back(std::move(sound));
    }
}

} // namespace

void QoroSoundManager::OnStartCinematic()
{
    m_cinematicLabels.clear();
    m_inCinematic = true;
}

void QoroSoundManager::OnSkipCinematic()
{
    // Cleared first, so that the replacement played below is not recorded.
    m_inCinematic = false;
    for (const std::string& label : m_cinematicLabels)
    {
        if (label == SOUNDS_TO_REPLACE_ON_SKIP_CINEMATIC[0])
        {
            Stop(label.c_str(), 0);
            Play(SOUNDS_TO_REPLACE_ON_SKIP_CINEMATIC[1], vitrel::core::vector3d<float>(0.0f, 0.0f, 0.0f), 0,
                 false);
        }
        else if (!Listed(SOUNDS_NOT_TO_STOP_ON_SKIP_CINEMATIC, label.c_str()))
            Stop(label.c_str(), kSkipFadeOutMs);
    }
}

void QoroSoundManager::OnStopCinematic()
{
    OnSkipCinematic();
    m_cinematicLabels.clear();
    m_inCinematic = false;
}

void QoroSoundManager::Save(CMemoryStream& stream)
{
    if (m_engine != nullptr)
    {
        CustomEmitterHandle emitters[kEmitterSlots];
        const int listed = m_engine->GetAllEmitters(emitters, kEmitterSlots);
        const int count = listed < 0 ? 0 : (listed < kEmitterSlots ? listed : kEmitterSlots);
        const unsigned musicMask = MaskOf("MUSIC");
        std::vector<std::string> written;
        for (int i = 0; i < count; ++i)
        {
            if (!m_engine->IsPlaying(emitters[i]))
                continue;
            qoro::DataHandle data = m_engine->GetData(emitters[i]);
            const int uid = m_engine->GetUid(data);
            qoro::DataSourceInfoXML info{};
            if (!m_pack.GetDataSourceInfo(uid, info))
                continue;
            const char* label = info.label != nullptr ? info.label : "";
            const bool music = info.group >= 0 && info.group < 32 && ((musicMask >> info.group) & 1u) != 0;
            const bool saved = (music && !Listed(SOUNDS_NOT_TO_SAVE, label)) || Listed(SOUNDS_TO_SAVE, label);
            if (!saved)
                continue;
            bool already = false;
            for (const std::string& name : written)
                already = already || name == label;
            if (already)
                continue;
            written.emplace_back(label);

            float x = 0.0f;
            float y = 0.0f;
            float z = 0.0f;
            m_engine->Get3DEmitterPosition(emitters[i], x, y, z);
            const float playPosition = m_engine->GetPlayCursor(emitters[i]);
            const std::string state = info.format == kNativeMusicFormat
                                          ? SoundStateManager::GetInstance()->GetInteractiveMusicState(label)
                                          : std::string();
            stream.WriteInt(uid);
            stream.WriteFloat(x);
            stream.WriteFloat(y);
            stream.WriteFloat(z);
            stream.WriteFloat(playPosition);
            stream.WriteString(state.c_str());
        }
    }
    stream.WriteInt(kSavedSoundsEnd);
}

bool QoroSoundManager::SkipSavedSounds(CMemoryStream& stream)
{
    return ReadSavedSounds(stream, nullptr);
}

bool QoroSoundManager::Load(CMemoryStream& stream)
{
    // The whole block is read first: a damaged one still restarts the records read before the
    // damage, and the level learns of the damage from the result.
    std::vector<SSavedSound> sounds;
    const bool whole = ReadSavedSounds(stream, &sounds);

    SoundStateManager::GetInstance()->Reset();
    StopAllSounds(0);
    for (const SSavedSound& sound : sounds)
    {
        qoro::DataSourceInfoXML info{};
        if (!m_pack.GetDataSourceInfo(sound.uid, info))
        {
            // A checkpoint written with another sound pack.
            vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                      "saved sounds: no sound of uid %d in the sound pack", sound.uid);
            continue;
        }
        if (IsPlaying(sound.uid))
            continue;
        Play(sound.uid, sound.position, 0, false);
        if (info.label == nullptr)
            continue;
        SetPlayCursor(info.label, sound.playPosition);
        if (!sound.state.empty())
            SetInteractiveMusicState(info.label, sound.state.c_str());
    }
    PauseAllSounds();
    soundsResumed = false;
    return whole;
}
