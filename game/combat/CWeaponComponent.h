#pragma once

#include "game/objects/IComponent.h"

class CComponentWeapon;

/// A weapon of a game object (component 30). This form holds what the weapon manager and the HUD
/// ask of it: its settings record, which gives the weapon type.
class CWeaponComponent : public IComponent
{
public:
    static constexpr int kType = 30;
    /// The "WeaponType" value of sniper rifles.
    static constexpr int kWeaponTypeSniper = 5;

    explicit CWeaponComponent(CGameObject* owner) : IComponent(owner) {}

    int GetType() const override { return kType; }
    void Update(int /*elapsedMs*/) override {}

    /// The weapon's settings (the template record); null when none was given.
    const CComponentWeapon* GetWeaponTemplate() const;
    /// The template's weapon type; -1 without a template.
    int GetWeaponType() const;
};
