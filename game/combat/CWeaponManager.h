#pragma once

#include "engine/core/SmoothValue.h"
#include "engine/core/line3d.h"
#include "engine/core/vector2d.h"
#include "game/objects/TTarget.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

class CGameObject;
class CMemoryStream;
class CWeaponComponent;
class CZone;
class PlayerComponent;

namespace vitrel::scene
{
class ISceneNode;
}

/// The player's arsenal in a level: the weapons owned (at most one per weapon type, ordered by
/// type), the current weapon and the one asked for next, the reserve rounds by bullet category,
/// the fire cadence and the reloads. The player component decides when to fire, reload and switch;
/// this carries the requests out and calls the player back for its animations. Also the snapshot
/// type that the saved progress carries from one level to the next. Times in ms; game thread only.
class CWeaponManager
{
public:
    static constexpr int BULLET_CATEGORIES = 10;

    /// A snapshot of an arsenal: owned weapon ids in slot order and the ammunition per bullet
    /// category 0 to 9.
    class WeaponsState
    {
    public:
        WeaponsState() { Reset(); }

        /// No weapons, every count 0.
        void Reset();
        /// Big-endian int32: the weapon count, the ids, the ten counts.
        bool Save(CMemoryStream& stream) const;
        /// Empties the state, then reads what `Save` wrote. False, the state left empty, when the
        /// stream is short or the count is negative or larger than the data left.
        bool Load(CMemoryStream& stream);

        bool operator==(const WeaponsState& other) const
        {
            return m_weaponIds == other.m_weaponIds &&
                   std::equal(m_ammo, m_ammo + BULLET_CATEGORIES, other.m_ammo);
        }

        std::vector<int> m_weaponIds;
        int m_ammo[BULLET_CATEGORIES];
    };

    /// The sniper rifle's weapon id.
    static constexpr int kSniperWeaponId = 9120;
    /// The weapon given while shop item 30 is usable.
    static constexpr int kShopRocketWeaponId = 9121;
    static constexpr int kShopRocketItem = 30;
    /// The multiplayer loadout a profile without one gets: slot 0, slot 1.
    static constexpr int kDefaultMpPrimary = 5026;
    static constexpr int kDefaultMpSecondary = 9053;
    /// Extra ms an automatic reload waits beyond the reload time: shotguns, other weapons.
    static constexpr int kShotgunReloadGrace = 2000;
    static constexpr int kReloadGrace = 100;

    CWeaponManager() = default;
    /// Deletes the owned weapon objects.
    ~CWeaponManager();
    CWeaponManager(const CWeaponManager&) = delete;
    CWeaponManager& operator=(const CWeaponManager&) = delete;

    /// The player's object (not owned); its player component (33) is called back.
    void SetPlayerObject(CGameObject* player) { m_playerObject = player; }
    CGameObject* GetPlayerObject() const { return m_playerObject; }

    /// The frame: the current weapon's update, the fire cadence, a requested weapon change starting
    /// the player's change animation, the automatic reload of an empty clip, the player's weapon
    /// animation group, and negative counts clamped to 0.
    void Update(int ms);

    // The arsenal.

