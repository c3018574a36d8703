/*
 * Checks how a batch driver cuts draws into baked pieces and joins the pieces into batches. A
 * fixture wires the driver to an append buffer and to two logging callbacks, one told of baked
 * pieces and one of finished batches. The tests build small triangle draws in client memory, send
 * them through the driver and compare the logs with numbers worked out by hand. Pieces are
 * expected in the log as soon as a draw returns, while a batch is expected only after a flush. The
 * logs keep growing across draws, so a test that repeats a draw clears them first.
 */
#include "BatchMeshFixture.h"

#include "engine/scene/CBatchDriver.h"
#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/IBatchBaker.h"

#include <gtest/gtest.h>

#include <set>

namespace vitrel
{
namespace test
{
namespace
{

/// Records every reported piece: its vertex count, its indices and its first vertex's position.
struct SSegmentLog : scene::ISegmentCompileCallback
{
    // Holds copies of the numbers, so the checks can run after the callback has returned without
    // touching the baked buffers again.
    struct SEntry
    {
        std::uint32_t Vertices;
        std::vector<std::uint16_t> Indices;
        // Three floats per vertex, in the order of the baked vertex buffer: a piece of 4 vertices
        // gives 12 values.
        std::vector<float> Positions;
        // Kept only to compare identity; this raw pointer holds no reference.
        const scene::CMeshBuffer* MeshBuffer;
        video::E_BUFFER_USAGE VertexUsage;
        video::E_BUFFER_USAGE IndexUsage;
    };
    void operator()(scene::CBatchMesh* mesh, void* data, const scene::SCompileInfo& info) override
    {
        // The draws here are made without a mesh or user data, so both must arrive as null.
        EXPECT_EQ(mesh, nullptr);
        EXPECT_EQ(data, nullptr);
        // Filled by position, so the values must stay in the order in which SEntry declares its
        // members. The two vectors start empty and are filled below.
        SEntry e{info.PrimitiveStream->VertexEnd - info.PrimitiveStream->VertexStart,
                 {},
                 {},
                 info.MeshBuffer.get(),
                 info.VertexStreams->getStreams()->Buffer->getUsage(),
                 info.PrimitiveStream->IndexBuffer->getUsage()};
        // Reading 16-bit values is right only because draws with other index types are expected
        // never to reach this callback, which OnlySixteenBitIndexedDrawsAreBaked checks.
        const std::uint16_t* idx =
            static_cast<const std::uint16_t*>(info.PrimitiveStream->IndexBuffer->getData());
        e.Indices.assign(idx, idx + info.PrimitiveStream->IndexCount);
        // The first stream slot is the position. Its offset and stride are taken from the baked
        // stream, so the log does not depend on the layout of the source draw.
        const video::SVertexStream& p = *info.VertexStreams->getStreams();
        const std::uint8_t* base = static_cast<const std::uint8_t*>(p.Buffer->getData()) + p.Offset;
        for (std::uint32_t v = 0; v < info.VertexStreams->getVertexCount(); ++v)
        {
            const float* f = reinterpret_cast<const float*>(base + v * p.Stride);
            e.Positions.insert(e.Positions.end(), f, f + 3);
        }
        Entries.push_back(e);
    }
    std::vector<SEntry> Entries;
};

// Logs each finished batch as its number of indices and its material. The used index space divided
// by the size of one index gives the count.
struct SBatchLog : scene::IEndOfBatchCallback
{
    void operator()(const scene::CAppendMeshBuffer& buffer,
                    const boost::intrusive_ptr<video::CMaterial>& material) override
    {
        Batches.push_back(buffer.IndexUsed / buffer.IndexSize);
        Materials.push_back(material.get());
    }
    std::vector<std::uint32_t> Batches;
    std::vector<video::CMaterial*> Materials;
};

class BatchDriverTest : public BatchMeshFixture
{
protected:
    // The order matters: the append buffer is constructed with the driver, so the driver comes
    // first, and the material is set before any test draws. The driver gets plain pointers to the
    // two logs, which are fixture members and so outlive it.
    void SetUp() override
    {
        BatchMeshFixture::SetUp();
        m_batchHolder.reset(new video::CBatchDriver(5242880, 655360, driver()));
        m_batch = m_batchHolder.get();
        // The false makes the pointer take over a reference the new object already holds, instead
        // of adding another one.
        m_append.reset(
            new scene::CAppendMeshBuffer(5242880, 655360, m_batch, video::EBU_DYNAMIC, 0xFFFFFFFFu), false);
        m_batch->setAppendBuffer(m_append);
        m_batch->setSegmentCallback(&m_segments);
        m_batch->setEndOfBatchCallback(&m_batches);
        m_material = material(0);
        m_batch->setMaterial(m_material, m_material->getTechnique(), nullptr);
    }
    // Lets go in reverse: compile state first, while the driver and its buffers still exist, then
    // the append buffer and material, then the driver, and the base fixture last. After the holder
    // is reset, m_batch must not be used.
    void TearDown() override
    {
        m_batch->releaseCompileState();
        m_append.reset();
        m_material.reset();
        m_batchHolder.reset();
        BatchMeshFixture::TearDown();
    }

