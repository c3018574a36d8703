/*
 * Edits the offsets, strides and buffers of the vertex streams whose attribute bits are set in a
 * mask. Each function walks the stream block in storage order and strikes a bit once its stream is
 * done, so the first stream with an attribute wins and the walk can stop early. Offsets laid out
 * by getStrides can be shifted by assignBuffer and shifted back by clearBuffer.
 */
#include "engine/video/ProcessBufferStreams.h"

#include "engine/video/CVertexStreams.h"

namespace vitrel
{
namespace video
{
namespace detail
{

namespace
{

std::uint32_t bitOf(const SVertexStream& stream)
{
    // Shifting by 32 or more is undefined, so such attributes give 0, which matches no mask.
    return stream.Attribute < 32 ? 1u << stream.Attribute : 0u;
}

} // namespace

std::uint16_t getStrides(std::uint32_t mask, const boost::intrusive_ptr<CVertexStreams>& streams)
{
    std::uint16_t total = 0;
    // A bit without a stream must not walk past the block: the walk ends at the last stream.
    for (SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd() && mask != 0; ++s)
    {
        const std::uint32_t bit = bitOf(*s);
        if ((mask & bit) == 0)
            continue;
        s->Offset = total;
        // Streams of 12 and 4 bytes get offsets 0 and 12, and 16 is returned.
        total = static_cast<std::uint16_t>(total + s->getValueBytes());
        mask &= ~bit;
    }
    return total;
}

void assignBuffer(const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t stride, std::int32_t offsetDelta,
                  std::uint32_t mask, const boost::intrusive_ptr<CVertexStreams>& streams)
{
    for (SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd() && mask != 0; ++s)
    {
        const std::uint32_t bit = bitOf(*s);
        if ((mask & bit) == 0)
            continue;
        s->Buffer = buffer;
        streams->updateHomogeneityInternal(true);
        s->Stride = static_cast<std::uint16_t>(stride);
        // Added as signed values so that a negative delta can lower the offset.
        s->Offset = static_cast<std::uint32_t>(static_cast<std::int32_t>(s->Offset) + offsetDelta);
        mask &= ~bit;
    }
}

boost::intrusive_ptr<IBuffer> clearBuffer(std::uint32_t first, std::uint32_t mask,
                                          const boost::intrusive_ptr<CVertexStreams>& streams)
{
    SVertexStream* s = streams->getStreams();
    SVertexStream* const end = streams->getStreamsEnd();
    while (s != end && (mask & bitOf(*s)) == 0)
        ++s;
    if (s == end)
        return nullptr;
    // This reference keeps the buffer alive through the resets below.
    boost::intrusive_ptr<IBuffer> buffer = s->Buffer;
    // Computed before the loop zeroes Stride: first 10 with stride 16 gives 160, so offset 172
    // returns to 12.
    const std::uint32_t delta = first * s->Stride;
    for (; s != end && mask != 0; ++s)
    {
        const std::uint32_t bit = bitOf(*s);
        if ((mask & bit) == 0)
            continue;
        s->Buffer.reset();
        streams->updateHomogeneityInternal(true);
        s->Stride = 0;
        s->Offset -= delta;
        mask &= ~bit;
    }
    return buffer;
}

} // namespace detail
} // namespace video
} // namespace vitrel
