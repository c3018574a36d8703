#pragma once

#include "engine/core/line3d.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"
#include "game/objects/ECollisionTypes.h"
#include "game/objects/IComponent.h"
#include "game/objects/IWieldedWeapon.h"

#include <deque>
#include <string>

class CComponentWeapon;
class CGameObject;
class IZone;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// A weapon of a game object (component 30): the rounds in its clip, the pooled bullets it launches
/// along a ray, its muzzle flashes and shells on its own nodes, the hands of an akimbo pair, the
/// time since its last shot and its sounds. Everything that tells one weapon from another
/// comes from its settings record (`CComponentWeapon`). The holder sets `wielder` before firing and
/// calls `Update` every frame. Times in ms. Game thread only.
class CWeaponComponent : public IComponent, public IWieldedWeapon
{
public:
    static constexpr int kType = 30;
    /// The "WeaponType" value of sniper rifles.
    static constexpr int kWeaponTypeSniper = 5;
    /// The weapon id that is a shotgun whatever its settings say.
    static constexpr int kBenelliId = 9105;
    /// The "WeaponType" value of rocket launchers.
    static constexpr int kWeaponTypeRocket = 6;
    /// Ms a fired shell takes to land and sound.
    static constexpr int kShellLandingMs = 500;
    /// Degrees every bullet of a sniper rifle deviates while its scope is not zoomed in.
    static constexpr float kUnzoomedSniperDeviation = 8.0f;
    /// Damage types of a bullet: plain, explosive round, rocket.
    static constexpr int kDamageBullet = 15;
    static constexpr int kDamageExplosion = 3;
    static constexpr int kDamageRocket = 13;
    /// Component ids read on the wielder and on pooled effect objects.
    static constexpr int kMotionComponent = 19;
    static constexpr int kEffectComponent = 71;