    /// An interleaved draw of 32-byte vertices (position, normal, one texture channel): triangle j
    /// has vertices 3j .. 3j+2 at x = j.
    struct SDraw
    {
        boost::intrusive_ptr<video::CVertexStreams> Streams;
        video::CPrimitiveStream Primitives;
    };
    // Builds a fresh draw on each call, with no vertex shared between triangles and index i naming
    // vertex i. Indices are cut to the width of the type, so 8-bit draws count correctly up to 85
    // triangles (255 vertices) and 16-bit draws up to 21,845; a caller going beyond that has to
    // write its own indices.
    SDraw strip(std::uint32_t triangles, video::E_INDEX_TYPE indexType = video::EIT_16BIT)
    {
        const std::uint32_t vertices = 3 * triangles;
        // The empty parentheses zero the array, so normals and texture coordinates are 0 and only
        // positions are written below.
        std::uint8_t* data = new std::uint8_t[vertices * 32]();
        for (std::uint32_t v = 0; v < vertices; ++v)
        {
            // Vertex 7 gives 7 / 3 = 2 and 7 % 3 = 1, so it is the second corner of triangle 2, at
            // (2, 1, 0).
            const float p[3] = {float(v / 3), float(v % 3), 0.0f};
            std::memcpy(data + 32 * v, p, 12);
        }
        boost::intrusive_ptr<video::IBuffer> vb =
            driver()->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, vertices * 32, data, true);
        SDraw d;
        d.Streams = video::CVertexStreams::allocate((1u << video::EVA_NORMAL) | (1u << video::EVA_TEXCOORD0));
        const std::uint16_t counts[3] = {3, 2, 3}; // slots: position, texcoord0, normal
        // Slot order differs from memory order: position is at byte 0, the normal at 12 and the
        // texture channel at 24, where its two floats end exactly at the stride of 32.
        const std::uint32_t offsets[3] = {0, 24, 12};
        for (int s = 0; s < 3; ++s)
        {
            video::SVertexStream& slot = d.Streams->getStreams()[s];
            slot.Buffer = vb;
            slot.Offset = offsets[s];
            slot.ValueType = video::EVAVT_FLOAT;
            slot.ComponentCount = counts[s];
            slot.Stride = 32;
        }
        d.Streams->setVertexCount(vertices);
        // Runs once the slots are filled in, since it works on the finished stream layout.
        d.Streams->updateHomogeneityInternal(false);
        if (indexType == video::EIT_NONE)
        {
            // Without an index buffer the primitive count is simply the number of vertices.
            d.Primitives = video::CPrimitiveStream(nullptr, 0, vertices, 0, vertices, video::EIT_NONE,
                                                   video::EPT_TRIANGLES);
            return d;
        }
        const std::uint32_t size = indexType == video::EIT_8BIT ? 1 : indexType == video::EIT_16BIT ? 2 : 4;
        std::uint8_t* idx = new std::uint8_t[vertices * size]();
        for (std::uint32_t i = 0; i < vertices; ++i)
        {
            if (size == 1)
                idx[i] = static_cast<std::uint8_t>(i);
            else if (size == 2)
                reinterpret_cast<std::uint16_t*>(idx)[i] = static_cast<std::uint16_t>(i);
            else
                reinterpret_cast<std::uint32_t*>(idx)[i] = i;
        }
        d.Primitives = video::CPrimitiveStream(
            driver()->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, vertices * size, idx, true), 0,
            vertices, 0, vertices, indexType, video::EPT_TRIANGLES);
        return d;
    }

    // The source given here is expected back as the MeshBuffer of the reported piece; the tests
    // that do not care leave it null.
    void draw(const SDraw& d, const scene::CMeshBuffer* source = nullptr)
    {
        m_batch->draw(d.Streams, d.Primitives, nullptr, source);
    }

