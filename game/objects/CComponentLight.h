#pragma once

#include "engine/video/SColor.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A point light.
class CComponentLight : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Kept, unused by the light.
    int m_value = 0;
    /// Each byte divided by 255 gives the light's colour.
    vitrel::video::SColor m_color;
    /// Kept, unused by the light.
    bool m_switch = false;
    /// Near distance.
    float m_near = 0.0f;
    /// Far distance.
    float m_far = 0.0f;
};
