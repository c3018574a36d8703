#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerAnimation.h"
#include "game/objects/CContainerAnimation_.h"
#include "game/objects/CContainerAnimation__.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// Health settings.
class CComponentHealth : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Maximum health before the game's modifier.
    float m_health = 0.0f;
    /// Initial immortal state.
    bool m_immortal = false;
    int m_value = 0;
    /// Resolved to animation ids at re-initialisation.
    std::vector<CContainerAnimation> m_animations1;
    std::vector<CContainerAnimation_> m_animations2;
    /// Resolved to animation ids at re-initialisation.
    std::vector<CContainerAnimation__> m_animations3;
    /// Collada file of the hurt material set.
    vitrel::core::stringc m_hurtCollada;
    /// Material name of the hurt material set.
    vitrel::core::stringc m_hurtMaterial;
    /// Collada file of the second material set.
    vitrel::core::stringc m_secondCollada;
    /// Material name of the second material set.
    vitrel::core::stringc m_secondMaterial;
};
