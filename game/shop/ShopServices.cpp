// The economy, the settings and the multiplayer profile as the libraries below the shop reach them.
#include "game/shop/ShopServices.h"

#include "game/objects/IShopServices.h"
#include "game/objects/ITrophyServices.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CGameSettings.h"
#include "game/shop/CTrophyManager.h"
#include "game/shop/CUpgradesManager.h"
#include "game/shop/LoadoutTables.h"
#include "game/shop/MpProfile.h"
#include "game/shop/ShopShellServices.h"

namespace
{

// Null while there is no progress record. The lookup is repeated on each call, so a record created
// or destroyed later is noticed without a new registration.
CUpgradesManager* economy()
{
    return CGameProgress::Singleton ? CGameProgress::Singleton->GetUpgradesManager() : nullptr;
}

// Null until the settings exist, so each user tests it and falls back to a default or does
// nothing.
CGameSettings* settings()
{
    return CGameSettings::Singleton;
}

/// The progress record's economy, the settings and the profile, while they exist.
class CShopServices : public IShopServices
{
public:
    ~CShopServices() override
    {
        // Clears the registration only when it still points here, so that a replacement installed
        // later survives and no pointer to a destroyed object remains.
        if (IShopServices::Get() == this)
            IShopServices::Set(nullptr);
    }

    // Null when either the progress record or its economy is absent; callers must test the result.
    CBulletsManager* GetBulletsManager() override
    {
        CUpgradesManager* upgrades = economy();
        return upgrades ? upgrades->GetBulletsManager() : nullptr;
    }
    CArmorManager* GetArmorManager() override
    {
        CUpgradesManager* upgrades = economy();
        return upgrades ? upgrades->GetArmorManager() : nullptr;
    }
    // Without an economy the item counts as locked, so false does not prove that an economy was
    // asked.
    bool IsItemUnlocked(int item, int level) override
    {
        CUpgradesManager* upgrades = economy();
        return upgrades && upgrades->IsItemUnlocked(item, level);
    }
    bool IsXMagUnlocked(int category) override
    {
        CUpgradesManager* upgrades = economy();
        return upgrades && upgrades->IsXMagUnlocked(category);
    }
    bool IsInfiniteAmmo() override
    {
        return CGameSettings::Singleton && CGameSettings::Singleton->m_bInfiniteAmmo;
    }
    bool IsCustomizingControls() override
    {
        return CGameSettings::Singleton && CGameSettings::Singleton->m_bCustomizingControls;
    }
    // Reads the flag and clears it, so one request is answered once. Two calls of SetResumeFlag
    // before this one still give a single true.
    bool TakeResumeFlag() override
    {
        // This local hides the helper function settings() for the rest of the method.
        CGameSettings* settings = CGameSettings::Singleton;
        if (!settings || !settings->m_bRefreshWeaponSwitcher)
            return false;
        settings->m_bRefreshWeaponSwitcher = false;
        return true;
    }
    int GetMpProfileExperience() override
    {
        return MpProfile::Singleton ? MpProfile::Singleton->m_iExperience : 0;
    }
    float GetMusicVolume() override
    {
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_fMusicVolume
                                        : CGameSettings::DEFAULT_VOLUME;
    }
    // Reads m_fVoiceVolume, the field SetVFXVolume writes. The level of GetSfxVolume is a separate
    // field.
    float GetVFXVolume() override
    {
        return CGameSettings::Singleton ? CGameSettings::Singleton->m_fVoiceVolume
                                        : CGameSettings::DEFAULT_VOLUME;
    }
    // Slot 0 is the primary weapon and any other number the secondary. A result of 0 can mean that
    // no profile exists.
    int GetMpLoadoutWeapon(int slot) override
    {
        if (!MpProfile::Singleton)
            return 0;
        return slot == 0 ? MpProfile::Singleton->m_iPrimaryWeapon : MpProfile::Singleton->m_iSecondaryWeapon;
    }
    // Uses the same slot rule as GetMpLoadoutWeapon. The change stays in memory until
    // SaveMpProfile or another save of the profile writes it.
    void SetMpLoadoutWeapon(int slot, int weaponId) override
    {
        if (!MpProfile::Singleton)
            return;
        (slot == 0 ? MpProfile::Singleton->m_iPrimaryWeapon : MpProfile::Singleton->m_iSecondaryWeapon) =
            weaponId;
    }

