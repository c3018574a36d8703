#pragma once

// Writes pickup records (component 54) in the object-template encoding. Header-only, over
// `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>

namespace testsupport
{

struct PickableRecord
{
    /// "PickableType": 0 weapon, 1 ammunition.
    std::int32_t pickableType = 0;
    /// "WeaponType" 1 … 6.
    std::int32_t weaponType = 1;
    /// "BulletCategory" 0 … 9.
    std::int32_t bulletCategory = 1;
    /// Library id of the weapon given.
    std::int32_t weaponId = 0;
    /// "PickableIcon" 0 … 23.
    std::int32_t pickableIcon = 0;
    std::string unread1;
    std::string unread2;
    std::int32_t ammoAmount = 0;
    std::int32_t unreadInt = 0;
    float pickupRadius = 100.0f;
    std::string unread3;
    /// Script source loaded for the object.
    std::string scriptCode;
    /// Scene file of the billboard icon; empty for none.
    std::string iconScene;

    GolBytes Write() const
    {
        GolBytes out;
        out.Int(pickableType).Int(weaponType).Int(bulletCategory).Int(weaponId).Int(pickableIcon);
        out.Str(unread1).Str(unread2).Int(ammoAmount).Int(unreadInt).Float(pickupRadius);
        out.Str(unread3).Str(scriptCode).Str(iconScene);
        return out;
    }
};

} // namespace testsupport
