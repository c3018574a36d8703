#pragma once

#include "engine/core/rect.h"
#include "engine/video/SColor.h"

#include <cstdint>

namespace vitrel
{
namespace video
{
namespace detail
{
namespace driver
{

/// The driver-level render state that no material pass carries: what `getRenderState` fills and
/// `setRenderState` applies (to save and restore it around foreign drawing).
struct SRenderState
{
    /// Bits 0-7 stencil write mask, 8-15 clear stencil, 16-19 colour mask red, green, blue, alpha,
    /// 20 dither enable, 21 scissor enable; other bits are left as they are.
    std::uint32_t Word0 = 0x000F00FFu;
    SColor ClearColor = SColor(0, 0, 0, 255);
    float ClearDepth = 1.0f;
    float DepthRangeNear = 0.0f;
    float DepthRangeFar = 1.0f;
    core::rect<int> Scissor;

    std::uint8_t getStencilMask() const { return static_cast<std::uint8_t>(Word0); }
    std::uint8_t getClearStencil() const { return static_cast<std::uint8_t>(Word0 >> 8); }
    /// Colour channel `channel` (0 red .. 3 alpha) of the colour mask.
    bool getColorMask(unsigned channel) const { return ((Word0 >> (16 + channel)) & 1u) != 0; }
    bool getDitherEnable() const { return ((Word0 >> 20) & 1u) != 0; }
    bool getScissorEnable() const { return ((Word0 >> 21) & 1u) != 0; }

    void setStencilMask(std::uint8_t mask) { Word0 = (Word0 & ~0xFFu) | mask; }
    void setClearStencil(std::uint8_t value) { Word0 = (Word0 & ~0xFF00u) | (std::uint32_t(value) << 8); }
    void setColorMask(unsigned channel, bool on) { setBit(16 + channel, on); }
    void setDitherEnable(bool on) { setBit(20, on); }
    void setScissorEnable(bool on) { setBit(21, on); }

private:
    void setBit(unsigned bit, bool on) { Word0 = on ? (Word0 | (1u << bit)) : (Word0 & ~(1u << bit)); }
};

} // namespace driver
} // namespace detail
} // namespace video
} // namespace vitrel