    /// The level starts: the arsenal is emptied; in single player the level's starting weapons
    /// and ammunition are handed out (the fallback pistol when none), the first weapon current.
    void OnLevelStart();
    /// Takes each weapon of `ids`; in single player with none owned afterwards, the fallback
    /// pistol and 20 rounds of its category. The first weapon is current and the only one shown.
    void InitWeapons(const std::vector<int>& ids);
    /// The multiplayer loadout of the profile (a slot ≤ 0 is set to its default first): the highest
    /// type current; the reserve of each weapon's category two clips (`fourClips`: four), for a
    /// premium weapon what tops its stock up to min(clip size, 30); every weapon loaded. The second
    /// flag is not read.
    void InitMPWeapons(bool fourClips, bool unused = false);
    /// A weapon picked up in a match: it replaces the first owned weapon on its side of the
    /// primary/secondary split (nothing taken without one). False when not taken.
    bool PickUpWeaponMP(int id);
    /// Debug: the arsenal becomes 9053, 5027, 9090, 9120 and 9121, every reserve count grows by
    /// 100, all loaded, the first current; the HUD switcher is refreshed on the next frame.
    void WeaponsCheat();
    /// The arsenal as the next level gets it: owned ids in list order, and per category the reserve
    /// plus every owned weapon's clip.
    WeaponsState GetCurrentWeaponsState() const;
    /// Takes each weapon of `state`, then adds its counts to the reserve.
    void AddWeaponsAndAmmoFromWeaponsState(const WeaponsState& state);
    /// Ammunition picked up: the category's reserve grows by `count` (ignored outside 0..9).
    void PickupAmmo(int category, int count);
    /// Adds each (category, rounds) to the reserve; in single player each owned weapon's category
    /// then holds at least two clips; every weapon is loaded.
    void InitAmmo(const std::vector<std::pair<int, int>>& ammo);
    /// Creates weapon `id` from the level's object library, loads it from the reserve and takes it
    /// (a weapon of its type already owned gives its rounds back and way; with `dropOld` it is left
    /// at the player's feet as a pickup with no ammunition, and without such a pickup nothing is
    /// taken). False when owned already, not creatable, or not taken.
    bool PickUpWeapon(int id, bool dropOld = false);
    /// Puts `replacement` (owned from now on) in `old`'s place in the list and deletes `old`; the
    /// replacement becomes current when `old` was. False, nothing changed, when `old` is not owned.
    bool ReplaceWeapon(CGameObject* old, CGameObject* replacement);
    /// Loads `weapon`'s clip from the reserve as if it were current.
    void ReloadWeapon(CWeaponComponent* weapon);
    /// Finds the player's hand nodes once and puts the current weapon in the right hand (an akimbo
    /// weapon's left copy in the left hand).
    void InitNodes();
    void AttachCurrentWeaponToPlayer();

    /// Takes `weapon` (an object with a weapon component; owned from now on) into the list, kept
    /// ordered by weapon type. A weapon of the same type already owned gives its loaded rounds back
    /// to the reserve and is replaced (deleted). The first weapon taken becomes current. False, and
    /// nothing taken, without a weapon component.
    bool AddWeapon(CGameObject* weapon);
    /// Gives every weapon's loaded rounds back, stops their sounds and deletes them all.
    void ClearAllWeapons();
    int GetWeaponCount() const { return static_cast<int>(m_weapons.size()); }
    /// The weapon at `index` of the list (type order), or null.
    CWeaponComponent* GetWeaponComponent(int index) const;
    /// The owned weapon of weapon type `type`, or null.
    CWeaponComponent* GetWeaponComponentFromType(int type) const;
    CGameObject* GetWeaponObjectFromType(int type) const;
    /// The owned weapon object with weapon id `id`, or null.
    CGameObject* GetWeaponObjectFromID(int id) const;
    /// Ids of the owned weapons by type 1 to 6.
    std::vector<int> GetWeaponIDs() const;
    /// The flash icon of the owned weapon `id`; "" when not owned.
    std::string GetWeaponFlashIconFromID(int id) const;
    /// Premium weapons draw on the economy's premium rounds first.
    static bool WeaponIsPremium(int id);
    /// False for the secondary weapons of a multiplayer loadout.
    static bool WeaponIsPrimaryMP(int id);

    // The current weapon.

    /// The current weapon's component, or null when no weapon is held.
    CWeaponComponent* GetCurrentWeaponComponent() const { return m_currentWeapon; }
    /// True when the current weapon is a sniper weapon (weapon type 5).
    bool CurrentWeaponIsSniper() const;
    /// Makes `weapon` (not owned; null for none) the current weapon.
    void SetCurrentWeaponComponent(CWeaponComponent* weapon) { m_currentWeapon = weapon; }
    /// The weapon asked for by a switch request, or null.
    CWeaponComponent* GetNextWeaponComponent() const { return m_nextWeapon; }
    int GetCurrentWeaponID() const;
    /// The current weapon's place in the list; −1 when not found.
    int GetCurrentWeaponIndex() const;
    bool NextWeaponIsSniper() const;
    /// −1 without a current weapon.
    int GetCurrentWeaponType() const;
    bool CurrentWeaponIsShotgun() const;
    /// The current weapon's animation group; 0 without one.
    int GetWeaponAnimationGroup() const;
    /// Rounds in the current clip.
    int GetLoadedAmmo() const;
    /// Rounds that could load the current weapon: 999 with the infinite-ammunition setting in single
    /// player; with explosive rounds their stock less the clip; else premium rounds plus the
    /// category's reserve. 0 without a current weapon.
    int GetNotLoadedAmmo() const;
    /// A category's reserve; 0 outside 0..9.
    int GetNotLoadedAmmo(int category) const;
    /// Sets a category's reserve (ignored outside 0..9).
    void SetNotLoadedAmmo(int category, int count);
    /// Sets the current weapon's category's reserve.
    void SetNotLoadedAmmo(int count);
    /// The current weapon's clip size; 0 without one.
    int GetClipSize() const;
    /// Ms per shot of the current weapon; 0 without one.
    int GetCurrentWeaponFireRate(bool bulletTime) const;
    /// The reload time, the bullet-time value while bullet time runs.
    int GetWeaponReloadTime() const;
    float GetPlayerRunSpeedFactor() const;
    /// Ms since the fire cadence last restarted.
    int GetFireTimer() const { return m_fireTimer; }
    bool IsShooting() const;
    bool IsReloading() const { return m_reloading; }

