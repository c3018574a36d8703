/*
 * Saves mesh buffers, vertex streams and primitive streams to memory files, checks the bytes at
 * fixed offsets, and loads them back in both byte orders. Most tests share one small mesh buffer
 * whose record is 163 bytes long: a flag, the stream headers, quantisation vectors, a vertex
 * count, the interleaved vertices, then the primitive block with its indices. Records carry no
 * padding between them, so every loader must stop exactly where its record ends for the next read
 * to work. The expected bytes of unswapped files are little-endian, so the tests assume a
 * little-endian host.
 */
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CMemoryWriteFile.h"
#include "engine/scene/IOUtils.h"
#include "engine/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vitrel
{
namespace
{

using video::CVertexStreams;

// Builds streams from literal bytes, so that each test can work out the saved record by hand.
class IOUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_holder.reset(new video::CNullDriver(static_cast<IDevice*>(nullptr)));
        // A plain pointer for calls that take one; it stays valid as long as `m_holder` holds the
        // driver.
        m_driver = m_holder.get();
    }

    boost::intrusive_ptr<video::IBuffer> buffer(video::E_BUFFER_TYPE type,
                                                const std::vector<std::uint8_t>& bytes)
    {
        // The bytes are copied to an array of their own because the vector passed in is often a
        // temporary that ends with the call, while the buffer lives on.
        std::uint8_t* data = new std::uint8_t[bytes.size()];
        std::memcpy(data, bytes.data(), bytes.size());
        return m_driver->createBuffer(type, video::EBU_CLIENT_MEMORY,
                                      static_cast<std::uint32_t>(bytes.size()), data, true);
    }

    /// A stream in a buffer of its own, values packed (stride = element size).
    void setStream(CVertexStreams& streams, std::uint32_t slot, std::uint16_t valueType,
                   std::uint16_t components, const std::vector<std::uint8_t>& bytes)
    {
        video::SVertexStream& s = streams.getStreams()[slot];
        s.Buffer = buffer(video::EBT_VERTEX, bytes);
        s.ValueType = valueType;
        s.ComponentCount = components;
        // The stride is in bytes: three floats give 12, two shorts 4 and four unsigned bytes 4.
        s.Stride = static_cast<std::uint16_t>(
            components * video::detail::SVertexAttributeTypeInspection::valueSize(valueType));
    }

    template <class T>
    static std::vector<std::uint8_t> bytesOf(std::initializer_list<T> values)
    {
        // Keeps the host's byte order, just as the engine would find the values in memory.
        std::vector<std::uint8_t> out(values.size() * sizeof(T));
        std::memcpy(out.data(), values.begin(), out.size());
        return out;
    }

    /// Position float × 3, TexCoord0 short × 2, Color0 unsigned byte × 4, two vertices, in three
    /// separate buffers; 16-bit indices 1 0 1.
    boost::intrusive_ptr<scene::CMeshBuffer> threeStreams()
    {
        // The mask leaves out the position, yet slot 0 is the position stream; the requested
        // attributes follow in ascending order, texture coordinates in slot 1 and colour in slot
        // 2.
        boost::intrusive_ptr<CVertexStreams> streams =
            CVertexStreams::allocate((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0));
        setStream(*streams, 0, video::EVAVT_FLOAT, 3, bytesOf<float>({1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}));
        setStream(*streams, 1, video::EVAVT_SHORT, 2, bytesOf<std::int16_t>({7, -8, 9, 10}));
        setStream(*streams, 2, video::EVAVT_UBYTE, 4, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
        streams->setVertexCount(2);
        // After the index buffer come the byte offset 0, the index count 3 and the vertex range 0
        // to 2.
        video::CPrimitiveStream ps(buffer(video::EBT_INDEX, bytesOf<std::uint16_t>({1, 0, 1})), 0, 3, 0, 2,
                                   video::EIT_16BIT, video::EPT_TRIANGLES);
        // The outer false makes the pointer adopt the reference the new object was created with
        // instead of adding one.
        return boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, ps, false), false);
    }

    static std::vector<std::uint8_t> bytes(const io::CMemoryWriteFile& file)
    {
        return std::vector<std::uint8_t>(file.getBuffer(), file.getBuffer() + file.getBufferSize());
    }

    // Copies the bytes because the offsets used, such as 1 and 89, need not be aligned for a
    // 32-bit read. The value is in host order, so a swapped field shows up reversed.
    static std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
    {
        std::uint32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }

    boost::intrusive_ptr<video::CNullDriver> m_holder;
    video::CNullDriver* m_driver = nullptr;
};

