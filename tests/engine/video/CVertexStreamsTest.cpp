/*
 * Exercises vertex stream sets on the CPU side. Stream sets are allocated from an attribute mask
 * or a number of texture coordinates, given zeroed client-memory buffers, and then checked for
 * order, offsets, strides, flags and buffer sharing. Later tests push values through copying,
 * bounding boxes and typed mapping and read the bytes back. The buffers are fakes whose graphics
 * side is a byte vector, so the expected numbers can be worked out by hand from vertex sizes such
 * as 12 bytes for three floats.
 */
#include "engine/core/vector4d.h"
#include "engine/video/CVertexStreams.h"
#include "tests/engine/video/FakeBuffer.h"
#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vitrel;
using namespace vitrel::video;
using boost::intrusive_ptr;
using test::CFakeBuffer;

namespace
{

intrusive_ptr<IBuffer> clientBuffer(std::uint32_t size)
{
    // The trailing parentheses zero the block. The copy test relies on this when it expects a
    // vertex outside the copied range to read 0.
    std::uint8_t* block = new std::uint8_t[size]();
    // The flag hands the block to the buffer, so tests must not delete what `getData()` returns.
    return intrusive_ptr<IBuffer>(new CFakeBuffer(EBU_STATIC, size, block, IBuffer::EBF_OWNS_DATA));
}

// Lists the attributes in storage order, so a comparison checks the sorting as well as the
// membership.
std::vector<std::uint16_t> attributesOf(const CVertexStreams& s)
{
    std::vector<std::uint16_t> out;
    for (const SVertexStream* p = s.getStreams(); p != s.getStreamsEnd(); ++p)
        out.push_back(p->Attribute);
    return out;
}

TEST(CVertexStreams, FactoriesBuildSortedStreams)
{
    // The mask names the colour alone, yet a position stream is expected too: the factory adds it
    // by itself.
    intrusive_ptr<CVertexStreams> colour = CVertexStreams::allocate(1u << EVA_COLOR0);
    EXPECT_EQ((std::vector<std::uint16_t>{EVA_POSITION, EVA_COLOR0}), attributesOf(*colour));
    EXPECT_EQ(0, colour->getTexCoordCount());
    EXPECT_EQ(CVertexStreams::EVSF_HOMOGENEOUS | CVertexStreams::EVSF_CLIENT_DATA, colour->getFlags());
    // Allocation fixes which attributes exist, not their format; the value type stays none until a
    // buffer is set up.
    EXPECT_EQ(EVAVT_NONE, colour->getStreams()[1].ValueType);
    EXPECT_EQ(1u, colour->getReferenceCount());

    // The first argument is a number of texture coordinates, not a mask: 1 gives TexCoord0.
    intrusive_ptr<CVertexStreams> textured = CVertexStreams::allocate(static_cast<std::uint8_t>(1), 0u);
    EXPECT_EQ((std::vector<std::uint16_t>{EVA_POSITION, EVA_TEXCOORD0}), attributesOf(*textured));
    EXPECT_EQ(1, textured->getTexCoordCount());
    // Pins the memory layout: the table begins right behind the object and its two streams, in the
    // same block. The two-entry term stands on both sides and cancels out.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(textured->getDequantisationTable()) +
                  2 * sizeof(CVertexStreams::SDequantisation),
              reinterpret_cast<const std::uint8_t*>(textured.get()) + sizeof(CVertexStreams) +
                  2 * sizeof(SVertexStream) + 2 * sizeof(CVertexStreams::SDequantisation));

    // Bits past the last attribute are not streams.
    intrusive_ptr<CVertexStreams> high = CVertexStreams::allocate(0xC0000000u | (1u << EVA_NORMAL));
    EXPECT_EQ((std::vector<std::uint16_t>{EVA_POSITION, EVA_NORMAL}), attributesOf(*high));
    // Asking for more than 16 texture coordinates stops at TexCoord15.
    intrusive_ptr<CVertexStreams> many = CVertexStreams::allocate(static_cast<std::uint8_t>(40), 0u);
    // Position plus the 16 texture coordinates makes 17.
    EXPECT_EQ(17, many->getStreamCount());
}