    // The main menu: hubs, confirmation dialog and new game.

    int GetCurrentLevel() override
    {
        // -1 tells "no progress record" apart from level 0.
        return CGameProgress::Singleton ? CGameProgress::Singleton->m_iCurrentLevel : -1;
    }
    bool IsLevelUnlocked(int index) override
    {
        // The index is checked before the array is read, so a level outside 0 to LEVEL_COUNT - 1
        // simply counts as locked.
        return CGameProgress::Singleton && index >= 0 && index < CGameProgress::LEVEL_COUNT &&
               CGameProgress::Singleton->m_levelUnlocked[index] != 0;
    }
    void SetLevelUnlocked(int index, bool unlocked) override
    {
        // An index out of range is ignored. The flag is stored as 1 or 0 and nothing is saved
        // here.
        if (CGameProgress::Singleton && index >= 0 && index < CGameProgress::LEVEL_COUNT)
            CGameProgress::Singleton->m_levelUnlocked[index] = unlocked ? 1 : 0;
    }
    int GetFrontEndStep() override { return settings() ? settings()->m_iFrontEndStep : 0; }
    // Like the other setters that go through settings(), this changes the field alone and is
    // dropped silently when no settings exist. SaveSettings is the call that asks for them to be
    // stored.
    void SetFrontEndStep(int step) override
    {
        if (settings())
            settings()->m_iFrontEndStep = step;
    }
    void SetMainMenuClipVisible(bool visible) override
    {
        if (settings())
            settings()->m_bMainMenuClipVisible = visible;
    }
    void SetMenuReturnTarget(int target) override
    {
        if (settings())
            settings()->m_iMenuReturnTarget = target;
    }
    // Create-game screens
    SCreateGameChoices GetCreateGameChoices() override
    {
        // Without settings the choices are returned just as their type constructs them.
        SCreateGameChoices choices;
        if (const CGameSettings* s = settings())
        {
            choices.map = s->m_iCreateMap;
            choices.gameType = s->m_iCreateGameType;
            choices.timeLimit = s->m_iCreateTimeLimit;
            choices.scoreLimit = s->m_iCreateScoreLimit;
            choices.playerLimit = s->m_iCreatePlayerLimit;
            choices.friendlyFire = s->m_iCreateFriendlyFire;
            choices.aimAssist = s->m_iCreateAimAssist;
        }
        return choices;
    }
    // Replaces all seven choices at once. To change one, start from GetCreateGameChoices, or the
    // other six are overwritten with whatever the caller's struct holds.
    void SetCreateGameChoices(const SCreateGameChoices& choices) override
    {
        CGameSettings* s = settings();
        if (!s)
            return;
        s->m_iCreateMap = choices.map;
        s->m_iCreateGameType = choices.gameType;
        s->m_iCreateTimeLimit = choices.timeLimit;
        s->m_iCreateScoreLimit = choices.scoreLimit;
        s->m_iCreatePlayerLimit = choices.playerLimit;
        s->m_iCreateFriendlyFire = choices.friendlyFire;
        s->m_iCreateAimAssist = choices.aimAssist;
    }
    // End create-game screens
    // Online custom game
    SOnlineGameChoices GetOnlineGameChoices() override
    {
        // These are kept apart from the create-game choices: the fields are separate, and this set
        // has friendsOnly where the other has friendlyFire.
        SOnlineGameChoices choices;
        if (const CGameSettings* s = settings())
        {
            choices.map = s->m_iOnlineMap;
            choices.gameType = s->m_iOnlineGameType;
            choices.timeLimit = s->m_iOnlineTimeLimit;
            choices.scoreLimit = s->m_iOnlineScoreLimit;
            choices.playerLimit = s->m_iOnlinePlayerLimit;
            choices.aimAssist = s->m_iOnlineAimAssist;
            choices.friendsOnly = s->m_iOnlineFriendsOnly;
        }
        return choices;
    }
    void SetOnlineGameChoices(const SOnlineGameChoices& choices) override
    {
        CGameSettings* s = settings();
        if (!s)
            return;
        s->m_iOnlineMap = choices.map;
        s->m_iOnlineGameType = choices.gameType;
        s->m_iOnlineTimeLimit = choices.timeLimit;
        s->m_iOnlineScoreLimit = choices.scoreLimit;
        s->m_iOnlinePlayerLimit = choices.playerLimit;
        s->m_iOnlineAimAssist = choices.aimAssist;
        s->m_iOnlineFriendsOnly = choices.friendsOnly;
    }
    // End online custom game
    bool IsGyroscopeOn() override { return settings() && settings()->m_bGyroscope; }
    void SetGyroscopeOn(bool on) override
    {
        if (settings())
            settings()->m_bGyroscope = on;
    }
    bool AreCheatsEnabled() override { return settings() && settings()->m_bCheatsEnabled; }
    void SetDifficulty(int difficulty) override
    {
        if (settings())
            settings()->m_iDifficulty = difficulty;
    }
    bool IsHardcoreUnlocked() override { return settings() && settings()->m_bHardcoreUnlocked; }

