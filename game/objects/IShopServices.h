#pragma once

#include "game/objects/SLevelUpAwards.h"

#include <vector>

class CArmorManager;
class CBulletsManager;

/// What the game objects and the combat code below the shop ask of the saved progress: the
/// economy (unlocks, extended magazines, the special ammunition stocks), the settings and the
/// multiplayer profile's loadout. The shop library installs its implementation at start-up; without
/// one nothing is unlocked, no stock exists and the loadout is empty.
class IShopServices
{
public:
    virtual ~IShopServices() = default;

    /// The economy's special ammunition (premium and explosive rounds; not owned), or null.
    virtual CBulletsManager* GetBulletsManager() = 0;
    /// The local player's armour of the saved progress (not owned), or null.
    virtual CArmorManager* GetArmorManager() = 0;
    /// May the player use economy item `item` now (`level` ≤ 0: the level of the player's
    /// experience).
    virtual bool IsItemUnlocked(int /*item*/, int /*level*/) = 0;
    /// An extended magazine for bullet category `category` is owned (clips double).
    virtual bool IsXMagUnlocked(int /*category*/) = 0;
    /// The infinite-ammunition setting.
    virtual bool IsInfiniteAmmo() = 0;
    /// The settings' layout-editor flag: set while the player moves the HUD buttons.
    virtual bool IsCustomizingControls() = 0;

    // The pause menus and the end of a multiplayer match.

    /// Raises the settings' resume flag (play resumes from a pause menu); nothing without settings.
    virtual void SetResumeFlag() = 0;
    /// The multiplayer profile's nickname (at most 20 characters); "" without a profile.
    virtual const char* GetMpNickname() = 0;
    /// Entry `index` of the current level's statistics (4: experience gained); 0 without them or
    /// outside the table.
    virtual int GetLevelStatistic(int /*index*/) = 0;
    /// Records a finished match: the achievements are told the result (`won`, game type
    /// `gameType`), then the profile takes the experience total, this match's kills and deaths,
    /// the win, one match more when `countMatch`, and the achievements' multiplayer counters, and
    /// is saved. Nothing without a profile.
    virtual void RecordMpMatch(bool /*won*/, int /*gameType*/, int /*experience*/, int /*kills*/,
                               int /*deaths*/, bool /*countMatch*/) = 0;
    /// Tells the achievements that a match ended (`won`, game type `gameType`) and hands back their
    /// multiplayer headshots and won game types; false, outputs unchanged, without achievements.
    virtual bool EndMpMatchAchievements(bool /*won*/, int /*gameType*/, int& /*headshots*/,
                                        int& /*wonTypes*/) = 0;
    /// The multiplayer profile's totals in the leaderboard's order: experience, matches, kills,
    /// deaths, wins, headshots, won game types. False, `totals` unchanged, without a profile.
    virtual bool GetMpProfileTotals(int (&/*totals*/)[7]) = 0;
    /// Replaces the profile's totals (same order), saves the profile and lets the achievements
    /// reload their multiplayer counters from it. Nothing without a profile.
    virtual void SetMpProfileTotals(const int (&/*totals*/)[7]) = 0;
    /// The saved progress was reconciled with an online copy before (its sync tag is set).
    virtual bool IsProgressSynced() = 0;
    /// Reconciles the saved progress with the online copy `values` (cash, rwd, ar1..ar3, am1..am9,
    /// un1..un3) under `tag`; merged values are written back. True when anything changed locally.
    virtual bool SyncProgressValues(const char* /*tag*/, int (&/*values*/)[17]) = 0;
    /// Reconciles the profile with the online totals `values` (profile order above): with `merge`
    /// each online value below the profile's is raised (true when any was), else the profile takes
    /// them and is saved. False without a profile.
    virtual bool SyncMpProfile(bool /*merge*/, int (&/*values*/)[7]) = 0;
    /// Lets the achievements reload their multiplayer counters from the profile.
    virtual void ReloadMpCounters() = 0;
    /// Returns the settings' resume flag (set by the pause menus when play resumes; not saved) and
    /// clears it; false without settings.
    virtual bool TakeResumeFlag() = 0;
    /// The experience points stored in the multiplayer profile; 0 without one.
    virtual int GetMpProfileExperience() = 0;
    /// The music and voice (VFX) volume settings, 0 to 1; 0.8 (their default) without settings.
    virtual float GetMusicVolume() = 0;
    virtual float GetVFXVolume() = 0;
    /// The multiplayer profile's loadout weapon of `slot` (0 primary, 1 secondary); 0 without one.
    virtual int GetMpLoadoutWeapon(int /*slot*/) = 0;
    virtual void SetMpLoadoutWeapon(int /*slot*/, int /*weaponId*/) = 0;

