#include "tools/demodata/menus/MenuArchives.h"

#include "tools/pvr/PvrWriter.h"

#include <cmath>

namespace demodata::menus
{

namespace
{

/// An uncompressed RGBA PowerVR texture of `size` × `size` from a function of the pixel centre's
/// position in -1..1 on both axes.
template <typename Shade>
std::vector<std::uint8_t> SquareTexture(int size, Shade shade)
{
    vitrel::test::SPvrWriter pvr;
    pvr.Width = static_cast<std::uint32_t>(size);
    pvr.Height = static_cast<std::uint32_t>(size);
    pvr.Flags = 18 | 0x8000; // RGBA 8888 with alpha
    pvr.BitCount = 32;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float u = (2.0f * static_cast<float>(x) + 1.0f) / static_cast<float>(size) - 1.0f;
            const float v = (2.0f * static_cast<float>(y) + 1.0f) / static_cast<float>(size) - 1.0f;
            const std::array<std::uint8_t, 4> rgba = shade(u, v);
            pvr.Face.insert(pvr.Face.end(), rgba.begin(), rgba.end());
        }
    return pvr.write();
}

std::uint8_t Byte(float value)
{
    return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

} // namespace

std::vector<std::uint8_t> BuildSpotTexture()
{
    // White, fading out from the centre to the edge of the inscribed circle.
    return SquareTexture(32,
                         [](float u, float v)
                         {
                             const float r = std::sqrt(u * u + v * v);
                             return std::array<std::uint8_t, 4>{255, 255, 255, Byte(1.0f - r)};
                         });
}

std::vector<std::uint8_t> BuildAvatarTexture()
{
    // A grey head-and-shoulders silhouette on a dark blue square.
    return SquareTexture(64,
                         [](float u, float v)
                         {
                             const bool head = u * u + (v + 0.3f) * (v + 0.3f) < 0.12f;
                             const bool shoulders = v > 0.25f && u * u + (v - 0.95f) * (v - 0.95f) < 0.5f;
                             if (head || shoulders)
                                 return std::array<std::uint8_t, 4>{170, 170, 170, 255};
                             return std::array<std::uint8_t, 4>{30, 40, 70, 255};
                         });
}

} // namespace demodata::menus