    // The main menu: options and language.
    bool IsInvertLook() override { return settings() && settings()->m_bInvertLook; }
    void SetInvertLook(bool on) override
    {
        if (settings())
            settings()->m_bInvertLook = on;
    }
    bool IsLeftHanded() override { return settings() && settings()->m_bLeftHanded; }
    void SetLeftHanded(bool on) override
    {
        if (settings())
            settings()->m_bLeftHanded = on;
    }
    // Falls back to the default and not to 0, so that a caller without settings still gets a
    // usable value.
    float GetSensitivity() override
    {
        return settings() ? settings()->m_fSensitivity : CGameSettings::DEFAULT_SENSITIVITY;
    }
    void SetSensitivity(float sensitivity) override
    {
        if (settings())
            settings()->m_fSensitivity = sensitivity;
    }
    float GetMasterVolume() override
    {
        return settings() ? settings()->m_fMasterVolume : CGameSettings::DEFAULT_MASTER_VOLUME;
    }
    void SetMasterVolume(float volume) override
    {
        if (settings())
            settings()->m_fMasterVolume = volume;
    }
    float GetSfxVolume() override
    {
        return settings() ? settings()->m_fSfxVolume : CGameSettings::DEFAULT_VOLUME;
    }
    void SetSfxVolume(float volume) override
    {
        if (settings())
            settings()->m_fSfxVolume = volume;
    }
    void SetMusicVolume(float volume) override
    {
        if (settings())
            settings()->m_fMusicVolume = volume;
    }
    void SetVFXVolume(float volume) override
    {
        if (settings())
            settings()->m_fVoiceVolume = volume;
    }
    // The test is reversed on purpose: without settings this reads as on, as do auto level, aim
    // assist and the kill camera, whereas the gyroscope, inverted look and left-handed options
    // read as off.
    bool IsAutoRotate() override { return !settings() || settings()->m_bAutoRotate; }
    void SetAutoRotate(bool on) override
    {
        if (settings())
            settings()->m_bAutoRotate = on;
    }
    bool IsAutoLevel() override { return !settings() || settings()->m_bAutoLevel; }
    void SetAutoLevel(bool on) override
    {
        if (settings())
            settings()->m_bAutoLevel = on;
    }
    bool IsAimAssist() override { return !settings() || settings()->m_bAimAssist; }
    void SetAimAssist(bool on) override
    {
        if (settings())
            settings()->m_bAimAssist = on;
    }
    // False covers both a failed save and missing settings.
    bool SaveSettings() override { return settings() && settings()->Save(); }
    // Goes through SHOP_SetLanguage instead of setting a field, so it does not depend on
    // settings() here.
    void SetLanguage(int language) override { SHOP_SetLanguage(language); }

    // The main menu: level selection, help, information and credits.
    void SetCheatsEnabled(bool enabled) override
    {
        if (settings())
            settings()->m_bCheatsEnabled = enabled;
    }
    bool IsGoreMode() override { return settings() && settings()->m_bGoreMode; }
    void SetGoreMode(bool on) override
    {
        if (settings())
            settings()->m_bGoreMode = on;
    }

    // The economy's purchases and tables.
    bool BuyItem(int item) override
    {
        // Without an economy nothing is bought and the result is false, the same answer as for a
        // refused purchase.
        CUpgradesManager* upgrades = economy();
        return upgrades && upgrades->BuyItem(item);
    }
    SLevelUpAwards GetAwardsForLevel(int level, bool online) override
    {
        // A static function, so the awards can be asked for even when no progress record exists.
        return CUpgradesManager::GetAwardsForLevel(level, online);
    }
    // The leading :: picks the free function from the loadout tables. Without it the name would
    // mean this method, which would call itself without end.
    int GetSkillReqFromShopID(int item) override { return ::GetSkillReqFromShopID(item); }
    const char* GetWeaponNotificationIconById(int weaponId) override
    {
        // Needs the :: for the same reason as GetSkillReqFromShopID.
        return ::GetWeaponNotificationIconById(weaponId);
    }