TEST_F(IOUtilsTest, PackedLayoutOfMixedValueTypes)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mb = threeStreams();
    // Interleaved, one vertex takes 12 bytes of position, 4 of texture coordinates and 4 of
    // colour.
    EXPECT_EQ(io::getVertexStreamsStride(mb->getVertexStreams()), 20u);
    io::CMemoryWriteFile file;
    std::uint32_t vertexData = 0, indexHeader = 0;
    // The returned 24 is not the length of the record, which is 163 bytes.
    EXPECT_EQ(
        io::save(boost::intrusive_ptr<const scene::CMeshBuffer>(mb), &file, false, &vertexData, &indexHeader),
        24u);
    // Where the vertex data starts: 1 flag byte, 4 for the stream count, 3 · 12 of headers, 48 of
    // quantisation and 4 for the vertex count.
    EXPECT_EQ(vertexData, 93u);
    EXPECT_EQ(indexHeader, 24u);
    const std::vector<std::uint8_t> b = bytes(file);
    // Flag, stream count, then three headers {offset, attribute, type, components, stride}.
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(u32(b, 1), 3u);
    // Each header takes 12 bytes: a 32-bit offset, then four 16-bit fields. The second reads
    // offset 12, attribute 1, type 2, 2 components, stride 20. Offsets and strides describe the
    // interleaved vertex in the file, not the three separate source buffers.
    const std::uint8_t headers[36] = {0, 0, 0, 0, 0,  0, 6,  0, 3, 0, 20, 0, 12, 0, 0, 0, 1,  0,
                                      2, 0, 2, 0, 20, 0, 16, 0, 0, 0, 18, 0, 1,  0, 4, 0, 20, 0};
    EXPECT_EQ(std::memcmp(b.data() + 5, headers, 36), 0);
    // Four zero quantisation vectors (position and one texture channel), the vertex count.
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 41, b.begin() + 89), std::vector<std::uint8_t>(48, 0));
    EXPECT_EQ(u32(b, 89), 2u);
    // Vertex 0 at 93: 1.0f 2.0f 3.0f, 7 −8, 11 22 33 44; vertex 1 at 113.
    const std::uint8_t vertex0[20] = {0,    0,    0x80, 0x3F, 0,    0,    0,    0x40, 0,    0,
                                      0x40, 0x40, 7,    0,    0xF8, 0xFF, 0x11, 0x22, 0x33, 0x44};
    EXPECT_EQ(std::memcmp(b.data() + 93, vertex0, 20), 0);
    // Vertex 1 starts at 93 + 20 = 113, and its colour lies 16 bytes in.
    EXPECT_EQ(b[113 + 16], 0x55);
    // Primitive block at 133: triangles, u16, 3 indices, 1 triangle, vertices 0 to 2, then 1 0 1.
    const std::uint32_t words[6] = {6, 1, 3, 1, 0, 2};
    EXPECT_EQ(std::memcmp(b.data() + 133, words, 24), 0);
    const std::uint8_t indices[6] = {1, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::memcmp(b.data() + 157, indices, 6), 0);
    // The primitive block ends the record: 133 + 24 bytes of header + 3 · 2 bytes of indices.
    EXPECT_EQ(b.size(), 163u);
}

TEST_F(IOUtilsTest, PaddingInsideAVertex)
{
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << video::EVA_NORMAL);
    setStream(*streams, 0, video::EVAVT_SHORT, 3, bytesOf<std::int16_t>({1, 2, 3}));
    setStream(*streams, 1, video::EVAVT_FLOAT, 3, bytesOf<float>({0.5f, 0.25f, 1.0f}));
    streams->setVertexCount(1);
    // Three shorts end at byte 6, but the floats start at 8, a multiple of their size, so a vertex
    // takes 8 + 12 = 20 bytes.
    EXPECT_EQ(io::getVertexStreamsStride(streams), 20u);
    io::CMemoryWriteFile file;
    // Stream count, two headers of 12 bytes, two quantisation vectors of 12 bytes for the
    // position, and the vertex count. Vertex streams saved on their own have no leading flag byte,
    // so the headers start at 4 here and not at 5.
    EXPECT_EQ(io::save(boost::intrusive_ptr<const CVertexStreams>(streams), &file, false), 4u + 24 + 24 + 4);
    const std::vector<std::uint8_t> b = bytes(file);
    // The offset fields of the two headers, at 4 and at 4 + 12 = 16; the second holds the padded
    // offset 8.
    EXPECT_EQ(u32(b, 4), 0u);
    EXPECT_EQ(u32(b, 16), 8u);
    // Vertex data: 1 2 3 as shorts, two zero bytes, then the floats.
    const std::uint8_t vertex[20] = {1, 0,    2, 0, 3,    0,    0, 0, 0,    0,
                                     0, 0x3F, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3F};
    ASSERT_EQ(b.size(), 56u + 20);
    EXPECT_EQ(std::memcmp(b.data() + 56, vertex, 20), 0);
}

