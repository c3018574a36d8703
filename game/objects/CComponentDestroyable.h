#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerDestroySound.h"
#include "game/objects/CContainerHitProperty.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// A destructible prop's settings: hit points, hit stages, death effects and blast.
class CComponentDestroyable : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The destroyable component keeps its current hit points here while it runs.
    int m_hitPoints = 0;
    /// Object ids of the destroyables that die together with this one.
    std::vector<int> m_children;
    bool m_hitStages = false;
    /// Not used by the destroyable.
    vitrel::core::stringc m_text;
    vitrel::core::stringc m_destroyAnimation;
    std::vector<CContainerHitProperty> m_hitProperties;
    /// Template id of a pooled effect; below 1: none.
    int m_hitEffect = 0;
    vitrel::core::stringc m_hitEffectNode;
    int m_dieEffect = 0;
    vitrel::core::stringc m_dieEffectNode;
    std::vector<CContainerDestroySound> m_destroySounds;
    vitrel::core::stringc m_script;
    /// Object id of a decal object; 0 or less: none.
    int m_decalObject = 0;
    int m_blastRadius = 0;
    float m_blastEdgeDamage = 0.0f;
    float m_blastCentreDamage = 0.0f;
    bool m_blastHitsPlayer = false;
    /// Clear: the blast's damage records carry their third flag.
    bool m_blastFlag = false;
    bool m_disableCollision = false;
    bool m_hideWhenUnseen = false;
};
