/*
 * Turns one weapon's settings into a flat run of big-endian bytes. A caller fills in the public
 * fields, and Write copies them into a fresh buffer without changing the object. The output
 * carries no names or tags, so a value is identified only by what precedes it.
 */
#pragma once

// Writes weapon settings records (component 30) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

// The defaults already form a complete record of 125 bytes, in which the strings and the sound
// list are empty.
struct WeaponRecord
{
    /// "WeaponType": 1 handgun … 5 sniper, 6 rocket launcher.
    std::int32_t weaponType = 1;
    std::int32_t animationGroup = 1;
    bool akimbo = false;
    float damageMin = 10.0f;
    float damageMax = 20.0f;
    /// Ms between shots, normal and in bullet time.
    std::int32_t fireInterval = 100;
    std::int32_t fireIntervalBulletTime = 200;
    // Both reload times are stored separately; neither is worked out from the other here.
    std::int32_t reloadTime = 1000;
    std::int32_t reloadTimeBulletTime = 500;
    float runSpeedFactor = 1.0f;
    float runSpeedFactorBulletTime = 1.0f;
    /// Crosshair minimum and maximum scale, kick, recovery, and a value not read.
    float crosshair[5] = {1.0f, 2.0f, 0.1f, 1.0f, 0.0f};
    std::int32_t pelletsPerShot = 1;
    /// "BulletCategory" 0 … 9.
    std::int32_t bulletCategory = 1;
    std::int32_t bulletObjectId = 0;
    std::int32_t accuracyPercent = 100;
    float spreadAngle = 0.0f;
    std::int32_t clipSize = 12;
    std::int32_t range = 1000;
    // The default -1 is written as four FF bytes.
    std::int32_t weaponPickupId = -1;
    std::int32_t ammoPickupId = -1;
    std::string flashIcon;
    std::int32_t muzzleEffectId = 0;
    std::int32_t muzzleEffectIdBulletTime = 0;
    std::int32_t shellEffectId = 0;
    std::string noAmmoSound;
    std::string reloadSound;
    /// Exterior and interior fire sounds.
    std::vector<std::pair<std::string, std::string>> shootSounds;
    std::string pumpSound;
    std::string loopTailSoundExterior;
    std::string loopTailSoundInterior;

    GolBytes Write() const
    {
        GolBytes out;
        out.Int(weaponType).Int(animationGroup).Flag(akimbo).Float(damageMin).Float(damageMax);
        out.Int(fireInterval).Int(fireIntervalBulletTime).Int(reloadTime).Int(reloadTimeBulletTime);
        out.Float(runSpeedFactor).Float(runSpeedFactorBulletTime);
        // The array length is fixed, so no count precedes it. All five values must go out, even
        // the last: they fill bytes 41 to 60 and put pelletsPerShot at 61.
        for (float value : crosshair)
            out.Float(value);
        out.Int(pelletsPerShot)
            .Int(bulletCategory)
            .Int(bulletObjectId)
            .Int(accuracyPercent)
            .Float(spreadAngle);
        // flashIcon is the first field of variable length, starting at byte 97, so the offsets of
        // all later fields depend on the text before them.
        out.Int(clipSize).Int(range).Int(weaponPickupId).Int(ammoPickupId).Str(flashIcon);
        out.Int(muzzleEffectId).Int(muzzleEffectIdBulletTime).Int(shellEffectId);
        out.Str(noAmmoSound).Str(reloadSound).Count(static_cast<std::int32_t>(shootSounds.size()));
        // Each pair is written exterior first, and the count is of pairs, not strings: two pairs
        // give a count of 2 followed by four strings.
        for (const auto& [exterior, interior] : shootSounds)
            out.Str(exterior).Str(interior);
        out.Str(pumpSound).Str(loopTailSoundExterior).Str(loopTailSoundInterior);
        return out;
    }
};

} // namespace testsupport
