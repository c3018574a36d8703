#pragma once

#include "engine/core/vitrelString.h"
#include "game/objects/CContainerSounds.h"
#include "game/objects/IComponentBase.h"

#include <vector>

class CMemoryStream;

/// A projectile's settings.
class CComponentProjectile : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    bool m_noFlight = false;
    float m_hitValue = 0.0f;
    /// Used times 0.001.
    int m_speed = 0;
    int m_value1 = 0;
    int m_hitValue2 = 0;
    int m_growth = 0;
    vitrel::core::stringc m_animation1;
    vitrel::core::stringc m_animation2;
    float m_launchValue = 0.0f;
    float m_steering = 0.0f;
    vitrel::core::stringc m_effect;
    std::vector<CContainerSounds> m_sounds;
    bool m_trail = false;
    vitrel::core::stringc m_name;
    vitrel::core::stringc m_trailNode;
    float m_value2 = 0.0f;
};