    // Firing and reloading.

    /// The player's trigger: a shot with rounds loaded; else a reload, or a change of weapon when
    /// nothing is left to load.
    void ShootOnce();
    /// Fires the current weapon once (nothing with an empty clip) and keeps the cadence.
    void Shoot();
    /// Stops a looping fire sound (`force`: at once).
    void StopShooting(bool force);
    void StopAllWeaponSounds();
    /// Starts a reload: nothing with a full clip or nothing to load.
    void RequestReloadWeapon();
    /// Fills the current clip: `rounds` (when non-zero and it fits) or what the clip lacks. With the
    /// infinite-ammunition setting in single player the clip is simply set; explosive rounds fill up
    /// to their stock (which counts loaded rounds); premium rounds go first, the rest from the
    /// category's reserve; a short reserve fills what it holds.
    void ReloadCurrentWeapon(int rounds);
    /// Empties `weapon`'s clip back into its category's reserve and its premium rounds back to the
    /// economy (nothing while its category has explosive rounds).
    void RestoreLoadedAmmo(CWeaponComponent* weapon);
    void RestoreLoadedAmmoFromAllWeapons();
    void PlayPumpSound();

    // Switching.

    /// Asks for the owned weapon with that id (null when not owned); only refused in the dive.
    void RequestSwitchWeapon(int id);
    void RequestSwitchWeaponToType(int type);
    /// Makes the requested weapon current (the player's swap point).
    void SwitchWeapon();
    /// Hides the current weapon and stops it, then makes `weapon` current, sets the HUD's sniper
    /// mode by its type and shows it.
    void ChangeCurrentWeapon(CWeaponComponent* weapon);
    /// Chooses the next weapon of a higher type with rounds, else the lowest type owned; starts
    /// the player's change outside the dive. False when no other weapon is owned.
    bool RequestWeaponChangeWhenOutOfAmmo();
    void SetWeaponVisible(bool visible);
    /// Shows or hides the left-hand copy of an akimbo current weapon (nothing for other weapons).
    void ShowLeftWeapon(bool visible);
    /// The unlimited-ammunition mode level scripts can set; cleared when a level starts and when the
    /// arsenal is built again. No arsenal rule reads it.
    void SetUnlimitedAmmoMode(bool on) { m_unlimitedAmmoMode = on; }
    bool GetUnlimitedAmmoMode() const { return m_unlimitedAmmoMode; }

    /// The checkpoint block (big-endian ints): the owned weapons' count, then {weapon id, loaded
    /// rounds (0 while its category has explosive rounds)} per weapon in list order, the current
    /// weapon's type (−1 without one), the ten reserve counts.
    void SaveSave(CMemoryStream& stream) const;
    /// Reads the block: the listed weapons are taken again with their clips, 9121 when shop item 30
    /// is usable, the saved type current (else the first weapon), the reserve replaced. False, the
    /// arsenal unchanged, when the block is cut off or its count is negative (logged).
    bool SaveLoad(CMemoryStream& stream);

    /// Reserve rounds by bullet category.
    int m_reserveAmmo[BULLET_CATEGORIES] = {};

private:
    /// The player component of the player's object, or null.
    PlayerComponent* Player() const;
    /// The reserve count of `category`, or null outside 0..9.
    int* Reserve(int category);
    /// Shows the current weapon and hides every other one.
    void ShowOnlyCurrent();
    /// Gives a weapon that was created but not taken its rounds back and deletes it.
    void Discard(CGameObject* object);
    /// A weapon made from library object `id`, initialised and given a full clip from the reserve;
    /// null (logged, the object deleted) when the object has no weapon component.
    CGameObject* CreateLoadedWeapon(int id);
    /// The player's animation takes the current weapon's group (unless it holds group 7).
    void SyncPlayerAnimationGroup();