    // The main menu: hubs, confirmation dialog and new game.

    /// The saved progress's current campaign level; -1 when no campaign is saved.
    virtual int GetCurrentLevel() = 0;
    /// The saved progress's unlock flag of campaign level `index` (0 to 11); false outside.
    virtual bool IsLevelUnlocked(int /*index*/) = 0;
    /// Sets the unlock flag of campaign level `index` in memory (the file is not written); ignored
    /// outside 0 to 11.
    virtual void SetLevelUnlocked(int /*index*/, bool /*unlocked*/) = 0;
    /// The settings' front-end step (which screen a rebuilt front end reopens).
    virtual int GetFrontEndStep() = 0;
    virtual void SetFrontEndStep(int /*step*/) = 0;
    /// The settings' flag that the main-menu clip is shown (the background level's script reads it).
    virtual void SetMainMenuClipVisible(bool /*visible*/) = 0;
    /// The settings' return target (which multiplayer screen is put back after a match).
    virtual void SetMenuReturnTarget(int /*target*/) = 0;
    // Create-game screens
    /// The settings' remembered create-game choices, in the settings' own fields.
    struct SCreateGameChoices
    {
        int map = 1;
        int gameType = 1;
        int timeLimit = 20;
        int scoreLimit = 50;
        int playerLimit = 12;
        int friendlyFire = 0;
        int aimAssist = 1;
    };
    /// The remembered choices; without settings, their defaults.
    virtual SCreateGameChoices GetCreateGameChoices() = 0;
    /// Writes every remembered choice into the settings (in memory; the file is not written).
    virtual void SetCreateGameChoices(const SCreateGameChoices& /*choices*/) = 0;
    // End create-game screens
    // Online custom game
    /// The settings' remembered online custom-game choices (-1 where "any" is allowed).
    struct SOnlineGameChoices
    {
        int map = -1;
        int gameType = -1;
        int timeLimit = -1;
        int scoreLimit = -1;
        int playerLimit = 12;
        int aimAssist = 0;
        int friendsOnly = 0;
    };
    /// The remembered choices; without settings, their defaults.
    virtual SOnlineGameChoices GetOnlineGameChoices() = 0;
    /// Writes every remembered choice into the settings (in memory; the file is not written).
    virtual void SetOnlineGameChoices(const SOnlineGameChoices& /*choices*/) = 0;
    // End online custom game
    /// The settings' gyroscope option.
    virtual bool IsGyroscopeOn() = 0;
    virtual void SetGyroscopeOn(bool /*on*/) = 0;
    /// The settings' cheats flag.
    virtual bool AreCheatsEnabled() = 0;
    /// The settings' difficulty (0 easy to 3 hardcore), in memory only.
    virtual void SetDifficulty(int /*difficulty*/) = 0;
    /// The settings' flag that the hardcore difficulty is offered.
    virtual bool IsHardcoreUnlocked() = 0;

    // The main menu: options and language.

