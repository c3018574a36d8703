// Level script functions on sounds and music. Sounds are named by their sound-pack label; a label
// that reads null (a script passing nil or a table) reaches no callee.

#include "game/objects/CGameObject.h"
#include "game/script/functions/ScriptArgs.h"
#include "game/script/functions/ScriptFunctionLibrary.h"
#include "game/shop/CGameSettings.h"
#include "game/sound/QoroSoundManager.h"
#include "game/sound/SoundStateManager.h"

#include <lua.hpp>

#include <cmath>

namespace
{

using vitrel::core::vector3d;

/// The sound manager, or null before the game made it.
QoroSoundManager* Sound()
{
    return QoroSoundManager::Singleton;
}

int PlaySound(lua_State* L)
{
    // Tested before anything else, so a cinematic being skipped does not start its sounds.
    if (ScriptArgs::SkipMode())
        return 0;
    const char* label = ScriptArgs::String(L, 1);
    if (label != nullptr && Sound() != nullptr)
        Sound()->Play(label, vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
    return 0;
}

int PlaySoundAtPosition(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    const char* label = ScriptArgs::String(L, 1);
    // Coordinates keep their fractions, and a missing one reads 0.
    const vector3d<float> position(ScriptArgs::Float(L, 2), ScriptArgs::Float(L, 3), ScriptArgs::Float(L, 4));
    if (label != nullptr && Sound() != nullptr)
        Sound()->Play(label, position, 0, false);
    return 0;
}

int PlaySoundAtObject(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    // The id goes through Object, so 0 or a missing argument places the sound at the player. An
    // unknown id gives null and nothing plays.
    CGameObject* object = ScriptArgs::Object(L, 1);
    const char* label = ScriptArgs::String(L, 2);
    if (object != nullptr && label != nullptr && Sound() != nullptr)
        Sound()->Play(label, object->GetPosition(), 0, false);
    return 0;
}

// Reads its arguments and has no further effect: the dynamic variant plays nothing.
int PlaySoundAtObjectDynamic(lua_State* L)
{
    if (ScriptArgs::SkipMode())
        return 0;
    (void)ScriptArgs::Object(L, 1);
    (void)ScriptArgs::String(L, 2);
    (void)ScriptArgs::String(L, 3);
    return 0;
}

// Skip mode is not consulted here, unlike in the other play functions, so the call also acts
// during a skipped cinematic.
int PlaySoundIfNotPlaying(lua_State* L)
{
    const char* label = ScriptArgs::String(L, 1);
    // The position is given in whole units.
    const vector3d<float> position(static_cast<float>(ScriptArgs::Int(L, 2)),
                                   static_cast<float>(ScriptArgs::Int(L, 3)),
                                   static_cast<float>(ScriptArgs::Int(L, 4)));
    // The playing test goes by label alone: a sound already playing under this label blocks the
    // new one, even if the requested position is different. The null tests must come first, since
    // IsPlaying needs both the manager and a label.
    if (label == nullptr || Sound() == nullptr || Sound()->IsPlaying(label))
        return 0;
    Sound()->Play(label, position, 0, false);
    return 0;
}

// Works in skip mode as well, so a skipped script can still end sounds that were started earlier.
int StopSound(lua_State* L)
{
    const char* label = ScriptArgs::String(L, 1);
    const int fadeOutMs = ScriptArgs::Int(L, 2, 0);
    if (label != nullptr && Sound() != nullptr)
        Sound()->Stop(label, fadeOutMs);
    return 0;
}

int StopAllSounds(lua_State*)
{
    if (Sound() != nullptr)
        Sound()->StopAllSounds(100);
    return 0;
}

int GetSoundPlayCursor(lua_State* L)
{
    // Two failures look different to the script: without a sound manager the function returns no
    // value, which reads as nil, while an unreadable label gives -1.
    if (Sound() == nullptr)
        return 0;
    const char* label = ScriptArgs::String(L, 1);
    lua_pushnumber(L, label != nullptr ? Sound()->GetPlayCursor(label) : -1.0);
    return 1;
}

int SetSoundPlayCursor(lua_State* L)
{
    const char* label = ScriptArgs::String(L, 1);
    // A missing second argument reads 0, which sets the cursor to 0 seconds.
    const float seconds = ScriptArgs::Float(L, 2);
    if (label != nullptr && Sound() != nullptr)
        Sound()->SetPlayCursor(label, seconds);
    return 0;
}

/// The user's volume setting of a SetVolume channel: 1 master, 2 sound effects, 3 voices, 4 music.
float UserVolume(int channel)
{
    // Before the settings exist, the class defaults are used, and the master channel has a default
    // of its own.
    const CGameSettings* settings = CGameSettings::Singleton;
    switch (channel)
    {
    case 1:
        return settings != nullptr ? settings->m_fMasterVolume : CGameSettings::DEFAULT_MASTER_VOLUME;
    case 2:
        return settings != nullptr ? settings->m_fSfxVolume : CGameSettings::DEFAULT_VOLUME;
    case 3:
        return settings != nullptr ? settings->m_fVoiceVolume : CGameSettings::DEFAULT_VOLUME;
    // Stands for channel 4: SetVolume rejects numbers outside 1 to 4 before calling this.
    default:
        return settings != nullptr ? settings->m_fMusicVolume : CGameSettings::DEFAULT_VOLUME;
    }
}

// Treats the script's volume as a share of the user's own setting for the channel. A script value
// of 0.5 with a user setting of 0.8 sends 0.4 to the sound manager, and a script value of 3 is
// first clamped to 1 and sends 0.8.
int SetVolume(lua_State* L)
{
    const int channel = ScriptArgs::Int(L, 1);
    float volume = ScriptArgs::Float(L, 2);
    float fade = ScriptArgs::Float(L, 3);
    QoroSoundManager* sound = Sound();
    // A missing or non-numeric channel reads 0 and is turned away here, so the default branches
    // below can only mean music.
    if (sound == nullptr || channel < 1 || channel > 4)
        return 0;
    // NaN counts as silence and as no fade.
    volume = std::isnan(volume) ? 0.0f : std::fmin(std::fmax(volume, 0.0f), 1.0f);
    // NaN needs its own test because NaN < 0 is false. Negative fades become 0, and there is no
    // upper limit.
    fade = std::isnan(fade) || fade < 0.0f ? 0.0f : fade;
    // Scaling comes after the clamp. In the other order, a script value of 3 with a user setting
    // of 0.5 would end at 1 and override the user's choice.
    volume *= UserVolume(channel);
    // The fade is handed on as it is: the music takes milliseconds, the other channels seconds.
    switch (channel)
    {
    case 1:
        sound->SetMasterVolume(volume, fade);
        break;
    case 2:
        sound->SetSFXVolume(volume, fade);
        break;
    case 3:
        sound->SetVFXVolume(volume, fade);
        break;
    default:
        sound->SetMusicVolume(volume, fade);
        break;
    }
    return 0;
}

int SetMusicVolume(lua_State* L)
{
    const char* label = ScriptArgs::String(L, 1);
    // The volume is handed on as read: the clamp and the user's music setting that SetVolume
    // applies are not used here.
    const float volume = ScriptArgs::Float(L, 2);
    if (label != nullptr && Sound() != nullptr)
        Sound()->SetVolumeByHandleId(label, -1, volume);
    return 0;
}

int SetMusicState(lua_State* L)
{
    const char* music = ScriptArgs::String(L, 1);
    const char* state = ScriptArgs::String(L, 2);
    // Both texts are required; if either is null, the music keeps its current state.
    if (music != nullptr && state != nullptr && Sound() != nullptr)
        Sound()->SetInteractiveMusicState(music, state);
    return 0;
}

int SetActionMusicState(lua_State* L)
{
    // A missing argument or nil reads false, so calling this without arguments switches the action
    // state off.
    SoundStateManager::GetInstance()->EnableActionState(ScriptArgs::Bool(L, 1));
    return 0;
}

int ActionStateIsOn(lua_State* L)
{
    lua_pushboolean(L, SoundStateManager::GetInstance()->IsActionStateOn() ? 1 : 0);
    return 1;
}

} // namespace

// The functions above are local to this file, so scripts reach them only through the names added
// here. The table is keyed by name, so the order of these lines does not matter.
void AddSoundScriptFunctions(ScriptFunctionTable& table)
{
    table.Add("PlaySound", &PlaySound);
    table.Add("PlaySoundAtPosition", &PlaySoundAtPosition);
    table.Add("PlaySoundAtObject", &PlaySoundAtObject);
    table.Add("PlaySoundAtObjectDynamic", &PlaySoundAtObjectDynamic);
    table.Add("PlaySoundIfNotPlaying", &PlaySoundIfNotPlaying);
    table.Add("StopSound", &StopSound);
    table.Add("StopAllSounds", &StopAllSounds);
    table.Add("GetSoundPlayCursor", &GetSoundPlayCursor);
    table.Add("SetSoundPlayCursor", &SetSoundPlayCursor);
    table.Add("SetVolume", &SetVolume);
    table.Add("SetMusicVolume", &SetMusicVolume);
    table.Add("SetMusicState", &SetMusicState);
    table.Add("SetActionMusicState", &SetActionMusicState);
    table.Add("ActionStateIsOn", &ActionStateIsOn);
}