TEST(CVertexStreams, GetStreamSearchesFromAStart)
{
    intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate((1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0));
    SVertexStream* begin = s->getStreams();
    SVertexStream* end = s->getStreamsEnd();
    // The order is position, TexCoord0, Color0, so the colour sits at index 2.
    EXPECT_EQ(begin + 2, s->getStream(EVA_COLOR0, begin, end));
    EXPECT_EQ(end, s->getStream(EVA_NORMAL, begin, end));
    // The set does have TexCoord0, at index 1, but the search starts behind it and so reports the
    // end.
    EXPECT_EQ(end, s->getStream(EVA_TEXCOORD0, begin + 2, end));
    // Without a range, a missing attribute gives null instead of the end pointer. Callers must
    // test for the right one.
    EXPECT_EQ(nullptr, s->getStream(EVA_TANGENT0));
}

TEST(CVertexStreams, InterleavedLayoutAndHomogeneity)
{
    intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(static_cast<std::uint8_t>(2), 0u);
    intrusive_ptr<IBuffer> buffer = clientBuffer(28 * 4);
    // Position takes 12 bytes and each of the two texture coordinates 8, so the returned stride is
    // 12 + 8 + 8 = 28.
    EXPECT_EQ(28, s->setupStreams(buffer, 0x7));
    const SVertexStream* st = s->getStreams();
    EXPECT_EQ(0u, st[0].Offset);
    EXPECT_EQ(12u, st[1].Offset);
    EXPECT_EQ(20u, st[2].Offset);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(28, st[i].Stride);
        EXPECT_EQ(EVAVT_FLOAT, st[i].ValueType);
    }
    EXPECT_EQ(0x7u, s->getActiveAttributeMask());
    EXPECT_TRUE(s->isHomogeneous(0x7));
    // An empty mask has nothing that could differ, so it counts as homogeneous.
    EXPECT_TRUE(s->isHomogeneous(0));

    // One attribute in another buffer breaks homogeneity.
    SVertexStreamData d[3];
    d[0].Buffer = buffer;
    d[1].Buffer = clientBuffer(64);
    d[2].Buffer = buffer;
    // Mask 0x5 leaves out bit 1. That stream ends up without a buffer, and the two that remain
    // share one, which keeps the set homogeneous.
    EXPECT_EQ(0x5u, s->setupStreams(d, 0x5, false));
    EXPECT_FALSE(s->getStreams()[1].Buffer);
    EXPECT_TRUE(s->getFlags() & CVertexStreams::EVSF_HOMOGENEOUS);
    EXPECT_EQ(0x7u, s->setupStreams(d, 0x7, false));
    EXPECT_FALSE(s->getFlags() & CVertexStreams::EVSF_HOMOGENEOUS);
    EXPECT_FALSE(s->isHomogeneous(0x7));
    // Only the attributes in the mask are judged, so the odd buffer of attribute 1 does not matter
    // here although the flag is clear.
    EXPECT_TRUE(s->isHomogeneous(0x5));

    // A buffer without client data clears the client-data flag.
    d[1].Buffer = intrusive_ptr<IBuffer>(new CFakeBuffer(EBU_STATIC, 64, nullptr, 0));
    s->setupStreams(d, 0x7, true);
    s->updateStates(false);
    EXPECT_EQ(0, s->getFlags() & (CVertexStreams::EVSF_CLIENT_DATA | CVertexStreams::EVSF_HOMOGENEOUS));
}

TEST(CVertexStreams, SetStreamsAndCloneShareBuffers)
{
    intrusive_ptr<CVertexStreams> source = CVertexStreams::allocate(static_cast<std::uint8_t>(1), 0u);
    intrusive_ptr<IBuffer> buffer = clientBuffer(20 * 4);
    source->setupStreams(buffer, 0x3);
    intrusive_ptr<CVertexStreams> target = CVertexStreams::allocate(1u << EVA_COLOR0);
    // The result is the mask of streams really taken. Source and target have just the position in
    // common, so a full mask still gives 1. The 40 is added to the source offset: 0 + 40.
    EXPECT_EQ(1u, target->setStreams(source, 0xFFFFFFFFu, 40, false));
    EXPECT_EQ(buffer, target->getStreams()[0].Buffer);
    EXPECT_EQ(40u, target->getStreams()[0].Offset);
    // The target has a colour stream but the source does not, so there is nothing to take over.
    EXPECT_EQ(0u, target->setStreams(source, 1u << EVA_COLOR0, 0, false));

    intrusive_ptr<CVertexStreams> copy = source->clone();
    EXPECT_EQ(source->getAttributeMask(), copy->getAttributeMask());
    EXPECT_EQ(buffer, copy->getStreams()[1].Buffer);
    EXPECT_EQ(12u, copy->getStreams()[1].Offset);
    // The local pointer, two source streams, the target's stream and two clone streams.
    EXPECT_EQ(6, buffer->getReferenceCount());
    // Dropping the clone releases two references and dropping the target one: 6 - 3 = 3.
    copy.reset();
    target.reset();
    EXPECT_EQ(3, buffer->getReferenceCount());
}

