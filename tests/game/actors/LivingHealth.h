#pragma once

// A real health component for fixtures that build their characters by hand: an object without
// health counts as dead, so a character meant alive needs one.

#include "engine/io/CMemoryStream.h"
#include "game/actors/HealthComponent.h"
#include "game/objects/CGameObject.h"
#include "tools/gol/HealthRecordWriter.h"

namespace testsupport
{

/// Adds to `object` a health component read from a plain record of `maxHealth` and sets it to
/// that many hit points.
inline CHealthComponent* AddLivingHealth(CGameObject* object, float maxHealth = 100.0f)
{
    auto* health = new CHealthComponent(object);
    const GolBytes record = HealthRecord(maxHealth);
    CMemoryStream stream(record.Data().data(), static_cast<unsigned int>(record.Size()), false);
    health->Load(&stream);
    object->AddComponent(health);
    health->SetHealth(maxHealth);
    return health;
}

} // namespace testsupport
