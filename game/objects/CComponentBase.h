#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// The placement record every object carries.
class CComponentBase : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The object's id.
    int m_id = 0;
    vitrel::core::vector3d<float> m_position;
    /// Euler angles in degrees.
    vitrel::core::vector3d<float> m_rotation;
    vitrel::core::vector3d<float> m_scale;
    /// The object starts visible.
    bool m_visible = false;
};
