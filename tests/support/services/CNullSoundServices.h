#pragma once

#include "game/objects/ISoundServices.h"

/// A game without sound: nothing plays (emitter ids -1), nothing is playing or 3D, the checkpoint
/// block is empty and reads back whole, and the requests do nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullSoundServices : public ISoundServices
{
public:
    void SetListenerPos(const vitrel::core::vector3d<float>& /*position*/,
                        const vitrel::core::vector3d<float>& /*front*/,
                        const vitrel::core::vector3d<float>& /*up*/) override
    {
    }
    void OnStartCinematic() override {}
    void OnSkipCinematic() override {}
    void OnStopCinematic() override {}
    long long Play(const char* /*label*/, const vitrel::core::vector3d<float>& /*position*/, int /*fadeInMs*/,
                   bool /*duckMusic*/) override
    {
        return -1;
    }
    long long PlayEvent(const char* /*label*/, const vitrel::core::vector3d<float>& /*position*/,
                        int /*fadeInMs*/) override
    {
        return -1;
    }
    void StopByHandleId(const char* /*label*/, long long /*emitterId*/, int /*fadeOutMs*/) override {}
    void Stop(const char* /*label*/, int /*fadeOutMs*/) override {}
    bool IsPlaying(const char* /*label*/) override { return false; }
    bool SoundIs3D(const char* /*label*/) override { return false; }
    void SetVolume(const char* /*label*/, float /*volume*/) override {}
    bool IsPlayingByHandleId(const char* /*label*/, long long /*emitterId*/) override { return false; }
    void SetSoundPositionByHandleId(const char* /*label*/, long long /*emitterId*/,
                                    const vitrel::core::vector3d<float>& /*position*/) override
    {
    }
    void SetPitchByHandleId(const char* /*label*/, long long /*emitterId*/, float /*pitch*/) override {}
    void SetGroupPitch(float /*pitch*/, const char* /*maskName*/) override {}
    void StopMusic(float /*fadeMs*/) override {}
    float GetPlayCursorByHandleId(const char* /*label*/, long long /*emitterId*/) override { return -1.0f; }
    void SetPlayCursorByHandleId(const char* /*label*/, long long /*emitterId*/, float /*seconds*/) override
    {
    }
    void SetVolumeByHandleId(const char* /*label*/, long long /*emitterId*/, float /*gain*/) override {}
    void SetMusicVolume(float /*volume*/, float /*fadeMs*/) override {}
    void SetSFXVolume(float /*volume*/, float /*fadeSeconds*/) override {}
    void SetVFXVolume(float /*volume*/, float /*fadeSeconds*/) override {}
    void SetMasterVolume(float /*volume*/, float /*fadeSeconds*/) override {}
    void SetInteractiveMusicState(const char* /*label*/, const char* /*state*/) override {}
    void PlayWeaponVoice(int /*group*/, const vitrel::core::vector3d<float>& /*position*/) override {}
    void Update(int /*step*/) override {}
    void StopAllSounds(int /*fadeOutMs*/) override {}
    void PauseAllSounds() override {}
    void ResumeAllSounds() override {}
    void Save(CMemoryStream& /*stream*/) override {}
    bool Load(CMemoryStream& /*stream*/) override { return true; }
    void EnableActionState(bool /*on*/) override {}
    int GetRandomHelpSoundIndex(int /*group*/) override { return -1; }
    void PlayTalkSound(int /*group*/, const vitrel::core::vector3d<float>& /*position*/,
                       int /*speaker*/) override
    {
    }
    void PlaySupportSound(int /*group*/, const vitrel::core::vector3d<float>& /*position*/) override {}
};
