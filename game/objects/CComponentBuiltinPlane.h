#pragma once

#include "engine/video/SColor.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A built-in plane shape.
class CComponentBuiltinPlane : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// First size component.
    float m_width = 0.0f;
    /// Second size component.
    float m_height = 0.0f;
    /// Kept, unused by the plane.
    int m_value = 0;
    vitrel::video::SColor m_color;
};
