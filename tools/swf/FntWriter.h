#pragma once

#include <cstdint>
#include <vector>

namespace testsupport
{

/// One glyph of a ".fnt" file: its columns and its run-length coded pixels.
struct FntGlyph
{
    bool present = true;
    std::uint16_t left = 0;
    std::uint16_t right = 0;
    /// The coded pixel bytes as they stand in the file (see `encodeFntPixels`).
    std::vector<std::uint8_t> coded;
};

/// A ".fnt" bitmap font; all integers are written big-endian.
struct FntFont
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t baseline = 0;
    std::uint32_t nominalSize = 16;
    std::int32_t spacing = 0;
    std::int32_t firstCode = 32;
    std::vector<FntGlyph> glyphs;
};

/// Codes 4-byte pixels: runs of two or more equal pixels as repeat groups, the rest as literal
/// groups, at most 128 pixels a group.
std::vector<std::uint8_t> encodeFntPixels(const std::vector<std::uint32_t>& pixels);

/// The whole file: 40-byte header, n + 1 offsets, then the glyph records.
std::vector<std::uint8_t> writeFnt(const FntFont& font);

/// Writes a big-endian 32-bit value at `offset` of `bytes` (for hostile files).
void putFntWord(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

} // namespace testsupport