    /// Owned weapon objects in type order.
    std::vector<CGameObject*> m_weapons;
    CWeaponComponent* m_currentWeapon = nullptr;
    CWeaponComponent* m_nextWeapon = nullptr;
    CGameObject* m_playerObject = nullptr;
    /// The player's prop nodes (found by `InitNodes`).
    vitrel::scene::ISceneNode* m_rightHandNode = nullptr;
    vitrel::scene::ISceneNode* m_leftHandNode = nullptr;
    bool m_reloading = false;
    bool m_unlimitedAmmoMode = false;
    int m_fireTimer = 0;
    int m_reloadTimer = 0;
    /// The debug weapons cheat ran: the HUD switcher is refreshed on the next frame.
    bool m_cheatRefreshPending = false;

    // ---- Targeting: aim ray, target acquisition, aim assist and crosshair ----
public:
    /// Length of the camera and aim rays: sniper rifles, other weapons.
    static constexpr float kSniperRayLength = 20000.0f;
    static constexpr float kRayLength = 10000.0f;
    /// Cosine of the widest angle between the aim ray and the direction to a target.
    static constexpr float kTargetCone = 0.5f;
    /// Capsule radius of the wide search and of the lock test, normal and in bullet time.
    static constexpr float kLockRadius = 40.0f;
    static constexpr float kLockRadiusBulletTime = 60.0f;
    /// Degrees per ms of the last real frame the aim nudge turns at most, in yaw and in pitch.
    static constexpr float kNudgeStep = 0.016f;
    /// Crosshair smoothing window (ms) and factors with and without a lock.
    static constexpr int kCrosshairWindow = 500;
    static constexpr float kCrosshairFactorLocked = 0.5f;
    static constexpr float kCrosshairFactor = 0.6f;
    /// Crosshair colours (ARGB).
    static constexpr unsigned kCrosshairWhite = 0xffffffffu;
    static constexpr unsigned kCrosshairRed = 0xffff0000u;

    /// The frame's targeting, run by `Update` where the arsenal's frame reaches it: notes whether a
    /// lock existed, acquires, and arms the wide search when a lock appeared by itself.
    void UpdateTargeting();
    /// Back to the level-start state: records cleared, spread 1, crosshair at the screen centre
    /// with no history.
    void ResetTargeting();

    /// The ray out of the current weapon's muzzle (its weapon node without one) along the player's
    /// aim, its start pulled back to the player's body, and the zone of that start.
    void GetAimRay(vitrel::core::line3d<float>& ray, CZone*& zone);
    /// One hit test along `ray` with `radius` into `target` (team mates into `teammate`), then the
    /// wall test from `zone`: a wall nearer than the target drops the target object and ends the
    /// ray there. True after a hit, even when a wall dropped the object.
    bool AcquireTarget(vitrel::core::line3d<float>& ray, TTarget& target, TTarget& teammate, float radius,
                       CZone* zone);
    /// The per-frame acquisition (radius 0) or the wide search (a radius above 0.001).
    void AcquireTarget(float radius);
    /// Whether the aim assist is on: the user's setting, no sniper rifle, and a match that allows it.
    bool AimAssist() const;
    /// Swings the view onto the locked target, else onto the enemy seen nearest the screen point
    /// (240, 160); nothing with the aim assist off.
    void AutoTurnPlayerToEnemy();
    /// Gives the HUD the crosshair's position, type, colour and spread for this frame.
    void DrawCrosshair(int unused);

    bool HasCurrentTarget() const { return crosshairTarget.object != nullptr; }
    bool HasLockedTarget() const { return lockedTarget.object != nullptr; }
    /// The player looked around by hand: the wide search may run from now on.
    void SetManualLook() { searchArmed = true; }
    /// Adds a shot's kick to the crosshair spread.
    void AddCrosshairKick(float kick) { crosshairSpread += kick; }

    TTarget crosshairTarget;
    TTarget lockedTarget;
    TTarget teammateTarget;
    vitrel::core::line3d<float> cameraRay;
    CZone* cameraZone = nullptr;
    vitrel::core::line3d<float> aimRay;
    CZone* aimZone = nullptr;
    vitrel::core::line3d<float> shotRay;
    vitrel::core::vector3d<float> aimPoint;
    vitrel::core::SmoothValue<vitrel::core::vector2d<float>> crosshairPosition;
    float crosshairSpread = 1.0f;
    bool searchArmed = false;
    bool hadLock = false;

private:
    /// Clears the lock; the crosshair then shows the camera ray's end.
    void ClearLock();
    /// The camera ray through the viewport's centre, extended and clipped to the player.
    void CastCameraRay();
    bool m_targetingReset = false;
};