    // The pause menus and the end of a multiplayer match.
    void SetResumeFlag() override
    {
        // Sets the flag that TakeResumeFlag reads and clears.
        if (settings())
            settings()->m_bRefreshWeaponSwitcher = true;
    }
    const char* GetMpNickname() override
    {
        // Points straight into the profile, so the text changes with SetMpNickname and is gone
        // once the profile is destroyed. Copy it to keep it.
        return MpProfile::Singleton ? MpProfile::Singleton->m_nickname : "";
    }
    int GetLevelStatistic(int index) override
    {
        CTrophyManager* trophies =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
        // 0 stands for a missing trophy manager and an index out of range as well as for a true
        // count of 0.
        if (!trophies || index < 0 || index >= CTrophyManager::STAT_COUNT)
            return 0;
        return trophies->GetLevelStatistics()[index];
    }
    // Books a finished match in the profile and the trophy manager, then saves the profile. Either
    // may be missing: without trophies the profile is still updated and saved, and without a
    // profile the trophies still learn the result. Call it once per match, because the counters
    // are added to on each call.
    void RecordMpMatch(bool won, int gameType, int experience, int kills, int deaths,
                       bool countMatch) override
    {
        CTrophyManager* trophies =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
        if (trophies)
            trophies->OnMpMatchEnded(won, gameType);
        MpProfile* profile = MpProfile::Singleton;
        if (!profile)
            return;
        // The experience is the new total and replaces the old one, while kills and deaths are
        // this match's share and are added: 40 kills and 12 more give 52.
        profile->m_iExperience = experience;
        if (countMatch)
            ++profile->m_iMatchesPlayed;
        profile->m_iKills += kills;
        profile->m_iDeaths += deaths;
        // A win is counted whatever countMatch says; that flag governs the matches played alone.
        if (won)
            ++profile->m_iMatchesWon;
        // Comes after OnMpMatchEnded and before SaveProfile, so that whatever the trophy manager
        // puts into these two fields for this match reaches the file.
        if (trophies)
            trophies->SaveMp(profile->m_iHeadshots, profile->m_iWonGameTypes);
        profile->SaveProfile(false);
    }

