#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{

class CVertexStreams;
class IBuffer;

namespace detail
{

/// Lays the streams named by `mask` out as one interleaved vertex, in stream order: each such
/// stream's offset becomes its place in the vertex. Returns the vertex size (16 bits). Bits
/// without a stream are ignored.
std::uint16_t getStrides(std::uint32_t mask, const boost::intrusive_ptr<CVertexStreams>& streams);

/// Attaches `buffer` to the streams named by `mask` with `stride`, adding `offsetDelta` to their
/// offsets.
void assignBuffer(const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t stride, std::int32_t offsetDelta,
                  std::uint32_t mask, const boost::intrusive_ptr<CVertexStreams>& streams);

/// Detaches the buffer of the streams named by `mask`: from the first such stream on, each loses
/// its buffer, gets stride 0 and has `first` × (the first stream's stride) taken off its offset.
/// Returns the first stream's buffer; null when the mask names no stream.
boost::intrusive_ptr<IBuffer> clearBuffer(std::uint32_t first, std::uint32_t mask,
                                          const boost::intrusive_ptr<CVertexStreams>& streams);

} // namespace detail
} // namespace video
} // namespace vitrel
