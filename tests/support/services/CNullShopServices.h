#pragma once

#include "game/objects/IShopServices.h"

/// Saved progress as a game without one answers: nothing is unlocked or owned, no profile or stock
/// exists, the settings read their defaults and the setters and purchases change nothing.
/// Test doubles derive from it and override what their test looks at.
class CNullShopServices : public IShopServices
{
public:
    CBulletsManager* GetBulletsManager() override { return nullptr; }
    CArmorManager* GetArmorManager() override { return nullptr; }
    bool IsItemUnlocked(int /*item*/, int /*level*/) override { return false; }
    bool IsXMagUnlocked(int /*category*/) override { return false; }
    bool IsInfiniteAmmo() override { return false; }
    bool IsCustomizingControls() override { return false; }
    void SetResumeFlag() override {}
    const char* GetMpNickname() override { return ""; }
    int GetLevelStatistic(int /*index*/) override { return 0; }
    void RecordMpMatch(bool /*won*/, int /*gameType*/, int /*experience*/, int /*kills*/, int /*deaths*/,
                       bool /*countMatch*/) override
    {
    }
    bool EndMpMatchAchievements(bool /*won*/, int /*gameType*/, int& /*headshots*/,
                                int& /*wonTypes*/) override
    {
        return false;
    }
    bool GetMpProfileTotals(int (&/*totals*/)[7]) override { return false; }
    void SetMpProfileTotals(const int (&/*totals*/)[7]) override {}
    bool IsProgressSynced() override { return false; }
    bool SyncProgressValues(const char* /*tag*/, int (&/*values*/)[17]) override { return false; }
    bool SyncMpProfile(bool /*merge*/, int (&/*values*/)[7]) override { return false; }
    void ReloadMpCounters() override {}
    bool TakeResumeFlag() override { return false; }
    int GetMpProfileExperience() override { return 0; }
    float GetMusicVolume() override { return 0.8f; }
    float GetVFXVolume() override { return 0.8f; }
    int GetMpLoadoutWeapon(int /*slot*/) override { return 0; }
    void SetMpLoadoutWeapon(int /*slot*/, int /*weaponId*/) override {}
    int GetCurrentLevel() override { return -1; }
    bool IsLevelUnlocked(int /*index*/) override { return false; }
    void SetLevelUnlocked(int /*index*/, bool /*unlocked*/) override {}
    int GetFrontEndStep() override { return 0; }
    void SetFrontEndStep(int /*step*/) override {}
    void SetMainMenuClipVisible(bool /*visible*/) override {}
    void SetMenuReturnTarget(int /*target*/) override {}
    SCreateGameChoices GetCreateGameChoices() override { return SCreateGameChoices(); }
    void SetCreateGameChoices(const SCreateGameChoices& /*choices*/) override {}
    SOnlineGameChoices GetOnlineGameChoices() override { return SOnlineGameChoices(); }
    void SetOnlineGameChoices(const SOnlineGameChoices& /*choices*/) override {}
    bool IsGyroscopeOn() override { return false; }
    void SetGyroscopeOn(bool /*on*/) override {}
    bool AreCheatsEnabled() override { return false; }
    void SetDifficulty(int /*difficulty*/) override {}
    bool IsHardcoreUnlocked() override { return false; }
    bool IsInvertLook() override { return false; }
    void SetInvertLook(bool /*on*/) override {}
    bool IsLeftHanded() override { return false; }
    void SetLeftHanded(bool /*on*/) override {}
    float GetSensitivity() override { return 1.0f; }
    void SetSensitivity(float /*sensitivity*/) override {}
    float GetMasterVolume() override { return 1.0f; }
    void SetMasterVolume(float /*volume*/) override {}
    float GetSfxVolume() override { return 0.8f; }
    void SetSfxVolume(float /*volume*/) override {}
    void SetMusicVolume(float /*volume*/) override {}
    void SetVFXVolume(float /*volume*/) override {}
    bool IsAutoRotate() override { return true; }
    void SetAutoRotate(bool /*on*/) override {}
    bool IsAutoLevel() override { return true; }
    void SetAutoLevel(bool /*on*/) override {}
    bool IsAimAssist() override { return true; }
    void SetAimAssist(bool /*on*/) override {}
    bool SaveSettings() override { return false; }
    void SetLanguage(int /*language*/) override {}
    void SetCheatsEnabled(bool /*enabled*/) override {}
    bool IsGoreMode() override { return false; }
    void SetGoreMode(bool /*on*/) override {}
    bool BuyItem(int /*item*/) override { return false; }
    SLevelUpAwards GetAwardsForLevel(int /*level*/, bool /*online*/) override { return SLevelUpAwards(); }
    int GetSkillReqFromShopID(int /*item*/) override { return -1; }
    const char* GetWeaponNotificationIconById(int /*weaponId*/) override { return ""; }
    int GetDifficulty() override { return 0; }
    bool IsKillCamera() override { return true; }
    void SetKillCamera(bool /*on*/) override {}
    void SetCustomizingControls(bool /*on*/) override {}
    void SetMpNickname(const char* /*nickname*/) override {}
    bool SaveMpProfile() override { return false; }
    int GetScreenOrientation() override { return 0; }
    std::vector<int> GetAchievementsThisLevel() override { return std::vector<int>(); }
    void SetAmbientSoundsPaused(bool /*paused*/) override {}
};
