#include "game/sound/QoroSoundManager.h"

#include "extern/qoro/src/QoroEngine.h"
#include "game/objects/IShopServices.h"

#include <climits>
#include <cmath>

namespace
{

/// Every emitter group.
constexpr unsigned kAllGroups = 0xFFFFFFFFu;
/// Fade of the bulk pause and resume, in seconds.
constexpr float kPauseFadeSeconds = 0.1f;
/// The settings' volume default, used while no settings are installed.
constexpr float kDefaultVolume = 0.8f;

float MusicVolumeSetting()
{
    IShopServices* settings = IShopServices::Get();
    return settings ? settings->GetMusicVolume() : kDefaultVolume;
}

float VFXVolumeSetting()
{
    IShopServices* settings = IShopServices::Get();
    return settings ? settings->GetVFXVolume() : kDefaultVolume;
}

/// `value` in the int range (NaN as 0): a stream's length in milliseconds can exceed it.
int ClampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void QoroSoundManager::SetMusicVolume(float volume, float fadeMs)
{
    if (m_engine)
        m_engine->SetGroupGain(MaskOf("MUSIC"), volume, fadeMs / 1000.0f);
}

void QoroSoundManager::SetSFXVolume(float volume, float fadeSeconds)
{
    if (m_engine)
        m_engine->SetGroupGain(MaskOf("SFX"), volume, fadeSeconds);
}

void QoroSoundManager::SetVFXVolume(float volume, float fadeSeconds)
{
    if (m_engine)
        m_engine->SetGroupGain(MaskOf("VFX"), volume, fadeSeconds);
}

void QoroSoundManager::SetMasterVolume(float volume, float fadeSeconds)
{
    if (m_engine)
        m_engine->SetMasterGain(volume, fadeSeconds);
}

void QoroSoundManager::StopMusic(float fadeMs)
{
    if (m_engine)
        m_engine->StopAllEmitters(MaskOf("MUSIC"), fadeMs / 1000.0f);
}

void QoroSoundManager::StopAllSounds(int fadeMs)
{
    if (m_engine)
        m_engine->StopAllEmitters(kAllGroups, static_cast<float>(fadeMs) / 1000.0f);
    // Dropping the handles releases the data; the next play of each sound loads it again.
    m_dataHandles.clear();
}

void QoroSoundManager::PauseAllSounds()
{
    if (m_engine)
        m_engine->PauseAllEmitters(kAllGroups, kPauseFadeSeconds);
}

void QoroSoundManager::ResumeAllSounds()
{
    if (m_engine)
        m_engine->ResumeAllEmitters(kAllGroups, kPauseFadeSeconds);
    soundsResumed = true;
}

void QoroSoundManager::Duck(float baseGain, qoro::DataHandle& data)
{
    if (MusicVolumeSetting() <= m_duckFactor * baseGain)
        return;
    SetMusicVolume(m_duckFactor * VFXVolumeSetting(), static_cast<float>(m_duckFadeMs));
    const double seconds = m_engine ? m_engine->GetDuration(data) : 0.0;
    m_duckRemainingMs = ClampToInt(seconds * 1000.0 - m_duckFadeMs);
    m_duckRestored = false;
}

void QoroSoundManager::Update(int elapsedMs)
{
    // Saturating: the count keeps going down between ducks and must not wrap.
    m_duckRemainingMs = ClampToInt(static_cast<double>(m_duckRemainingMs) - elapsedMs);
    if (m_duckRemainingMs < 0 && !m_duckRestored)
    {
        SetMusicVolume(MusicVolumeSetting(), static_cast<float>(m_duckFadeMs));
        m_duckRestored = true;
    }
}
