#pragma once

#include "game/objects/CContainerLayouts.h"

/// A secondary weapon of a weapon variation.
class CContainerSecondaryWeapon : public CContainerWeaponChoice
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerSecondaryWeapon"); }
};