    // The trophy half of RecordMpMatch, for a caller that keeps the totals itself: the profile is
    // neither changed nor saved. On false, headshots and wonTypes are left as they were.
    bool EndMpMatchAchievements(bool won, int gameType, int& headshots, int& wonTypes) override
    {
        CTrophyManager* trophies =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
        if (!trophies)
            return false;
        trophies->OnMpMatchEnded(won, gameType);
        trophies->SaveMp(headshots, wonTypes);
        return true;
    }
    // The order of the seven values is a contract shared with SetMpProfileTotals and
    // SyncMpProfile: experience, matches, kills, deaths, wins, headshots, won types. On false the
    // array is untouched, so the caller must check the result before reading it.
    bool GetMpProfileTotals(int (&totals)[7]) override
    {
        const MpProfile* profile = MpProfile::Singleton;
        if (!profile)
            return false;
        totals[0] = profile->m_iExperience;
        totals[1] = profile->m_iMatchesPlayed;
        totals[2] = profile->m_iKills;
        totals[3] = profile->m_iDeaths;
        totals[4] = profile->m_iMatchesWon;
        totals[5] = profile->m_iHeadshots;
        totals[6] = profile->m_iWonGameTypes;
        return true;
    }
    // Overwrites the counters without comparing them, so a smaller total replaces a larger one.
    // The nickname and the loadout stay.
    void SetMpProfileTotals(const int (&totals)[7]) override
    {
        MpProfile* profile = MpProfile::Singleton;
        if (!profile)
            return;
        profile->m_iExperience = totals[0];
        profile->m_iMatchesPlayed = totals[1];
        profile->m_iKills = totals[2];
        profile->m_iDeaths = totals[3];
        profile->m_iMatchesWon = totals[4];
        profile->m_iHeadshots = totals[5];
        profile->m_iWonGameTypes = totals[6];
        profile->SaveProfile(false);
        // Reads the counters back from the profile, so it must follow the assignments above;
        // otherwise the trophy manager would be given the old totals.
        ReloadMpCounters();
    }
    bool IsProgressSynced() override
    {
        // Synced means that the tag is not an empty text, which its first character tells.
        return CGameProgress::Singleton && CGameProgress::Singleton->m_syncTag[0] != 0;
    }
    bool SyncProgressValues(const char* tag, int (&v)[17]) override
    {
        if (!CGameProgress::Singleton)
            return false;
        // The values are passed one by one by position, so the caller's array must follow the
        // parameter order of SyncValues.
        return CGameProgress::Singleton->SyncValues(tag, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                                                    v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16]);
    }
    // With `merge` the array may be raised to the profile's totals; without it the profile takes
    // the array and saves. False can mean no profile, nothing raised or values adopted. The trophy
    // manager is not told here; ReloadMpCounters does that.
    bool SyncMpProfile(bool merge, int (&v)[7]) override
    {
        if (!MpProfile::Singleton)
            return false;
        return MpProfile::Singleton->SyncProfile(merge, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    }
    void ReloadMpCounters() override
    {
        CTrophyManager* trophies =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
        const MpProfile* profile = MpProfile::Singleton;
        // The arguments are not in the order of the totals array: wins, headshots and won types
        // come first, then matches and kills. Experience and deaths are not passed.
        if (trophies && profile)
            trophies->LoadMp(profile->m_iMatchesWon, profile->m_iHeadshots, profile->m_iWonGameTypes,
                             profile->m_iMatchesPlayed, profile->m_iKills);
    }

    // The in-game options and the HUD layout editor.
    int GetDifficulty() override
    {
        return settings() ? settings()->m_iDifficulty : CGameSettings::DEFAULT_DIFFICULTY;
    }
    bool IsKillCamera() override { return !settings() || settings()->m_bKillCam; }
    void SetKillCamera(bool on) override
    {
        if (settings())
            settings()->m_bKillCam = on;
    }
    void SetCustomizingControls(bool on) override
    {
        if (settings())
            settings()->m_bCustomizingControls = on;
    }

    // The multiplayer screens: nickname and end-of-level summary.
    void SetMpNickname(const char* nickname) override
    {
        // Changes the name in memory; SaveMpProfile writes it. Do not pass the pointer from
        // GetMpNickname, because SetNickname clears that buffer before it copies.
        if (MpProfile::Singleton)
            MpProfile::Singleton->SetNickname(nickname);
    }
    // Saves without a reset, so the nickname and the weapons are written as they stand. False when
    // there is no profile or the write fails.
    bool SaveMpProfile() override { return MpProfile::Singleton && MpProfile::Singleton->SaveProfile(false); }
    int GetScreenOrientation() override
    {
        return settings() ? settings()->m_iOrientation : CGameSettings::DEFAULT_ORIENTATION;
    }
    std::vector<int> GetAchievementsThisLevel() override
    {
        CTrophyManager* trophies =
            CGameProgress::Singleton ? CGameProgress::Singleton->GetTrophyManager() : nullptr;
        // Returns an empty list without a trophy manager, so callers can loop over it without a
        // test.
        return trophies ? trophies->GetAchievementsThisLevel() : std::vector<int>();
    }
    void SetAmbientSoundsPaused(bool paused) override
    {
        // Only records the state in m_bSummaryShown; no sound is stopped or started by this call.
        if (settings())
            settings()->m_bSummaryShown = paused;
    }
};

// The class declares no fields of its own and looks everything up on each call, so this one object
// serves for the whole run, whichever records come and go.
CShopServices s_shopServices;

} // namespace

// Gives the object whether or not SHOP_InstallServices has run. It is static, so the caller must
// not delete it.
IShopServices* SHOP_GetShopServices()
{
    return &s_shopServices;
}

// Until this runs, code that asks IShopServices::Get() is not given this object. The progress,
// settings and profile need not exist yet, as the methods test for them when called.
void SHOP_InstallServices()
{
    IShopServices::Set(&s_shopServices);
    // The trophy services are registered separately, and the destructor of CShopServices does not
    // clear them.
    ITrophyServices::Set(SHOP_GetTrophyServices());
}
