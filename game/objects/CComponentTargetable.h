#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerCapsule.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The hit volumes and targeting flags of an actor.
class CComponentTargetable : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Initial targetable flag.
    bool m_startEnabled = false;
    /// The player's shots and melee may hit the actor; also the initial target-visible flag.
    bool m_targetableForPlayer = false;
    bool m_friendly = false;
    bool m_nonHumanEnemy = false;
    /// Ray tests use the collision component's triangles instead of the hit bodies.
    bool m_useCollisionMesh = false;
    std::vector<CContainerCapsule> m_bodies;
    /// Blood effect of a hit on a dead actor; empty: none.
    vitrel::core::stringc m_deathBloodEffect;
    /// Node the death blood attaches to.
    vitrel::core::stringc m_deathBloodNode;
    /// Blood effect of a hit on a living actor; empty: none.
    vitrel::core::stringc m_hitBloodEffect;
};
