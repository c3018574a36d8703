#pragma once

#include "engine/video/IShader.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstring>

namespace vitrel
{
namespace io
{
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace io
} // namespace vitrel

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

    /// The field of `width` bits at bit `shift` of word 0 or 1.
    std::uint32_t getBits(unsigned word, unsigned shift, unsigned width) const
    {
        const std::uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u));
        return ((word == 0 ? Word0 : Word1) >> shift) & mask;
    }
    /// Stores the low `width` bits of `value` at bit `shift` of word 0 or 1; other bits stay.
    void setBits(unsigned word, unsigned shift, unsigned width, std::uint32_t value)
    {
        const std::uint32_t mask = (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << shift;
        std::uint32_t& target = word == 0 ? Word0 : Word1;
        target = (target & ~mask) | ((value << shift) & mask);
    }

    std::uint32_t getBlendFactorSrc() const { return getBits(0, 0, 4); }
    std::uint32_t getBlendFactorDest() const { return getBits(0, 4, 4); }
    std::uint32_t getDepthFunc() const { return getBits(0, 27, 3); }
    bool getBlendEnable() const { return getBits(1, 16, 1) != 0; }
    bool getCullFaceEnable() const { return getBits(1, 17, 1) != 0; }
    bool getDepthTestEnable() const { return getBits(1, 19, 1) != 0; }
    bool getDepthMask() const { return getBits(1, 20, 1) != 0; }

    /// Writes every render-state key into the current group of `attributes`.
    void serializeAttributes(io::IAttributes* attributes) const;
    /// Reads every key: a missing one gives the container's empty value, an unknown or missing
    /// enumeration sets every bit of its field.
    void deserializeAttributes(io::IAttributes* attributes);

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

    /// Writes group "Shader" (when the option flags hold 2) and group "Render States".
    void serializeAttributes(io::IAttributes* attributes,
                             io::SAttributeReadWriteOptions* options = nullptr) const;
    /// Reads group "Render States" over the default block and marks the state changed.
    void deserializeAttributes(io::IAttributes* attributes,
                               io::SAttributeReadWriteOptions* options = nullptr);
};

} // namespace video
} // namespace vitrel
