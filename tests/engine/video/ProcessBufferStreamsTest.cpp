/*
 * Checks how vertex streams are tied to a shared buffer and released again, and how the frame
 * counter turns registered frames into rates. For streams the calls build on each other:
 * getStrides lays out the masked streams and returns their stride, assignBuffer attaches a buffer
 * and shifts the offsets, and clearBuffer undoes both and hands the buffer back. The counter tests
 * feed explicit times in milliseconds, so they do not depend on a real clock.
 */
#include "FakeBuffer.h"

#include "engine/video/CFPSCounter.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/ProcessBufferStreams.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

// The enum value is the bit position, so attributes can be combined with | into the masks that the
// stream functions take.
constexpr std::uint32_t bit(E_VERTEX_ATTRIBUTE attribute)
{
    return 1u << attribute;
}

/// Position (3 floats), texture coordinate 0 (2 shorts), normal (3 floats), colour (4 bytes), with
/// offsets that show which streams were touched.
boost::intrusive_ptr<CVertexStreams> makeStreams()
{
    // Position is not in the mask, yet it gets a stream as well: the layout below has an entry for
    // it and the tests look it up.
    boost::intrusive_ptr<CVertexStreams> streams =
        CVertexStreams::allocate(bit(EVA_TEXCOORD0) | bit(EVA_NORMAL) | bit(EVA_COLOR0));
    // Entries are paired with the streams by position. The loop below is bounded by the streams
    // and not by this array, so allocating another attribute needs another entry in the matching
    // place.
    struct
    {
        std::uint16_t type, components;
    } const layout[] = {{EVAVT_FLOAT, 3}, {EVAVT_SHORT, 2}, {EVAVT_FLOAT, 3}, {EVAVT_UBYTE, 4}};
    int i = 0;
    for (SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd(); ++s, ++i)
    {
        s->ValueType = layout[i].type;
        s->ComponentCount = layout[i].components;
        s->Offset = 1000 + i;
    }
    return streams;
}

// getStrides both returns the stride and rewrites offsets. Position takes 12 bytes, the normal 12
// and the colour 4, giving offsets 0, 12 and 24 and a stride of 28. The texture coordinate is
// outside the mask, so it takes no room and keeps its offset of 1001.
TEST(ProcessBufferStreams, StridesLayTheMaskedStreamsOutInterleaved)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    const std::uint32_t mask = bit(EVA_POSITION) | bit(EVA_NORMAL) | bit(EVA_COLOR0);
    EXPECT_EQ(detail::getStrides(mask, streams), 28);
    EXPECT_EQ(streams->getStream(EVA_POSITION)->Offset, 0u);
    EXPECT_EQ(streams->getStream(EVA_NORMAL)->Offset, 12u);
    EXPECT_EQ(streams->getStream(EVA_COLOR0)->Offset, 24u);
    EXPECT_EQ(streams->getStream(EVA_TEXCOORD0)->Offset, 1001u);
}

TEST(ProcessBufferStreams, MaskNamingAMissingStreamStopsAtTheLastStream)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    // Tangent0 has no stream: the walk ends at the block's end without reading beyond it.
    const std::uint32_t mask = bit(EVA_COLOR0) | bit(EVA_TANGENT0);
    EXPECT_EQ(detail::getStrides(mask, streams), 4);
    EXPECT_EQ(streams->getStream(EVA_COLOR0)->Offset, 0u);

    boost::intrusive_ptr<IBuffer> buffer(new test::CFakeBuffer(EBU_CLIENT_MEMORY, 0, nullptr, 0));
    detail::assignBuffer(buffer, 4, 0, mask, streams);
    EXPECT_EQ(streams->getStream(EVA_COLOR0)->Buffer, buffer);
    // clearBuffer returns the buffer it detached, and the missing tangent bit does not disturb
    // that. A mask that matches no stream yields null.
    EXPECT_EQ(detail::clearBuffer(0, mask, streams), buffer);
    EXPECT_EQ(detail::clearBuffer(0, bit(EVA_TANGENT0), streams), nullptr);
}