    /// Enabled, no settings, no nodes, an empty clip, the right hand next, no loop sound.
    explicit CWeaponComponent(CGameObject* owner) : IComponent(owner) {}
    /// Deletes a private record and releases the left-hand copy.
    ~CWeaponComponent() override;
    CWeaponComponent(const CWeaponComponent&) = delete;
    CWeaponComponent& operator=(const CWeaponComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream a private record is read (and owned); without one the object template's
    /// record is used. A record that fails to read leaves the one in use. The weapon node is the
    /// object's; an akimbo weapon builds a second instance of its mesh file for the left hand.
    void Load(CMemoryStream* stream) override;
    /// `ReInit`, then the muzzle and shell nodes are looked up (in both copies), the weapon object
    /// is hidden, the shell timers emptied, the loop's minimum time set from the weapon id and the
    /// time since the last shot zeroed.
    void Init() override;
    /// Not shooting; a pending loop stop is carried out.
    void ReInit() override;
    void ResetComponent() override { Init(); }
    /// Counts the shell timers down (one landing sound per frame), adds `ms` to the time since the
    /// last shot and carries out a pending loop stop.
    void Update(int ms) override;
    /// Shows or hides the weapon node and the left-hand copy.
    void SetVisible(bool visible) override;
    bool IsVisible() const { return m_visible; }
    /// Shows or hides only the left-hand copy; a hidden copy makes every shot's effects right-handed.
    void ShowLeftWeapon(bool show);

    /// The weapon's settings: the private record when `Load` read one, else the template record;
    /// null when there is none.
    const CComponentWeapon* GetWeaponTemplate() const;
    /// The template's weapon type; -1 without a template.
    int GetWeaponType() const;
    /// The owning object's library id; -1 without an owner.
    int GetWeaponID() const;
    /// The settings' values, 0 (false) without settings.
    int GetAnimationGroup() const;
    int GetBulletCategory() const;
    bool IsAkimbo() const;
    int GetClipSize() const;
    /// Ms between shots, the bullet-time value when `bulletTime`.
    int GetFireRate(bool bulletTime) const;
    int GetReloadTime(bool bulletTime) const;
    float GetRunSpeedFactor(bool bulletTime) const;
    /// A pump sound is named, or the weapon is the Benelli.
    bool IsShotgun() const;
    bool IsBenelli() const { return GetWeaponID() == kBenelliId; }
    /// Both loop tail sounds are named: the fire sound is one loop.
    bool ShootSoundLoops() const;

    /// A uniform draw between the settings' least and greatest damage.
    float GetWeaponDamage() const;
    /// The wielder is a remote player of a match (an avatar, or not the local player).
    bool OwnerIsRemotePlayer() const;

    /// Fires one shot along `ray` (`zone` holds its start): the player's special round is used,
    /// each pellet deviates by chance (always 8° for an unzoomed sniper), is tested against the
    /// world and launches a pooled bullet; then the hand of the next shot, the shell, flash and
    /// fire sound, the time since the last shot restarted, the round taken (from the arsenal's
    /// reserve instead while the player wielding it is in the special jump) and a shell timer.
    /// The caller fires only with a non-empty clip.
    void Shoot(const vitrel::core::line3d<float>& ray, IZone* zone);
    /// The same shot without a ray: everything but the bullets.
    void Shoot();
    /// Launches one pooled bullet from the ray's start to `hitPoint` ending on `type`; nothing when
    /// no bullet object is free. `hitTriangle` is not read.
    void LaunchBullet(const vitrel::core::vector3d<float>& hitPoint,
                      const vitrel::core::triangle3d<float>& hitTriangle, ECollisionTypes type,
                      const vitrel::core::line3d<float>& ray, int timestamp, bool explosive,
                      bool firstPellet);
    /// Replays another player's shot received in a match: a weapon of fewer than 2 pellets
    /// launches one bullet from `start` to `end` ending on `collisionType`; a multi-pellet weapon
    /// casts each pellet along the start-end line (deviated when a draw of 0..99 is at least the
    /// accuracy value), ray-casts it against the level and fires at what it hits. Damage: the
    /// weapon's, times the bullet category's explosive multiplier with damage type 3 for explosive
    /// shots, else damage type 13 for weapon 9121 and 15 for others. No rounds are taken and no
    /// match message is sent. Returns the bullets launched.
    int LaunchReplayedShot(const vitrel::core::vector3d<float>& start,
                           const vitrel::core::vector3d<float>& end, bool explosive, int collisionType,
                           int shotTime);
    /// The muzzle flash on the shooting hand's muzzle node (every third skipped with reduced effects;
    /// none through a zoomed sniper scope).
    void PlayMuzzleEffect();
    /// The ejected shell on the shooting hand's shell node (none from soldiers with reduced effects).
    void PlayShellEffect();
    /// The fire sound: a random entry's name for the wielder's zone, or for a looping weapon its
    /// one loop.
    void PlayShootSound();
    /// Stops the looping fire sound with its tail; unforced it waits for the loop's minimum time
    /// after the last shot of the local player.
    void StopPlayingShootSound(bool force);
    void PlayReloadSound();
    void PlayNoAmmoSound();
    void PlayPumpSound();

    int GetAmmo() const { return clipAmmo; }
    void SetAmmo(int rounds) { clipAmmo = rounds; }
    int GetPremiumAmmo() const { return premiumAmmo; }
    void SetPremiumAmmo(int rounds) { premiumAmmo = rounds; }
    bool IsShooting() const { return shooting; }
    /// Akimbo: the next shot comes from the right hand.
    bool IsRightHandNext() const { return rightHandNext; }
    /// The next shot's muzzle flash, shells and aim use the right hand's nodes.
    bool EffectsOnRightHand() const;
    int GetTimeSinceLastShot() const { return sinceLastShot; }

    /// Rounds loaded in the clip.
    int clipAmmo = 0;
    /// How many of the loaded rounds are premium rounds.
    int premiumAmmo = 0;
    /// From a shot's sound until the fire sound stops or a reload or empty sound plays.
    bool shooting = false;
    /// Who holds the weapon (not owned); set by the holder before firing.
    CGameObject* wielder = nullptr;
    /// One countdown per shot still to make its shell-landing sound.
    std::deque<int> shellTimers;
    int loopMinTime = 0;
    int sinceLastShot = 0;
    bool loopStopPending = false;
    bool rightHandNext = true;
    bool leftHidden = false;
    long long loopSoundHandle = -1;
    int muzzleFlashCount = 0;
    /// The weapon's scene nodes (not owned) and the left-hand copy's, which the weapon owns.
    vitrel::scene::ISceneNode* weaponNode = nullptr;
    vitrel::scene::ISceneNode* muzzleNode = nullptr;
    vitrel::scene::ISceneNode* shellNode = nullptr;
    vitrel::scene::ISceneNode* leftWeaponNode = nullptr;
    vitrel::scene::ISceneNode* leftMuzzleNode = nullptr;
    vitrel::scene::ISceneNode* leftShellNode = nullptr;

    /// `name` with its last "_st" replaced by "_m" (unchanged without one).
    static std::string DistantSoundName(const char* name);

    // What an avatar below the weapons' library asks of the weapon in its hands.
    void SetHolder(CGameObject* holder) override;
    void StopHolderShootSound(bool force) override;
    void FlipNextHand() override;
    bool IsNextHandRight() const override;
    void PlayHolderShot() override;
    void PlayHolderReloadSound() override;
    void PlayHolderPumpSound() override;
    bool IsShotgunWeapon() const override;
    bool IsBenelliWeapon() const override;
    bool IsAkimboWeapon() const override;
    int GetWeaponKind() const override;
    int GetWeaponAnimationGroup() const override;
    int GetWeaponFireRate(bool bulletTime) const override;
    int GetWeaponReloadTime(bool bulletTime) const override;
    float GetWeaponRunAnimFactor(bool bulletTime) const override;
    vitrel::scene::ISceneNode* GetHandNode(int hand) const override;
    void ShowInHands(bool visible) override;

private:
    /// Plays `name` at the weapon's position; a remote wielder's last "_st" becomes "_m".
    long long PlayNamed(const char* name);
    /// Shows pooled effect `effectId` under `node`; false when there is no node or no free object.
    bool ShowEffect(int effectId, vitrel::scene::ISceneNode* node);
    /// The weapon's sound position: its node's, else its object's.
    vitrel::core::vector3d<float> SoundPosition() const;
    /// The wielder is the level's player.
    bool WieldedByPlayer() const;
    /// The player's explosive or premium round and the shot's count (first step of a shot).
    void UseSpecialRound();
    /// Hands, effects, sound and the round taken (last steps of a shot).
    void FinishShot();
    void ReleaseLeftCopy();

    const CComponentWeapon* m_ownedSettings = nullptr;
    bool m_ownsSettings = false;
    bool m_visible = true;
};
