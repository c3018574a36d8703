#pragma once

#include "game/objects/ITrophyServices.h"

/// Achievement counters that count nothing. Test doubles derive from it and override what their
/// test looks at.
class CNullTrophyServices : public ITrophyServices
{
public:
    void OnBulletTimeStart() override {}
    void OnBulletTimeEnd() override {}
    void OnAmmoPickup(int /*total*/) override {}
    void OnFire() override {}
    void OnFirePerPellet() override {}
    void OnWeaponPickup(int /*templateId*/) override {}
    void OnInterrogationMistake() override {}
};
