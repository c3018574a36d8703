#pragma once

#include "engine/video/SColor.h"
#include "game/objects/IComponentBase.h"

class CMemoryStream;

/// A built-in cylinder shape.
class CComponentBuiltinCylinder : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    float m_radius = 0.0f;
    float m_height = 0.0f;
    /// The cylinder has caps.
    bool m_closed = false;
    int m_topFaceType = 0;
    vitrel::video::SColor m_topColor;
    int m_bottomFaceType = 0;
    vitrel::video::SColor m_bottomColor;
    /// Sectors around the axis.
    int m_sectors = 0;
    /// Sectors that are drawn.
    int m_sectorsEnabled = 0;
    int m_sectorFaceType = 0;
    vitrel::video::SColor m_evenFacesColor;
    vitrel::video::SColor m_oddFacesColor;
};
