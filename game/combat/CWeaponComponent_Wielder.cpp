/*
 * Adapts the weapon to the IWieldedWeapon interface, so code that knows only the interface can
 * hold it, sound it and show it. The holder goes into the wielder field and the hand into
 * rightHandNext, the same fields the component's direct callers use, so both routes share one
 * state. Playing a shot here leaves the clip and the hand as they are; the hand is flipped by a
 * separate call.
 */
#include "game/combat/CWeaponComponent.h"

#include "game/objects/CGameObject.h"

// The weapon as an avatar's hands see it: each call forwards to the weapon's own operations.

void CWeaponComponent::SetHolder(CGameObject* holder)
{
    wielder = holder;
}

void CWeaponComponent::StopHolderShootSound(bool force)
{
    StopPlayingShootSound(force);
}

void CWeaponComponent::FlipNextHand()
{
    rightHandNext = !rightHandNext;
}

bool CWeaponComponent::IsNextHandRight() const
{
    return rightHandNext;
}

void CWeaponComponent::PlayHolderShot()
{
    // A remote shot: sound, muzzle flash and shell; no round is taken and no bullet flies.
    PlayShootSound();
    PlayMuzzleEffect();
    PlayShellEffect();
}

void CWeaponComponent::PlayHolderReloadSound()
{
    PlayReloadSound();
}

void CWeaponComponent::PlayHolderPumpSound()
{
    PlayPumpSound();
}

bool CWeaponComponent::IsShotgunWeapon() const
{
    return IsShotgun();
}

bool CWeaponComponent::IsBenelliWeapon() const
{
    return IsBenelli();
}

bool CWeaponComponent::IsAkimboWeapon() const
{
    return IsAkimbo();
}

int CWeaponComponent::GetWeaponKind() const
{
    return GetWeaponType();
}

int CWeaponComponent::GetWeaponAnimationGroup() const
{
    return GetAnimationGroup();
}

int CWeaponComponent::GetWeaponFireRate(bool bulletTime) const
{
    return GetFireRate(bulletTime);
}

int CWeaponComponent::GetWeaponReloadTime(bool bulletTime) const
{
    return GetReloadTime(bulletTime);
}

float CWeaponComponent::GetWeaponRunAnimFactor(bool bulletTime) const
{
    return GetRunSpeedFactor(bulletTime);
}

vitrel::scene::ISceneNode* CWeaponComponent::GetHandNode(int hand) const
{
    // Hand 0 is the weapon's own node and 1 the left-hand copy, which can be null; other values
    // give null.
    return hand == 0 ? weaponNode : hand == 1 ? leftWeaponNode : nullptr;
}

void CWeaponComponent::ShowInHands(bool visible)
{
    // An owned weapon is switched through its object, so the object's own visibility follows too.
    if (m_owner)
        m_owner->SetVisible(visible);
    else
        SetVisible(visible);
}
