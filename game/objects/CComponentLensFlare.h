#pragma once

#include "game/objects/CContainerFlare.h"
#include "game/objects/IComponentBase.h"
#include <vector>

class CMemoryStream;

/// A lens flare; the level's sun uses the same fields.
class CComponentLensFlare : public IComponentBase
{
public:
    /// Reads the fields in stream order; false when the stream ends inside them (logged).
    bool Load(CMemoryStream* stream);

    /// Degrees around the vertical axis.
    float m_azimuth = 0.0f;
    /// Degrees above the horizontal plane.
    float m_elevation = 0.0f;
    /// Distance of the light source.
    float m_distance = 0.0f;
    /// Size of the flare set.
    float m_scale = 0.0f;
    /// The flare billboards, in order.
    std::vector<CContainerFlare> m_flares;
};
