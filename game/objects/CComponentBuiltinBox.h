#pragma once

#include "engine/video/SColor.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A built-in box shape.
class CComponentBuiltinBox : public IComponentBase
{
public:
    struct SFace
    {
        int m_faceType = 0;
        vitrel::video::SColor m_color;
    };

    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// The box's three extents.
    float m_size[3] = {};
    /// The six faces.
    SFace m_faces[6];
};
