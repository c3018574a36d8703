#pragma once

#include "engine/video/CNullDriver.h"

namespace vitrel
{
namespace test
{

/// A null driver that makes every texture type at any size (like a driver with cube maps, volumes,
/// non-square and non-power-of-two textures), with settable feature bits.
class CTextureTestDriver : public video::CNullDriver
{
public:
    CTextureTestDriver() : CNullDriver(static_cast<IDevice*>(nullptr))
    {
        Features |= (1u << video::EVDF_TEXTURE_CUBEMAP) | (1u << video::EVDF_TEXTURE_3D) |
                    (1u << video::EVDF_TEXTURE_NSQUARE) | (1u << video::EVDF_TEXTURE_NPOT);
    }
    void setFeature(video::E_VIDEO_DRIVER_FEATURE feature, bool on)
    {
        if (on)
            Features |= 1u << feature;
        else
            Features &= ~(1u << feature);
    }
};

} // namespace test
} // namespace vitrel
