#pragma once

class CGameObject;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// What an avatar asks of the weapon in its hands (the weapon component, id 30), for holders that
/// live below the weapons' library. The weapon component implements it beside `IComponent`; a
/// holder reaches it by casting the weapon object's component 30.
class IWieldedWeapon
{
public:
    virtual ~IWieldedWeapon() = default;

    /// Who holds the weapon from now on (not owned).
    virtual void SetHolder(CGameObject* holder) = 0;
    /// Stops the looping fire sound; `force` stops it at once.
    virtual void StopHolderShootSound(bool force) = 0;
    /// Akimbo pairs alternate hands: flips which hand fires next.
    virtual void FlipNextHand() = 0;
    /// The next shot comes from the right hand.
    virtual bool IsNextHandRight() const = 0;
    /// The sound and effects of one shot, with no round taken and no bullet launched.
    virtual void PlayHolderShot() = 0;
    virtual void PlayHolderReloadSound() = 0;
    virtual void PlayHolderPumpSound() = 0;
    /// The weapon's settings as the holder's animations need them; 0 (false) without settings.
    virtual bool IsShotgunWeapon() const = 0;
    virtual bool IsBenelliWeapon() const = 0;
    virtual bool IsAkimboWeapon() const = 0;
    virtual int GetWeaponKind() const = 0;
    virtual int GetWeaponAnimationGroup() const = 0;
    /// Ms between shots and of a reload; the bullet-time values when `bulletTime`.
    virtual int GetWeaponFireRate(bool bulletTime) const = 0;
    virtual int GetWeaponReloadTime(bool bulletTime) const = 0;
    /// Factor on the holder's run animation; the bullet-time value when `bulletTime`.
    virtual float GetWeaponRunAnimFactor(bool bulletTime) const = 0;
    /// The scene node to hang in the right (0) or left (1) hand; null when there is none.
    virtual vitrel::scene::ISceneNode* GetHandNode(int hand) const = 0;
    /// Shows or hides the weapon in the holder's hands.
    virtual void ShowInHands(bool visible) = 0;
};