TEST_F(IOUtilsTest, SwappedRecordsReverseEachValueAndReadBack)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mb = threeStreams();
    io::CMemoryWriteFile file;
    io::save(boost::intrusive_ptr<const scene::CMeshBuffer>(mb), &file, true, nullptr, nullptr);
    std::vector<std::uint8_t> b = bytes(file);
    // The count 3 is stored high byte first, 00 00 00 03, which a little-endian read returns as
    // 0x03000000.
    EXPECT_EQ(u32(b, 1), 0x03000000u);
    const std::uint8_t one[4] = {0x3F, 0x80, 0, 0};
    EXPECT_EQ(std::memcmp(b.data() + 93, one, 4), 0);
    // The colour bytes stay as they are.
    EXPECT_EQ(b[93 + 16], 0x11);
    EXPECT_EQ(b[93 + 19], 0x44);

    // The file reads from the vector's memory, so `b` has to outlive `in`.
    io::IReadFile* in = io::createMemoryReadFile(b.data(), static_cast<long>(b.size()), "mb", false);
    boost::intrusive_ptr<scene::CMeshBuffer> back = io::loadMB(in, true, m_driver);
    ASSERT_TRUE(back);
    // The loader must use up the whole record, no less and no more.
    EXPECT_EQ(in->getPos(), static_cast<long>(b.size()));
    const CVertexStreams& s = *back->getVertexStreams();
    EXPECT_EQ(s.getVertexCount(), 2u);
    EXPECT_TRUE(s.getFlags() & CVertexStreams::EVSF_HOMOGENEOUS);
    // The loaded streams share one interleaved buffer, so slot 0's buffer also holds the texture
    // coordinates and colours read below at offsets 12 and 16.
    const std::uint8_t* data = static_cast<const std::uint8_t*>(s.getStreams()[0].Buffer->getData());
    float position[3];
    // Vertex 1 begins one stride in, at byte 20.
    std::memcpy(position, data + 20, 12);
    EXPECT_EQ(position[0], 4.0f);
    EXPECT_EQ(position[2], 6.0f);
    std::int16_t uv[2];
    std::memcpy(uv, data + 12, 4);
    EXPECT_EQ(uv[1], -8);
    EXPECT_EQ(data[20 + 16], 0x55);
    EXPECT_EQ(s.getStreams()[2].Offset, 16u);
    // Texture channel 0 is stored as shorts: quantised; the position is not.
    EXPECT_FALSE(s.getFlags() & 0x4);
    EXPECT_TRUE(s.getFlags() & 0x8);
    const video::CPrimitiveStream& ps = back->getPrimitiveStream();
    EXPECT_EQ(ps.IndexCount, 3u);
    EXPECT_EQ(static_cast<const std::uint16_t*>(ps.IndexBuffer->getData())[0], 1u);
    in->drop();
}

TEST_F(IOUtilsTest, PrimitiveStreamsWithoutIndicesAndWithByteIndices)
{
    // The 24-byte header changes with the byte order, but one-byte indices do not, so the same
    // tail is expected in both rounds.
    for (bool swap : {false, true})
    {
        io::CMemoryWriteFile file;
        // Without an index buffer the count 7 is still stored, and nothing follows the header.
        EXPECT_EQ(io::save(video::CPrimitiveStream(nullptr, 0, 7, 3, 10, video::EIT_NONE,
                                                   video::EPT_TRIANGLE_STRIP),
                           &file, swap),
                  24u);
        EXPECT_EQ(file.getBufferSize(), 24u);
        // The offset 1 skips the leading 4, so only 2 9 1 reach the file, right behind the second
        // header at 24 + 24 = 48.
        video::CPrimitiveStream bytes8(buffer(video::EBT_INDEX, {4, 2, 9, 1}), 1, 3, 0, 10, video::EIT_8BIT,
                                       video::EPT_TRIANGLES);
        io::save(bytes8, &file, swap);
        std::vector<std::uint8_t> b = bytes(file);
        ASSERT_EQ(b.size(), 24u + 24 + 3);
        EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 48, b.end()), (std::vector<std::uint8_t>{2, 9, 1}));

        io::IReadFile* in = io::createMemoryReadFile(b.data(), static_cast<long>(b.size()), "ps", false);
        // Both loads use one file: the second starts where the first stopped, so a wrong length
        // for the stream without indices would spoil the next one.
        const video::CPrimitiveStream none = io::loadPS(in, swap, m_driver);
        EXPECT_FALSE(none.IndexBuffer);
        EXPECT_EQ(none.IndexCount, 7u);
        EXPECT_EQ(none.IndexType, video::EIT_NONE);
        EXPECT_EQ(none.PrimitiveType, video::EPT_TRIANGLE_STRIP);
        const video::CPrimitiveStream small = io::loadPS(in, swap, m_driver);
        ASSERT_TRUE(small.IndexBuffer);
        EXPECT_EQ(static_cast<const std::uint8_t*>(small.IndexBuffer->getData())[1], 9u);
        EXPECT_EQ(in->getPos(), static_cast<long>(b.size()));
        in->drop();
    }
}

