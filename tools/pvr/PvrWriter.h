#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vitrel
{
namespace test
{

/// Writes PowerVR texture files of header version 2, optionally behind the "BTEXpvr" prefix.
struct SPvrWriter
{
    std::uint32_t Width = 4, Height = 4;
    /// Levels below level 0.
    std::uint32_t MipMapCount = 0;
    /// Pixel type in bits 0-7 and the flag bits (0x100 mip maps, 0x200 twiddled, 0x1000 cube map,
    /// 0x4000 volume, 0x8000 alpha).
    std::uint32_t Flags = 18;
    std::uint32_t BitCount = 32;
    std::uint32_t Surfaces = 1;
    bool Prefix = false;
    /// One face's data; the header's data size is its length unless `DataSize` is set.
    std::vector<std::uint8_t> Face;
    std::uint32_t FaceCount = 1;
    std::int64_t DataSize = -1;

    /// Bytes of one level as writers size it: PVRTC levels are at least 8 × 8 (4 bits) or
    /// 16 × 8 (2 bits) pixels.
    static std::uint32_t levelBytes(std::uint32_t pixelType, std::uint32_t bitCount, std::uint32_t width,
                                    std::uint32_t height)
    {
        std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
        if (pixelType == 24)
            pixels = width <= 15 ? 256u : static_cast<std::uint64_t>(width) * width;
        if (pixelType == 25)
            pixels = width <= 7 ? 64u : static_cast<std::uint64_t>(width) * width;
        return static_cast<std::uint32_t>((pixels * bitCount + 7) / 8);
    }

    /// Fills `Face` with a numbered chain of `MipMapCount` + 1 levels.
    void fillChain()
    {
        Face.clear();
        std::uint32_t w = Width, h = Height;
        for (std::uint32_t level = 0; level <= MipMapCount; ++level)
        {
            const std::uint32_t bytes = levelBytes(Flags & 0xFF, BitCount, w, h);
            for (std::uint32_t i = 0; i < bytes; ++i)
                Face.push_back(static_cast<std::uint8_t>((Face.size() * 13 + level * 29 + 5) & 0xFF));
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }

    std::vector<std::uint8_t> write() const
    {
        std::vector<std::uint8_t> out;
        if (Prefix)
        {
            const char prefix[8] = {'B', 'T', 'E', 'X', 'p', 'v', 'r', 0};
            out.insert(out.end(), prefix, prefix + 8);
        }
        const std::uint32_t dataSize =
            DataSize >= 0 ? static_cast<std::uint32_t>(DataSize) : static_cast<std::uint32_t>(Face.size());
        const std::uint32_t fields[] = {52,       Height, Width, MipMapCount, Flags, dataSize,
                                        BitCount, 0,      0,     0,           0};
        for (std::uint32_t field : fields)
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<std::uint8_t>(field >> (8 * i)));
        out.insert(out.end(), {'P', 'V', 'R', '!'});
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(Surfaces >> (8 * i)));
        for (std::uint32_t face = 0; face < FaceCount; ++face)
            for (std::uint8_t byte : Face)
                out.push_back(static_cast<std::uint8_t>(byte + face * 41));
        return out;
    }
};

} // namespace test
} // namespace vitrel
