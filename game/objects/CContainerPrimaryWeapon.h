#pragma once

#include "game/objects/CContainerLayouts.h"

/// A primary weapon of a weapon variation.
class CContainerPrimaryWeapon : public CContainerWeaponChoice
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream) { return LoadFields(stream, "CContainerPrimaryWeapon"); }
};