TEST(CVertexStreams, CopyAndAppendStayInsideTheBuffers)
{
    // Source: 4 positions of 3 floats; destination: room for 6.
    intrusive_ptr<CVertexStreams> source = CVertexStreams::allocate(1u);
    intrusive_ptr<IBuffer> in = clientBuffer(4 * 12);
    source->setupStreams(in, 1u);
    float* values = static_cast<float*>(in->getData());
    for (int i = 0; i < 12; ++i)
        values[i] = static_cast<float>(i);
    intrusive_ptr<CVertexStreams> target = CVertexStreams::allocate(1u << EVA_COLOR0);
    intrusive_ptr<IBuffer> out = clientBuffer(6 * 16);
    // Position (12 bytes) and colour (4 bytes) are interleaved, giving the 16-byte vertex that the
    // reads below step by.
    target->setupStreams(out, 0xFFFFFFFFu);

    // Positions (offset 0 of the 16-byte interleaved vertex) copied to vertices 2..5; colours
    // have no source.
    EXPECT_EQ(1u, target->copyStreams(source, 0, 4, 2, 0xFFFFFFFFu));
    const std::uint8_t* o = static_cast<const std::uint8_t*>(out->getData());
    float v[3];
    std::memcpy(v, o + 5 * 16, 12);
    // Source vertices 0..3 land on 2..5, so vertex 5 holds source vertex 3, the values 9, 10 and
    // 11.
    EXPECT_EQ(9.0f, v[0]);
    EXPECT_EQ(11.0f, v[2]);
    std::memcpy(v, o + 1 * 16, 12);
    EXPECT_EQ(0.0f, v[0]);
    // Copying maps both buffers, and each mapping must be undone before the call returns.
    EXPECT_FALSE(out->isMapped());
    EXPECT_FALSE(in->isMapped());

    // A copy that would run past either buffer copies nothing and is left out of the result.
    test::LogCapture log;
    // Four vertices from destination 3 would end at 7, but there is room for 6.
    EXPECT_EQ(0u, target->copyStreams(source, 0, 4, 3, 1u));
    // Vertex 4 of the range 2..5 lies past the four source vertices.
    EXPECT_EQ(0u, target->copyStreams(source, 2, 5, 0, 1u));
    // The destination index is signed, and a negative one is refused as well.
    EXPECT_EQ(0u, target->copyStreams(source, 0, 1, -1, 1u));
    // Each of the three refused copies leaves one log entry.
    EXPECT_EQ(3u, log.entries.size());
    // Works on a single stream: source vertex 3 goes to destination vertex 0, so 9 is read at the
    // start of the buffer.
    EXPECT_TRUE(target->getStreams()[0].append(source->getStreams()[0], 3, 4, 0));
    std::memcpy(v, o, 12);
    EXPECT_EQ(9.0f, v[0]);

    // Different value types are skipped.
    target->getStreams()[0].ValueType = EVAVT_SHORT;
    EXPECT_EQ(0u, target->copyStreams(source, 0, 1, 0, 1u));
}

