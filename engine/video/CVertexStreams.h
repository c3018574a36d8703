#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/core/vector3d.h"
#include "engine/video/SVertexStream.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

/// The vertex data of a mesh: one stream per attribute of the attribute mask, sorted by
/// attribute, plus the vertex count, state flags and a dequantisation table. Header, streams and
/// table are one allocation with the reference count at its start; made only by the `allocate`
/// factories and shared through `boost::intrusive_ptr`. Main thread only.
class CVertexStreams
{
public:
    enum : std::uint16_t
    {
        /// The streams use one buffer.
        EVSF_HOMOGENEOUS = 0x1,
        /// Every stream's buffer has client data.
        EVSF_CLIENT_DATA = 0x2,
        /// Positions are quantised: apply dequantisation entry 0.
        EVSF_QUANTIZED_POSITION = 0x4
    };

    /// A dequantisation entry: real value = `Offset` + `Scale` × stored value.
    struct SDequantisation
    {
        core::vector3d<float> Scale;
        core::vector3d<float> Offset;
    };

    /// `streamCount` streams for the lowest set bits of `attributeMask`, copied from `streams`
    /// when given (buffers shared), else empty; `dequantisation` holds 2 × (texCoordCount + 1)
    /// vectors (scale, offset per entry) or is null for a zero table.
    static boost::intrusive_ptr<CVertexStreams> allocate(std::uint32_t vertexCount,
                                                         std::uint32_t attributeMask,
                                                         std::uint8_t texCoordCount, std::uint8_t streamCount,
                                                         const SVertexStream* streams,
                                                         const core::vector3d<float>* dequantisation);
    /// Empty streams for `attributeMask` plus Position.
    static boost::intrusive_ptr<CVertexStreams> allocate(std::uint32_t attributeMask);
    /// Empty streams for Position, `texCoordCount` texture coordinates and `extraMask`.
    static boost::intrusive_ptr<CVertexStreams> allocate(std::uint8_t texCoordCount, std::uint32_t extraMask);

    /// A new block with the same counts, mask, streams (sharing their buffers), table and flags.
    boost::intrusive_ptr<CVertexStreams> clone() const;

    SVertexStream* getStreams() { return reinterpret_cast<SVertexStream*>(this + 1); }
    const SVertexStream* getStreams() const { return reinterpret_cast<const SVertexStream*>(this + 1); }
    SVertexStream* getStreamsEnd() { return End; }
    const SVertexStream* getStreamsEnd() const { return End; }
    SDequantisation* getDequantisationTable() { return reinterpret_cast<SDequantisation*>(End); }
    const SDequantisation* getDequantisationTable() const
    {
        return reinterpret_cast<const SDequantisation*>(End);
    }

    /// The stream of `attribute` searched from `from` up to `to` (exclusive); `to`'s end pointer
    /// (the streams' end) when absent.
    SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute, SVertexStream* from, SVertexStream* to);
    const SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute, const SVertexStream* from,
                                   const SVertexStream* to) const;
    /// The stream of `attribute`, or null when absent.
    SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute);
    const SVertexStream* getStream(E_VERTEX_ATTRIBUTE attribute) const;

    /// Bits of the attributes whose stream has a buffer.
    std::uint32_t getActiveAttributeMask() const;
    /// True when the streams of the attributes in `mask` share one buffer (ignoring leading
    /// streams without one).
    bool isHomogeneous(std::uint32_t mask) const;
    void addOffset(int delta);

    std::uint32_t setupStreams(const SVertexStreamData* descriptors, std::uint32_t mask,
                               bool keepInhomogeneous);
    /// Lays the attributes of `mask` out interleaved in `buffer` with their default types;
    /// returns the vertex size.
    std::uint16_t setupStreams(const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t mask);
    std::uint32_t setStreams(const boost::intrusive_ptr<CVertexStreams>& source, std::uint32_t mask,
                             int offsetDelta, bool keepInhomogeneous);
    /// Copies vertices [first, end) of the attributes of `mask` that both blocks carry with equal
    /// types; returns the attributes really copied.
    std::uint32_t copyStreams(const boost::intrusive_ptr<const CVertexStreams>& source, std::uint32_t first,
                              std::uint32_t end, int destinationFirst, std::uint32_t mask);

    void updateStates(bool keepInhomogeneous);
    void updateHomogeneityInternal(bool forceInhomogeneous);

    /// The box of the positions of vertices [first, end), dequantised when flagged. A range
    /// outside the position buffer gives both corners at the origin.
    void computeBoundingBox(std::uint32_t first, std::uint32_t end, core::aabbox3d<float>& box) const;

    std::uint32_t getAttributeMask() const { return AttributeMask; }
    std::uint32_t getVertexCount() const { return VertexCount; }
    void setVertexCount(std::uint32_t count) { VertexCount = count; }
    std::uint8_t getTexCoordCount() const { return TexCoordCount; }
    std::uint8_t getStreamCount() const { return StreamCount; }
    std::uint16_t getFlags() const { return Flags; }
    void setFlags(std::uint16_t flags) { Flags = flags; }
    std::uint32_t getReferenceCount() const { return ReferenceCount; }

    CVertexStreams(const CVertexStreams&) = delete;
    CVertexStreams& operator=(const CVertexStreams&) = delete;

    friend void intrusive_ptr_add_ref(const CVertexStreams* streams);
    friend void intrusive_ptr_release(const CVertexStreams* streams);

private:
    CVertexStreams() = default;
    ~CVertexStreams();

    mutable std::uint32_t ReferenceCount = 0;
    std::uint32_t AttributeMask = 0;
    std::uint32_t VertexCount = 0;
    std::uint8_t TexCoordCount = 0;
    std::uint8_t StreamCount = 0;
    std::uint16_t Flags = 0;
    SVertexStream* End = nullptr;
};

void intrusive_ptr_add_ref(const CVertexStreams* streams);
/// Drops one reference; the last releases every stream's buffer and frees the block.
void intrusive_ptr_release(const CVertexStreams* streams);

} // namespace video

namespace core
{
/// The box of `vertexCount` values of `componentCount` components (up to 3 used, the rest 0)
/// `stride` bytes apart, compared in their own value type. No vertices gives both corners at the
/// origin; an invalid value type leaves the box untouched.
void computeBoundingBox(const void* data, video::E_VERTEX_ATTRIBUTE_VALUE_TYPE type,
                        std::uint32_t componentCount, std::uint32_t stride, std::uint32_t vertexCount,
                        aabbox3d<float>& box);
} // namespace core

} // namespace vitrel
