/*
 * Paints a round white spot into memory and encodes it as a PowerVR texture, the colour constant
 * and the shape carried by alpha alone.
 */
#include "tools/demodata/level/LevelTextures.h"

#include "tests/support/pvr/PvrWriter.h"

namespace demodata
{

std::vector<std::uint8_t> SpotTexture()
{
    constexpr std::uint32_t kSize = 32;
    vitrel::test::SPvrWriter pvr;
    pvr.Width = kSize;
    pvr.Height = kSize;
    // 32-bit RGBA, with alpha.
    pvr.Flags = 18 | 0x8000;
    pvr.BitCount = 32;
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            // Squared distance from the centre (15.5, 15.5) in half-pixels, against the rim's 32².
            const int dx = static_cast<int>(2 * x + 1 - kSize);
            // For the low half of the range the unsigned subtraction wraps, and the cast to int
            // brings it back negative: y = 0 gives -31, y = 31 gives 31.
            const int dy = static_cast<int>(2 * y + 1 - kSize);
            const int distance = dx * dx + dy * dy;
            const int rim = static_cast<int>(kSize * kSize);
            const int alpha = distance >= rim ? 0 : 255 - 255 * distance / rim;
            pvr.Face.insert(pvr.Face.end(), {255, 255, 255, static_cast<std::uint8_t>(alpha)});
        }
    return pvr.write();
}

} // namespace demodata