TEST(CVertexStreams, AStrideOfZeroIsTightlyPackedWhenBounding)
{
    // One bounding question. The range `first`..`end` is half-open, so equal bounds ask about no
    // vertex at all.
    struct Case
    {
        std::uint32_t bufferBytes;
        std::uint16_t stride;
        std::uint32_t offset;
        std::uint32_t first;
        std::uint32_t end;
        bool covered;
    };
    // Three floats a vertex (12 bytes). Worked by hand: the last vertex ends at
    // offset + (end - 1) × stride + 12, where a stride of 0 counts as 12.
    const Case cases[] = {
        {12, 0, 0, 0, 1, true},   // one packed vertex
        {12, 0, 0, 0, 2, false},  // a second would end at 24
        {24, 0, 0, 0, 2, true},   //
        {24, 0, 4, 0, 2, false},  // 4 + 12 + 12 = 28
        {24, 0, 0, 1, 3, false},  // vertex 2 ends at 36
        {28, 16, 0, 0, 2, true},  // interleaved: 16 + 12
        {27, 16, 0, 0, 2, false}, //
        {0, 0, 0, 3, 3, true},    // an empty range
    };
    for (const Case& c : cases)
    {
        SVertexStream stream;
        // A size of 0 still yields a non-null block, so the empty-range case runs with a buffer
        // present.
        stream.Buffer = clientBuffer(c.bufferBytes);
        stream.ValueType = EVAVT_FLOAT;
        stream.ComponentCount = 3;
        stream.Stride = c.stride;
        stream.Offset = c.offset;
        EXPECT_EQ(stream.covers(c.first, c.end), c.covered)
            << c.bufferBytes << " bytes, stride " << c.stride << ", offset " << c.offset << ", [" << c.first
            << ", " << c.end << ")";
    }
}

// Copying reads a stride of 0 differently from `covers`: there it means tightly packed, here it
// means that every vertex shares one value.
TEST(CVertexStreams, CopyStepsByEachStreamsOwnStride)
{
    // Vertex v's value lies at offset + v × stride, so a stride of 0 is one shared value.
    const float values[6] = {1, 2, 3, 4, 5, 6};
    const auto stream = [](std::uint32_t bytes, std::uint16_t stride)
    {
        SVertexStream s;
        s.Buffer = clientBuffer(bytes);
        std::memset(s.Buffer->getData(), 0, bytes);
        s.ValueType = EVAVT_FLOAT;
        s.ComponentCount = 3;
        s.Stride = stride;
        return s;
    };
    const auto floats = [](const SVertexStream& s, std::size_t n)
    {
        std::vector<float> out(n);
        std::memcpy(out.data(), s.Buffer->getData(), n * sizeof(float));
        return out;
    };

    // A shared source value fills three destination vertices.
    SVertexStream shared = stream(12, 0);
    std::memcpy(shared.Buffer->getData(), values, 12);
    SVertexStream packed = stream(36, 12);
    ASSERT_TRUE(packed.copyStream(shared, 0, 3, 0));
    EXPECT_EQ(floats(packed, 9), (std::vector<float>{1, 2, 3, 1, 2, 3, 1, 2, 3}));

    // Two source vertices copied onto a shared destination value: the last one stays.
    SVertexStream two = stream(24, 12);
    std::memcpy(two.Buffer->getData(), values, 24);
    SVertexStream one = stream(12, 0);
    // Destination vertex 5 is fine in a 12-byte buffer because 5 × 0 is still offset 0.
    ASSERT_TRUE(one.copyStream(two, 0, 2, 5));
    EXPECT_EQ(floats(one, 3), (std::vector<float>{4, 5, 6}));

    // A range past a strided buffer still copies nothing.
    test::LogCapture log;
    // Three vertices need 36 bytes and `two` has 24. The earlier contents must survive the
    // refusal.
    EXPECT_FALSE(packed.copyStream(two, 0, 3, 0));
    EXPECT_EQ(floats(packed, 3), (std::vector<float>{1, 2, 3}));
}

