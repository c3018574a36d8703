#pragma once

#include "game/objects/IComponent.h"
#include "game/objects/IWieldedWeapon.h"

#include <deque>

class CComponentWeapon;
class CGameObject;

/// A weapon of a game object (component 30): the rounds in its clip, the hands of an akimbo pair,
/// the time since its last shot and its sounds. Everything that tells one weapon from another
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
    /// Ms a fired shell takes to land and sound.
    static constexpr int kShellLandingMs = 500;

    /// Enabled, no settings, an empty clip, the right hand next, no loop sound.
    explicit CWeaponComponent(CGameObject* owner) : IComponent(owner) {}
    ~CWeaponComponent() override;
    CWeaponComponent(const CWeaponComponent&) = delete;
    CWeaponComponent& operator=(const CWeaponComponent&) = delete;

    int GetType() const override { return kType; }
    /// With a stream a private record is read (and owned); without one the object template's
    /// record is used. A record that fails to read leaves the one in use.
    void Load(CMemoryStream* stream) override;
    /// `ReInit`, then the weapon object is hidden, the shell timers emptied, the loop's minimum
    /// time set from the weapon id and the time since the last shot zeroed.
    void Init() override;
    /// Not shooting; a pending loop stop is carried out.
    void ReInit() override;
    void ResetComponent() override { Init(); }
    /// Counts the shell timers down (one landing sound per frame), adds `ms` to the time since the
    /// last shot and carries out a pending loop stop.
    void Update(int ms) override;
    /// Told by the weapon object when it is shown or hidden (its scene node follows the object).
    void SetVisible(bool visible) override;
    bool IsVisible() const { return m_visible; }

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

    /// Fires one round: decides the hand of the next shot, plays the fire sound, restarts the time
    /// since the last shot, takes the round (from the arsenal's reserve instead while the player
    /// wielding it is in the special jump) and starts a shell timer. The caller fires only with a
    /// non-empty clip.
    void Shoot();
    /// The fire sound: a random entry's exterior name, or for a looping weapon its one loop.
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
    /// True when the wielder is a remote player of a match.
    bool OwnerIsRemotePlayer() const;

    const CComponentWeapon* m_ownedSettings = nullptr;
    bool m_ownsSettings = false;
    bool m_visible = true;
};