// The vertex buffer takes graphics-library storage ("Dynamic") only while the engine-wide switch
// for vertex buffer objects is on; the index buffer always stays in client memory.
TEST_F(IOUtilsTest, LoadedBuffersTakeStorageOnlyForVerticesAndOnlyWithVertexBufferObjects)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mb = threeStreams();
    io::CMemoryWriteFile file;
    io::save(boost::intrusive_ptr<const scene::CMeshBuffer>(mb), &file, false, nullptr, nullptr);
    std::vector<std::uint8_t> b = bytes(file);
    // The switch is global, so its value is kept here and put back after the loop for the tests
    // that follow.
    const bool before = video::m_zor_UseVBOs;
    for (bool vbos : {false, true})
    {
        video::m_zor_UseVBOs = vbos;
        io::IReadFile* in = io::createMemoryReadFile(b.data(), static_cast<long>(b.size()), "mb", false);
        boost::intrusive_ptr<scene::CMeshBuffer> back = io::loadMB(in, false, m_driver);
        in->drop();
        ASSERT_TRUE(back) << vbos;
        const video::IBuffer& vertices = *back->getVertexStreams()->getStreams()[0].Buffer;
        EXPECT_EQ(vertices.getUsage(), vbos ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY) << vbos;
        // Two interleaved vertices of 20 bytes each, whichever storage is used.
        EXPECT_EQ(vertices.getSize(), 40u) << vbos;
        EXPECT_EQ(back->getPrimitiveStream().IndexBuffer->getUsage(), video::EBU_CLIENT_MEMORY) << vbos;
    }
    video::m_zor_UseVBOs = before;
}

TEST_F(IOUtilsTest, SkippingEndsWhereLoadingEnds)
{
    boost::intrusive_ptr<scene::CMeshBuffer> mb = threeStreams();
    for (bool swap : {false, true})
    {
        io::CMemoryWriteFile file;
        // Writes the record twice so that stopping after the first, at 163, differs from running
        // to the end of the data at 326.
        io::save(boost::intrusive_ptr<const scene::CMeshBuffer>(mb), &file, swap, nullptr, nullptr);
        io::save(boost::intrusive_ptr<const scene::CMeshBuffer>(mb), &file, swap, nullptr, nullptr);
        std::vector<std::uint8_t> b = bytes(file);
        // Two files over the same bytes, each with its own position, so skipping and loading can
        // be compared from the same start.
        io::IReadFile* a = io::createMemoryReadFile(b.data(), static_cast<long>(b.size()), "a", false);
        io::IReadFile* c = io::createMemoryReadFile(b.data(), static_cast<long>(b.size()), "c", false);
        io::SPrimitiveStreamDesc desc;
        // Reads the headers and moves past the vertex and index data. The result is a layout only:
        // offsets and the primitive description are filled in, while the vertex count stays 0 and
        // no buffer is attached.
        boost::intrusive_ptr<CVertexStreams> layout = io::loadHeadersAndSkipData(a, desc, swap);
        ASSERT_TRUE(layout);
        ASSERT_TRUE(io::loadMB(c, swap, m_driver));
        EXPECT_EQ(a->getPos(), c->getPos());
        EXPECT_EQ(a->getPos(), 163);
        EXPECT_EQ(desc.IndexCount, 3u);
        EXPECT_EQ(desc.VertexEnd, 2u);
        EXPECT_EQ(layout->getVertexCount(), 0u);
        EXPECT_FALSE(layout->getStreams()[0].Buffer);
        // The texture coordinates follow the 12 bytes of position, as in the saved header.
        EXPECT_EQ(layout->getStreams()[1].Offset, 12u);
        a->drop();
        c->drop();
    }
}

} // namespace
} // namespace vitrel