TEST(CVertexStreams, BoundingBoxes)
{
    intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(1u);
    intrusive_ptr<IBuffer> buffer = clientBuffer(3 * 12);
    s->setupStreams(buffer, 1u);
    const float points[9] = {1, -2, 3, -4, 5, 0, 2, 2, 9};
    std::memcpy(buffer->getData(), points, sizeof(points));
    core::aabbox3d<float> box;
    s->computeBoundingBox(0, 3, box);
    // Each axis is bounded on its own, so a corner need not be one of the points: here x comes
    // from the second point and y from the first.
    EXPECT_EQ(core::vector3df(-4, -2, 0), box.MinEdge);
    EXPECT_EQ(core::vector3df(2, 5, 9), box.MaxEdge);
    // An empty range resets the box to zero instead of leaving the previous result in it.
    s->computeBoundingBox(1, 1, box);
    EXPECT_EQ(core::vector3df(0, 0, 0), box.MinEdge);
    EXPECT_EQ(core::vector3df(0, 0, 0), box.MaxEdge);

    // Quantised positions are dequantised: offset + scale × corner.
    s->setFlags(s->getFlags() | CVertexStreams::EVSF_QUANTIZED_POSITION);
    s->getDequantisationTable()[0].Scale = core::vector3df(2, 2, 2);
    s->getDequantisationTable()[0].Offset = core::vector3df(1, 0, 0);
    s->computeBoundingBox(0, 1, box);
    // The first point (1, -2, 3) becomes (1 + 2 × 1, 2 × -2, 2 × 3) = (3, -4, 6).
    EXPECT_EQ(core::vector3df(3, -4, 6), box.MinEdge);

    test::LogCapture log;
    // The buffer holds three vertices. Asking for a fourth zeroes the box and logs once.
    s->computeBoundingBox(0, 4, box);
    EXPECT_EQ(core::vector3df(0, 0, 0), box.MaxEdge);
    EXPECT_EQ(1u, log.entries.size());

    // Two components leave z at 0; signed shorts compare as signed.
    const std::int16_t shorts[4] = {-5, 7, 3, -1};
    // Two components, a stride of 4 bytes and two vertices: the points are (-5, 7) and (3, -1).
    core::computeBoundingBox(shorts, EVAVT_SHORT, 2, 4, 2, box);
    EXPECT_EQ(core::vector3df(-5, -1, 0), box.MinEdge);
    EXPECT_EQ(core::vector3df(3, 7, 0), box.MaxEdge);
    const std::uint8_t bytes[2] = {200, 10};
    core::computeBoundingBox(bytes, EVAVT_UBYTE, 1, 1, 2, box);
    // Read as a signed byte, 200 would be -56 and become the minimum.
    EXPECT_EQ(10.0f, box.MinEdge.X);
    EXPECT_EQ(200.0f, box.MaxEdge.X);
}

TEST(CVertexStreams, TypedMapping)
{
    intrusive_ptr<CVertexStreams> s = CVertexStreams::allocate(1u);
    intrusive_ptr<IBuffer> buffer = clientBuffer(24);
    s->setupStreams(buffer, 1u);
    const float points[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(buffer->getData(), points, sizeof(points));
    {
        // The mapping lasts as long as this object, hence the inner block: the buffer is unmapped
        // when the block ends.
        SVertexStream::SMapBuffer<core::vector3df> map(s->getStreams(), EBRMA_CLIENT);
        ASSERT_NE(nullptr, map.Pointer);
        EXPECT_EQ(core::vector3df(4, 5, 6), map.Pointer[1]);
        EXPECT_TRUE(buffer->isMapped());
    }
    EXPECT_FALSE(buffer->isMapped());

    // Four-component values, such as colours, read as four-component vectors.
    intrusive_ptr<CVertexStreams> coloured = CVertexStreams::allocate(1u << EVA_COLOR0);
    intrusive_ptr<IBuffer> colours = clientBuffer(32);
    EXPECT_EQ(16, coloured->setupStreams(colours, (1u << EVA_COLOR0) | 1u));
    const std::uint8_t secondColour[4] = {10, 20, 30, 40};
    // Vertex 1 starts at byte 16 and its colour follows 12 bytes of position, so it is written at
    // byte 28.
    std::memcpy(static_cast<std::uint8_t*>(colours->getData()) + 16 + 12, secondColour, 4);
    SVertexStream::SMapBuffer<core::vector4d<unsigned char>> map(coloured->getStream(EVA_COLOR0),
                                                                 EBRMA_CLIENT);
    ASSERT_NE(nullptr, map.Pointer);
    // The pointer starts at the colour offset and steps by the 4-byte element, not by the stride.
    // Reaching vertex 1 takes index 16 / 4 = 4, which is byte 12 + 16 = 28.
    EXPECT_EQ((core::vector4d<unsigned char>(10, 20, 30, 40)), map.Pointer[4]);
}

} // namespace