TEST(ProcessBufferStreams, AssignThenClearRestoresOffsetsAndLeavesNoBuffer)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    const std::uint32_t mask = bit(EVA_POSITION) | bit(EVA_COLOR0);
    const std::uint16_t stride = detail::getStrides(mask, streams);
    // Fatal on purpose, since the later expectations are worked out for 16 and the stride is used
    // as a divisor below.
    ASSERT_EQ(stride, 16);
    boost::intrusive_ptr<IBuffer> buffer(new test::CFakeBuffer(EBU_CLIENT_MEMORY, 0, nullptr, 0));
    const std::uint32_t start = 5;
    // The delta is -80, which moves the offsets back so that vertex 5 reads from byte 0. The
    // position offset 0 wraps to 2^32 - 80, and adding 5 * 16 wraps it back to 0. On clearing, -80
    // / 16 gives -5, which as an unsigned value relies on the same wrapping.
    const std::int32_t delta = -static_cast<std::int32_t>(start * stride);
    detail::assignBuffer(buffer, stride, delta, mask, streams);
    const SVertexStream* position = streams->getStream(EVA_POSITION);
    const SVertexStream* colour = streams->getStream(EVA_COLOR0);
    EXPECT_EQ(position->Buffer, buffer);
    EXPECT_EQ(colour->Buffer, buffer);
    EXPECT_EQ(position->Stride, 16);
    // Vertex `start` lies at the buffer's first byte.
    EXPECT_EQ(position->Offset + start * 16, 0u);
    EXPECT_EQ(colour->Offset + start * 16, 12u);
    // Two of the four streams now have the buffer and the others have none, so the set must not be
    // marked homogeneous.
    EXPECT_EQ(streams->getFlags() & CVertexStreams::EVSF_HOMOGENEOUS, 0);
    EXPECT_EQ(streams->getStream(EVA_NORMAL)->Buffer, nullptr);

    // Clearing with first = offsetDelta / stride takes the same delta off again.
    EXPECT_EQ(detail::clearBuffer(static_cast<std::uint32_t>(delta / stride), mask, streams), buffer);
    EXPECT_EQ(position->Offset, 0u);
    EXPECT_EQ(colour->Offset, 12u);
    EXPECT_EQ(position->Buffer, nullptr);
    EXPECT_EQ(colour->Buffer, nullptr);
    EXPECT_EQ(position->Stride, 0);
    EXPECT_EQ(colour->Stride, 0);
    EXPECT_EQ(streams->getStream(EVA_NORMAL)->Offset, 1002u);
    // Both stream references are gone and the returned pointer was a temporary, so the local
    // variable holds the last one.
    EXPECT_EQ(buffer->getReferenceCount(), 1);
}

TEST(CFPSCounter, PeriodClosesAfterMoreThan1499Milliseconds)
{
    CFPSCounter counter;
    // 60 is the value reported until a first period has closed.
    EXPECT_EQ(counter.getFPS(), 60);
    // 1499 ms is not yet more than 1499, so the period stays open. The counts of the latest frame
    // are readable at once, without waiting for the close.
    counter.registerFrame(1499, 10, 3, 2, 1);
    EXPECT_EQ(counter.getFPS(), 60);
    EXPECT_EQ(counter.getPrimitive(), 10u);
    EXPECT_EQ(counter.getDrawCalls(), 3u);
    EXPECT_EQ(counter.getDrawCalls2D(), 2u);
    EXPECT_EQ(counter.getTextureBindings(), 1u);
    counter.registerFrame(1500, 20, 4, 0, 0);
    // 2 frames and 30 primitives in 1500 ms: ceil(1.33) = 2, ceil(20) = 20.
    EXPECT_EQ(counter.getFPS(), 2);
    EXPECT_EQ(counter.getPrimitiveAverage(), 20u);
    EXPECT_EQ(counter.getPrimitiveTotal(), 30u);
    // The next period starts at 1500.
    counter.registerFrame(2999, 1, 0, 0, 0);
    EXPECT_EQ(counter.getFPS(), 2);
    counter.registerFrame(3000, 1, 0, 0, 0);
    EXPECT_EQ(counter.getFPS(), 2);
    // The rate is 2 before and after this close, so the average shows that it happened: 2
    // primitives in 1500 ms round up to 2, down from 20. The total keeps adding up across periods.
    EXPECT_EQ(counter.getPrimitiveAverage(), 2u);
    EXPECT_EQ(counter.getPrimitiveTotal(), 32u);
}

TEST(CFPSCounter, SixteenFramesOver1500MillisecondsGiveEleven)
{
    CFPSCounter counter;
    // Registers 15 frames, at 0 to 1400 ms, which leaves the period open. The frame at 1500 closes
    // it and is itself counted: 16 frames in 1.5 s are 10.67, rounded up to 11.
    for (std::uint32_t t = 0; t < 1500; t += 100)
        counter.registerFrame(t, 100, 0, 0, 0);
    EXPECT_EQ(counter.getFPS(), 60);
    counter.registerFrame(1500, 100, 0, 0, 0);
    EXPECT_EQ(counter.getFPS(), 11);
    // 1600 primitives over 1.5 s: ceil(1066.67) = 1067.
    EXPECT_EQ(counter.getPrimitiveAverage(), 1067u);
}

} // namespace
