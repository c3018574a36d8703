#pragma once

#include "engine/video/IShader.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstring>

namespace vitrel
{
namespace video
{
namespace detail
{
namespace renderpass
{

/// The fixed-function state of a pass: eight 32-bit words, words 0 and 1 bit fields. Word 0:
/// source blend factor (bits 0-3), destination blend factor (4-7), stencil reference (8-15),
/// stencil mask (16-23), blend equation (24-26), depth function (27-29), cull face (30-31).
/// Word 1: stencil function (0-2), stencil fail, z-fail and z-pass operations (3-5, 6-8, 9-11),
/// polygon modes front and back (12-13, 14-15), then the flags blend (16), cull (17), front face
/// (18), depth test (19), depth mask (20), polygon offset fill, line, point (21-23), sample alpha
/// to coverage (24), sample coverage (25), its inversion (26), stencil test (27). Then the blend
/// colour, line width, point size, polygon offset factor and units, and sample coverage value.
struct SRenderState
{
    std::uint32_t Word0 = 0x18FF0001u;
    std::uint32_t Word1 = 0x00180007u;
    std::uint32_t BlendColor = 0;
    float LineWidth = 1.0f;
    float PointSize = 1.0f;
    float PolygonOffsetFactor = 0.0f;
    float PolygonOffsetUnits = 1.0f;
    float SampleCoverageValue = 1.0f;

    /// Equal when all 32 bytes are.
    bool operator==(const SRenderState& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
    bool operator!=(const SRenderState& other) const { return !(*this == other); }
};

static_assert(sizeof(SRenderState) == 32, "the render state is a 32-byte block");

} // namespace renderpass
} // namespace detail

/// One pass of a technique: the fixed-function state the driver sets before drawing, the shader,
/// and the tables binding the shader's parameters to renderer or global parameters (bit 15).
struct SRenderPass
{
    detail::renderpass::SRenderState RenderState;
    boost::intrusive_ptr<IShader> Shader;
    /// One entry per shader parameter, vertex stage first; null when the pass binds nothing.
    const std::uint16_t* BindingTable = nullptr;
    /// Pairs {stage bit | shader parameter index, target} in three groups.
    const std::uint16_t* BindingList = nullptr;
    std::uint16_t MaterialBindingCount = 0;
    std::uint16_t PerDrawBindingCount = 0;
    /// Set whenever the render state is written; the driver clears it after applying the state.
    std::uint8_t RenderStateChanged = 1;
};

} // namespace video
} // namespace vitrel
