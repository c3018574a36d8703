#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerCapsule.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// The parts of an object that can be hit.
class CComponentTargetable : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    bool m_enabled = false;
    bool m_option = false;
    bool m_options[3] = {};
    std::vector<CContainerCapsule> m_hitShapes;
    vitrel::core::stringc m_hitEffect;
    vitrel::core::stringc m_hitEffectNode;
    vitrel::core::stringc m_secondEffect;
};
