#pragma once

#include "engine/collada/CVirtualEx.h"
#include "engine/core/vector3d.h"
#include "engine/video/CLight.h"

namespace vitrel
{
namespace collada
{
namespace animation_track
{

/// Applicator policy of the light-colour track: the diffuse colour of a `video::CLight`.
struct SLightColor
{
};

/// Writes three bytes (red, green, blue; 255 = 1) as the light's diffuse colour with alpha 1 and
/// reads them back; nothing else of the light changes and nothing is notified.
template <>
class CApplicator<SLightColor>
{
public:
    static void applyValueEx(const void* value, void* light, CApplicatorInfo*)
    {
        const unsigned char* c = static_cast<const unsigned char*>(value);
        video::SColorf& diffuse = static_cast<video::CLight*>(light)->DiffuseColor;
        diffuse.r = static_cast<float>(c[0]) * 0.003921569f;
        diffuse.g = static_cast<float>(c[1]) * 0.003921569f;
        diffuse.b = static_cast<float>(c[2]) * 0.003921569f;
        diffuse.a = 1.0f;
    }
    static void retrieveValueEx(void* light, void* out)
    {
        const video::SColorf& diffuse = static_cast<video::CLight*>(light)->DiffuseColor;
        unsigned char* c = static_cast<unsigned char*>(out);
        c[0] = byteOf(diffuse.r * 255.0f);
        c[1] = byteOf(diffuse.g * 255.0f);
        c[2] = byteOf(diffuse.b * 255.0f);
    }
};

/// Light colours: three bytes per key, used as stored. The change to an interpolated key
/// truncates the interpolation first, then subtracts the reference (modulo 256).
template <class K>
class CLightColorMixin : public CMixin<unsigned char, 3, SLightColor, -1, unsigned char>
{
public:
    static void getInterpolatedChangeValueEx(const SAnimationAccessor& a, int ref, int k0, int k1, float t,
                                             void* out)
    {
        const unsigned char* keys = a.getOutput(0).template get<unsigned char>();
        unsigned char* o = static_cast<unsigned char*>(out);
        for (int c = 0; c < 3; ++c)
        {
            const int from = keys[k0 * 3 + c];
            const float span = static_cast<float>(keys[k1 * 3 + c] - from);
            const unsigned int value = byteOf(static_cast<float>(from) + span * t);
            o[c] = static_cast<unsigned char>((value - keys[ref * 3 + c]) & 0xFFu);
        }
    }
};

/// The light-colour track.
using CLightColorEx = CVirtualEx<CApplyValueEx<core::vector3d<float>, CLightColorMixin<unsigned char>>>;

} // namespace animation_track
} // namespace collada
} // namespace vitrel
