#pragma once

#include "tools/swf/SwfWriter.h"

#include <cstdint>
#include <vector>

namespace testsupport
{

/// Writers of the filters of a FILTERLIST in the SWF file layout. Strengths are 8.8 fixed point,
/// blurs, angles and distances 16.16; `flags` is the byte after the strength.
namespace swf_filters
{

void writeDropShadow(SwfWriter& w, const std::uint8_t rgba[4], std::int32_t blurX, std::int32_t blurY,
                     std::int32_t angle, std::int32_t distance, std::uint16_t strength, std::uint8_t flags);
void writeBlur(SwfWriter& w, std::int32_t blurX, std::int32_t blurY, std::uint8_t passesByte);
void writeGlow(SwfWriter& w, const std::uint8_t rgba[4], std::int32_t blurX, std::int32_t blurY,
               std::uint16_t strength, std::uint8_t flags);
void writeBevel(SwfWriter& w);
/// Gradient glow (kind 4) or gradient bevel (kind 7) with `colors` gradient entries.
void writeGradientFilter(SwfWriter& w, int kind, int colors);
void writeConvolution(SwfWriter& w, int matrixX, int matrixY);
void writeColorMatrix(SwfWriter& w);

} // namespace swf_filters

} // namespace testsupport