    /// The settings' look options: inverted look, left-handed layout, look sensitivity (0.05 to 1).
    virtual bool IsInvertLook() = 0;
    virtual void SetInvertLook(bool /*on*/) = 0;
    virtual bool IsLeftHanded() = 0;
    virtual void SetLeftHanded(bool /*on*/) = 0;
    virtual float GetSensitivity() = 0;
    virtual void SetSensitivity(float /*sensitivity*/) = 0;
    /// The settings' master and effects volumes, 0 to 1 (1.0 and 0.8 without settings), and the
    /// setters of the four volumes (the music and voice volumes are read above).
    virtual float GetMasterVolume() = 0;
    virtual void SetMasterVolume(float /*volume*/) = 0;
    virtual float GetSfxVolume() = 0;
    virtual void SetSfxVolume(float /*volume*/) = 0;
    virtual void SetMusicVolume(float /*volume*/) = 0;
    virtual void SetVFXVolume(float /*volume*/) = 0;
    /// The settings' advanced options, all on without settings: following the device's turning,
    /// auto-levelling and aim assist.
    virtual bool IsAutoRotate() = 0;
    virtual void SetAutoRotate(bool /*on*/) = 0;
    virtual bool IsAutoLevel() = 0;
    virtual void SetAutoLevel(bool /*on*/) = 0;
    virtual bool IsAimAssist() = 0;
    virtual void SetAimAssist(bool /*on*/) = 0;
    /// Writes "settings.dat" (with the language index); false, the old file kept, when it cannot be
    /// written or there are no settings.
    virtual bool SaveSettings() = 0;
    /// Sets the application's language index (-1 none, 0 EN ... 11 RU), saved with the settings.
    virtual void SetLanguage(int /*language*/) = 0;

    // The main menu: level selection, help, information and credits.

    /// Sets the settings' cheats flag (in memory only; "settings.dat" does not hold it).
    virtual void SetCheatsEnabled(bool /*enabled*/) = 0;
    /// The settings' gore flag (in memory only): more and larger blood.
    virtual bool IsGoreMode() = 0;
    virtual void SetGoreMode(bool /*on*/) = 0;

    // The economy's purchases and tables (the in-game confirmation dialog and the kill notices).

    /// Buys economy item `item` (0 to 68) when it is available and affordable: gives it, takes the
    /// money, records the usage event and saves the progress. False, nothing changed, otherwise.
    virtual bool BuyItem(int /*item*/) = 0;
    /// What reaching multiplayer level `level` (1 to 72) gives; all -1 outside or without an
    /// economy. `online` is not read.
    virtual SLevelUpAwards GetAwardsForLevel(int /*level*/, bool /*online*/) = 0;
    /// The string id naming the skill tier that must be owned before skill item `item`; -1 when
    /// none.
    virtual int GetSkillReqFromShopID(int /*item*/) = 0;
    /// The kill-notice icon name of weapon id `weaponId` (static text); "" when no loadout weapon
    /// has that id.
    virtual const char* GetWeaponNotificationIconById(int /*weaponId*/) = 0;

    // The in-game options and the HUD layout editor.

    /// The settings' difficulty (0 easy to 3 hardcore).
    virtual int GetDifficulty() = 0;
    /// The settings' kill-camera option (multiplayer deaths), in memory only.
    virtual bool IsKillCamera() = 0;
    virtual void SetKillCamera(bool /*on*/) = 0;
    /// Sets or clears the layout-editor flag (not saved).
    virtual void SetCustomizingControls(bool /*on*/) = 0;

    // The multiplayer screens: nickname and end-of-level summary.

    /// Sets the multiplayer profile's nickname (at most 20 characters kept) in memory.
    virtual void SetMpNickname(const char* /*nickname*/) = 0;
    /// Writes the multiplayer profile; false when it cannot be written or there is none.
    virtual bool SaveMpProfile() = 0;
    /// The settings' screen orientation (0 or 2).
    virtual int GetScreenOrientation() = 0;
    /// The achievement indices (0 to 37) gained in the current level or match, in gain order.
    virtual std::vector<int> GetAchievementsThisLevel() = 0;
    /// Sets the settings' flag that the summary shows, which keeps the level's ambient sounds
    /// paused.
    virtual void SetAmbientSoundsPaused(bool /*paused*/) = 0;

    /// The installed services, or null.
    static IShopServices* Get() { return s_instance; }
    /// Installs `services` (not owned; null removes them).
    static void Set(IShopServices* services) { s_instance = services; }

private:
    inline static IShopServices* s_instance = nullptr;
};