    boost::intrusive_ptr<video::CBatchDriver> m_batchHolder;
    video::CBatchDriver* m_batch = nullptr;
    boost::intrusive_ptr<scene::CAppendMeshBuffer> m_append;
    boost::intrusive_ptr<video::CMaterial> m_material;
    SSegmentLog m_segments;
    SBatchLog m_batches;
};

TEST_F(BatchDriverTest, KdTreeSplitFollowsTheClusterBytes)
{
    ASSERT_TRUE(m_batch->getBatchBaker());
    ASSERT_TRUE(m_batch->getBatchMaterial());
    // 3,000 vertices of 32 bytes: m = 96,000 / bytes. m = 4 gives seeds with 250 neighbours
    // (4 clusters: 251, 251, 251, 247 triangles), m = 2 gives 500 (501, 499), m = 1 keeps it whole.
    const struct
    {
        std::uint32_t Bytes;
        std::vector<std::uint32_t> Triangles;
    } cases[] = {{24000, {251, 251, 251, 247}}, {48000, {501, 499}}, {64000, {1000}}};
    // One draw serves all the cases, so only the cluster size differs between them.
    const SDraw d = strip(1000);
    for (const auto& c : cases)
    {
        m_segments.Entries.clear();
        m_batch->setClusterBytes(c.Bytes);
        draw(d);
        // Stops the test on a wrong count, because the loop below indexes the log by the expected
        // number of pieces.
        ASSERT_EQ(m_segments.Entries.size(), c.Triangles.size()) << c.Bytes;
        for (std::size_t i = 0; i < c.Triangles.size(); ++i)
        {
            EXPECT_EQ(m_segments.Entries[i].Indices.size(), 3 * c.Triangles[i]) << c.Bytes;
            // Triangles of this draw share no vertex: every one is copied once.
            EXPECT_EQ(m_segments.Entries[i].Vertices, 3 * c.Triangles[i]) << c.Bytes;
        }
    }
}

// A cluster's vertex buffer takes graphics-library storage ("Dynamic") only while the engine uses
// vertex buffer objects; its index buffer always stays in client memory.
TEST_F(BatchDriverTest, ClusterBuffersTakeStorageOnlyForVerticesWithVertexBufferObjects)
{
    const SDraw d = strip(1000);
    m_batch->setClusterBytes(48000);
    // The flag is global, so its value is kept here and written back after the loop.
    const bool before = video::m_zor_UseVBOs;
    for (bool vbos : {false, true})
    {
        video::m_zor_UseVBOs = vbos;
        m_segments.Entries.clear();
        draw(d);
        ASSERT_EQ(m_segments.Entries.size(), 2u) << vbos;
        for (const SSegmentLog::SEntry& e : m_segments.Entries)
        {
            EXPECT_EQ(e.VertexUsage, vbos ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY) << vbos;
            EXPECT_EQ(e.IndexUsage, video::EBU_CLIENT_MEMORY) << vbos;
        }
    }
    video::m_zor_UseVBOs = before;
}

TEST_F(BatchDriverTest, ClusterVerticesAreNumberedInOrderOfFirstUse)
{
    // Triangles (3, 1, 2) and (2, 1, 0) near the origin share two vertices; (4, 5, 6) lies in
    // another cell of 10.
    SDraw d = strip(3);
    const float positions[7][3] = {{0, 0, 0},  {1, 0, 0},  {0, 1, 0}, {1, 1, 0},
                                   {20, 0, 0}, {21, 0, 0}, {20, 1, 0}};
    // The buffer lies in client memory, so the test can overwrite the positions made by strip() in
    // place. Normals and texture coordinates stay zero.
    std::uint8_t* v = static_cast<std::uint8_t*>(d.Streams->getStreams()->Buffer->getData());
    for (int i = 0; i < 7; ++i)
        std::memcpy(v + 32 * i, positions[i], 12);
    std::uint16_t* idx = static_cast<std::uint16_t*>(d.Primitives.IndexBuffer->getData());
    const std::uint16_t indices[9] = {3, 1, 2, 2, 1, 0, 4, 5, 6};
    std::memcpy(idx, indices, sizeof(indices));
    // The draw was built with 9 vertices but its indices now use only 0 to 6, so the range is
    // narrowed to match.
    d.Primitives.VertexEnd = 7;
    m_batch->setCellSize(core::vector3d<float>(10, 10, 10));
    draw(d);
    ASSERT_EQ(m_segments.Entries.size(), 2u);
    // The order in which the two cells are reported is not assumed; the piece with 6 indices is
    // the one with two triangles.
    const SSegmentLog::SEntry* near = &m_segments.Entries[0];
    if (near->Indices.size() != 6)
        near = &m_segments.Entries[1];
    // Reading 3, 1, 2, 2, 1, 0 gives new numbers 3→0, 1→1, 2→2 and 0→3. The positions below follow
    // the same order: old vertices 3, 1, 2, 0.
    EXPECT_EQ(near->Indices, (std::vector<std::uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(near->Vertices, 4u);
    EXPECT_EQ(near->Positions, (std::vector<float>{1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST_F(BatchDriverTest, OnlySixteenBitIndexedDrawsAreBaked)
{
    // The draws must leave no trace at all: no piece, no used space in the append buffer, and so
    // no batch at the flush.
    for (video::E_INDEX_TYPE type : {video::EIT_8BIT, video::EIT_32BIT, video::EIT_NONE})
        draw(strip(2, type));
    EXPECT_TRUE(m_segments.Entries.empty());
    EXPECT_EQ(m_append->VertexUsed, 0u);
    EXPECT_EQ(m_append->IndexUsed, 0u);
    m_batch->flush();
    EXPECT_TRUE(m_batches.Batches.empty());
}

TEST_F(BatchDriverTest, EmptyFlushClearsWithoutABatch)
{
    // Set by hand with no draw behind it, so the flush must not take used index space alone as a
    // reason to report a batch, yet must still reset it.
    m_append->IndexUsed = 6;
    m_batch->flush();
    EXPECT_TRUE(m_batches.Batches.empty());
    EXPECT_EQ(m_append->IndexUsed, 0u);
}

TEST_F(BatchDriverTest, FittingDrawsMakeOneBatchOfThreeSegments)
{
    boost::intrusive_ptr<scene::CMeshBuffer> source(
        new scene::CMeshBuffer(strip(1).Streams, strip(1).Primitives, false), false);
    draw(strip(1), source.get());
    draw(strip(2), source.get());
    draw(strip(4), source.get());
    EXPECT_TRUE(m_batches.Batches.empty());
    m_batch->flush();
    ASSERT_EQ(m_batches.Batches.size(), 1u);
    // 1 + 2 + 4 triangles make 7, which is 21 indices. The batch carries the driver's own batch
    // material, not the one set in SetUp.
    EXPECT_EQ(m_batches.Batches[0], 21u);
    EXPECT_EQ(m_batches.Materials[0], m_batch->getBatchMaterial().get());
    ASSERT_EQ(m_segments.Entries.size(), 3u);
    // The third draw has 4 triangles with 3 vertices of their own, hence 12.
    EXPECT_EQ(m_segments.Entries[2].Vertices, 12u);
    EXPECT_EQ(m_segments.Entries[0].MeshBuffer, source.get());
}

TEST_F(BatchDriverTest, ClusterNeedingAllSixteenBitVerticesIsNotRenumberedPastThem)
{
    // Vertices 0 .. 65,535 at the origin except 65,533 at x = −100 and 65,534, 65,535 at x = 100.
    // Triangles (3k, 3k+1, 3k+2) for k < 21,844, (65532, 65533, 65534) and (65535, 65534, 65533)
    // centre on the origin: one cell of 10 whose cluster uses all 65,536 vertices, more than
    // 16-bit numbers from 0 can count. (65534, 65534, 65535) lies in another cell.
    SDraw d = strip(21847);
    // strip() made 65,541 vertices here, whose last five 16-bit indices wrapped round to 0 to 4.
    // The loop and the tail below replace all 65,541 indices: 65,532 in sequence, then 9.
    std::uint8_t* v = static_cast<std::uint8_t*>(d.Streams->getStreams()->Buffer->getData());
    for (std::uint32_t i = 0; i < 3 * 21847; ++i)
    {
        const float x = i == 65533 ? -100.0f : (i == 65534 || i == 65535) ? 100.0f : 0.0f;
        const float p[3] = {x, 0, 0};
        std::memcpy(v + 32 * static_cast<std::size_t>(i), p, 12);
    }
    std::uint16_t* idx = static_cast<std::uint16_t*>(d.Primitives.IndexBuffer->getData());
    for (std::uint32_t i = 0; i < 3 * 21844; ++i)
        idx[i] = static_cast<std::uint16_t>(i);
    const std::uint16_t tail[9] = {65532, 65533, 65534, 65535, 65534, 65533, 65534, 65534, 65535};
    std::memcpy(idx + 3 * 21844, tail, sizeof(tail));
    d.Primitives.VertexEnd = 65536;
    m_batch->setCellSize(core::vector3d<float>(10, 10, 10));
    LogCapture log;
    draw(d);
    // Whatever is recorded indexes only its own vertices.
    for (const SSegmentLog::SEntry& e : m_segments.Entries)
    {
        // If n different indices are all below n, they are exactly 0 to n − 1, so together the two
        // checks show that no vertex is unused and no index points outside the piece.
        std::set<std::uint16_t> distinct(e.Indices.begin(), e.Indices.end());
        EXPECT_EQ(e.Vertices, distinct.size());
        for (std::uint16_t i : e.Indices)
            ASSERT_LT(i, e.Vertices);
    }
}

} // namespace
} // namespace test
} // namespace vitrel
