#pragma once

// Writes soldier AI settings records (component 45) in the object-template encoding. Header-only,
// over `GolBytes`.

#include "tools/gol/GolWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

struct SoldierRecord
{
    /// Automaton names, separated by spaces, commas or semicolons.
    std::string automatNames;
    bool automatEnabled = true;
    bool canFall = false;
    /// "AIMoodType".
    std::int32_t mood = 0;
    float coverSearchDistance = 1000.0f;
    std::int32_t reservedValue = 0;
    std::string unusedName;
    std::int32_t unusedValues[2] = {0, 0};
    std::string actionSoundName;
    bool sentToWaypoint = false;
    /// Degrees.
    float horizontalSpread = 0.0f;
    float verticalSpread = 0.0f;
    bool forceCover = false;
    /// 14: never shoots and leaves no blood; 6: idle animation loop.
    std::int32_t soldierKind = 0;
    /// "Team".
    std::int32_t team = 1;
    /// (team, relation): relation 2 an enemy from the start, 1 an enemy once that team attacks.
    std::vector<std::pair<std::int32_t, std::int32_t>> teamRelations;
    std::string leftGloveModel;
    std::string rightGloveModel;
    /// 1-based index into the level's weapon variations; 0 or less: none.
    std::int32_t weaponVariation = 0;
    /// Library template ids; below 1 means the default weapon.
    std::int32_t primaryWeaponId = 0;
    std::int32_t unusedAfterPrimary = 0;
    std::int32_t secondaryWeaponId = 0;
    std::int32_t unusedAfterSecondary = 0;
    bool unusedFlag = false;

    GolBytes Write() const
    {
        GolBytes out;
        out.Str(automatNames).Flag(automatEnabled).Flag(canFall).Int(mood).Float(coverSearchDistance);
        out.Int(reservedValue).Str(unusedName).Int(unusedValues[0]).Int(unusedValues[1]);
        out.Str(actionSoundName).Flag(sentToWaypoint).Float(horizontalSpread).Float(verticalSpread);
        out.Flag(forceCover).Int(soldierKind).Int(team);
        out.Count(static_cast<std::int32_t>(teamRelations.size()));
        for (const auto& relation : teamRelations)
            out.Int(relation.first).Int(relation.second);
        out.Str(leftGloveModel).Str(rightGloveModel).Int(weaponVariation);
        out.Int(primaryWeaponId).Int(unusedAfterPrimary).Int(secondaryWeaponId).Int(unusedAfterSecondary);
        out.Flag(unusedFlag);
        return out;
    }
};

} // namespace testsupport
