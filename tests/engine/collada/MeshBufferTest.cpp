/*
 * Builds meshes from small geometries that each test describes, and checks the mesh buffers that
 * result: index width, vertex range, attribute masks, stream layout, sharing, upload and
 * dequantisation. A test fills a VdaeGeometry, writes and loads it with open, then calls build,
 * which looks the geometry up in m_database and passes it to the factory; so open has to come
 * before build. Settings changed in m_factory reach only the builds made after the change. The
 * driver's creation count and the bind count of its buffers show what a build did besides
 * returning a mesh.
 */
#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CMesh.h"
#include "engine/collada/SBufferConfig.h"
#include "engine/collada/SGeometry.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CVertexStreams.h"
#include "tests/engine/collada/MeshFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using collada::CMesh;
using collada::SBufferConfig;
using test::CRecordingBuffer;
using test::positions;
using test::triangleGeometry;
using testsupport::VdaeGeometry;
using testsupport::VdaeGroup;
using testsupport::VdaeStream;

/// A factory whose buffer configurations and sharing are set by the test.
class CConfigFactory : public collada::CColladaFactory
{
public:
    // The overrides ignore the database and the geometry, so one setting holds for whatever a test
    // builds.
    SBufferConfig getVertexBufferConfig(const collada::CColladaDatabase&, collada::SGeometry*) override
    {
        return Vertex;
    }
    SBufferConfig getIndexBufferConfig(const collada::CColladaDatabase&, collada::SGeometry*) override
    {
        return Index;
    }
    bool isSharingMeshBuffers(const collada::CColladaDatabase&, collada::SGeometry*) override
    {
        return Share;
    }

    // Tests that leave these two alone get SBufferConfig's own defaults, whose usage is client
    // memory, as the first build in BuffersAreMadeOnceAndTheirUsageFollowsTheLastBuild checks.
    SBufferConfig Vertex;
    SBufferConfig Index;
    bool Share = true;
};

class MeshBufferTest : public test::MeshFixture
{
protected:
    // The id is looked up in the file that was opened last, and the mesh is made with the
    // fixture's driver, so the buffers it creates count in m_driver->Created.
    boost::intrusive_ptr<collada::IMesh> build(const char* id, collada::CColladaFactory& factory)
    {
        return factory.createGeometry(m_database, m_driver.get(), m_database.getGeometry(id));
    }
    // "tri" is the id that triangleGeometry gives when called without one.
    boost::intrusive_ptr<collada::IMesh> build(const char* id = "tri") { return build(id, m_factory); }

    // The cast is unchecked: pass only buffers created by the fixture's driver, otherwise Binds
    // and LastDrop are read from an object of another type.
    static CRecordingBuffer* recording(const boost::intrusive_ptr<video::IBuffer>& buffer)
    {
        return static_cast<CRecordingBuffer*>(buffer.get());
    }

    // GoogleTest constructs a new fixture for each test, so a configuration set in one test does
    // not reach the next.
    CConfigFactory m_factory;
};

// A group whose largest index is 65535 keeps 16-bit indices; 65536 needs 32 bits. The block holds
// 65537 one-byte positions so both ranges lie in it.
TEST_F(MeshBufferTest, IndexWidthFollowsTheLargestIndex)
{
    VdaeGeometry g;
    g.id = "wide";
    // One more than 65536, so that index 65536 of the second group still names a vertex of the
    // block: the last one.
    g.vertexCount = 65537;
    g.stride = 1;
    g.vertexData.assign(65537, 7);
    g.streams.resize(1);
    g.streams[0].valueType = 1;
    g.streams[0].components = 1;
    g.groups.resize(2);
    // The groups differ only in their largest index. The smallest is 3 in both, which lets the
    // test see that the vertex range starts there and not at 0.
    g.groups[0].indices = {3, 65535, 4};
    g.groups[1].indices = {3, 65536, 4};
    open({g});
    const boost::intrusive_ptr<collada::IMesh> mesh = build("wide");
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    const struct
    {
        // Three indices take 3 * 2 = 6 bytes at 16 bits and 3 * 4 = 12 bytes at 32 bits. The end
        // lies one past the largest index: 65535 gives 65536, and 65536 gives 65537.
        video::E_INDEX_TYPE type;
        std::uint32_t bytes, end;
    } expected[2] = {{video::EIT_16BIT, 6, 65536}, {video::EIT_32BIT, 12, 65537}};
    for (std::uint32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const video::CPrimitiveStream& p = mesh->getMeshBuffer(i)->getPrimitiveStream();
        EXPECT_EQ(p.IndexType, expected[i].type);
        EXPECT_EQ(p.IndexBuffer->getSize(), expected[i].bytes);
        EXPECT_EQ(p.IndexCount, 3u);
        EXPECT_EQ(p.VertexStart, 3u);
        EXPECT_EQ(p.VertexEnd, expected[i].end);
        // Each index buffer holds just its own group's indices, as the sizes above show, so the
        // second group also starts at offset 0.
        EXPECT_EQ(p.Offset, 0u);
    }
}

TEST_F(MeshBufferTest, PrimitiveCodesMapToPrimitiveTypes)
{
    // The position in this array is the primitive code written to the file: code 0 is a triangle
    // list, code 4 a line loop.
    const video::E_PRIMITIVE_TYPE expected[5] = {video::EPT_TRIANGLES, video::EPT_TRIANGLE_STRIP,
                                                 video::EPT_LINES, video::EPT_LINE_STRIP,
                                                 video::EPT_LINE_LOOP};
    VdaeGeometry g = triangleGeometry();
    g.groups.resize(5);
    for (std::uint32_t code = 0; code < 5; ++code)
    {
        g.groups[code].primitive = code;
        // Indices 1 and 2 leave out vertex 0, so the half-open range is 1 to 3, while a range
        // taken from the mesh's three vertices would start at 0.
        g.groups[code].indices = {1, 2};
    }
    open({g});
    const boost::intrusive_ptr<collada::IMesh> mesh = build();
    for (std::uint32_t code = 0; code < 5; ++code)
    {
        const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(code);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->getPrimitiveStream().PrimitiveType, expected[code]) << code;
        // The vertex range is the group's index range, not the mesh's vertex count.
        EXPECT_EQ(buffer->getPrimitiveStream().VertexStart, 1u);
        EXPECT_EQ(buffer->getPrimitiveStream().VertexEnd, 3u);
        EXPECT_FALSE(buffer->hasPerSegmentBounds());
    }
}

// Which streams a group's indices select: lists stop at their first absent entry.
TEST_F(MeshBufferTest, AttributeListsStopAtTheirFirstAbsentEntry)
{
    struct SRow
    {
        const char* name;
        // A lambda without captures converts to this plain function pointer. It changes a default
        // group, in which only the position is selected.
        void (*set)(VdaeGroup&);
        // Position is bit 0 in each row. Texture coordinates 0 and 1 add bits 1 and 2, giving 0x7;
        // the normal and both colours add bits 17 to 19 (0xE0000); two tangents add bits 20 and
        // 21, the binormal bit 24, and the skin weights and indices bits 28 and 29. A second entry
        // set without the first adds nothing, so those rows stay at 0x1.
        std::uint32_t mask;
    };
    const SRow rows[] = {
        {"position only", [](VdaeGroup&) {}, 0x1},
        {"texcoord1 without texcoord0", [](VdaeGroup& g) { g.texCoord[1] = 1; }, 0x1},
        {"texcoord0 and 1", [](VdaeGroup& g) { g.texCoord[0] = 1, g.texCoord[1] = 2; }, 0x7},
        {"normal and colours", [](VdaeGroup& g) { g.normal = 1, g.color0 = 2, g.color1 = 3; }, 0x1 | 0xE0000},
        {"tangent1 without tangent0", [](VdaeGroup& g) { g.tangent[1] = 1; }, 0x1},
        {"tangents and binormal", [](VdaeGroup& g) { g.tangent[0] = 1, g.tangent[1] = 2, g.binormal[0] = 3; },
         0x1 | 0x300000 | 0x1000000},
        {"skin", [](VdaeGroup& g) { g.skinWeights = 1, g.skinIndices = 2; }, 0x1 | 0x30000000},
    };
    VdaeGeometry g = triangleGeometry();
    g.stride = 16;
    g.vertexData.assign(48, 0);
    // Four streams, because the rows refer to stream numbers up to 3. One four-byte value each at
    // offsets 0, 4, 8 and 12 fills the stride of 16, and three vertices make the 48 bytes.
    g.streams.assign(4, VdaeStream());
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        g.streams[k].components = 1;
        g.streams[k].offset = 4 * k;
    }
    g.groups.clear();
    for (const SRow& row : rows)
    {
        // A new group for each row keeps one row's settings out of the next. Groups are added in
        // row order, so mesh buffer i below belongs to rows[i].
        VdaeGroup group;
        group.indices = {0, 1, 2};
        row.set(group);
        g.groups.push_back(group);
    }
    open({g});
    const boost::intrusive_ptr<collada::IMesh> mesh = build();
    for (std::uint32_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(i);
        ASSERT_TRUE(buffer);
        const video::CVertexStreams& streams = *buffer->getVertexStreams();
        EXPECT_EQ(streams.getAttributeMask(), rows[i].mask);
        EXPECT_EQ(streams.getActiveAttributeMask(), rows[i].mask);
        // Each stream reads the block at its own offset, with the block's stride.
        for (const video::SVertexStream* s = streams.getStreams(); s != streams.getStreamsEnd(); ++s)
        {
            EXPECT_EQ(s->Stride, 16u);
            EXPECT_EQ(s->ComponentCount, 1u);
        }
        // Interleaved streams report the vertex count of their block; for separate streams
        // SeparateStreamsGetBuffersOfTheirOwn expects 0.
        EXPECT_EQ(streams.getVertexCount(), 3u);
        EXPECT_NE(streams.getFlags() & video::CVertexStreams::EVSF_HOMOGENEOUS, 0u);
    }
}

// Building a group again reuses its buffers; another usage changes the shared buffers' usage.
TEST_F(MeshBufferTest, BuffersAreMadeOnceAndTheirUsageFollowsTheLastBuild)
{
    open({triangleGeometry()});
    // Without sharing, the second build has to return a mesh buffer of its own, so that a and b
    // differ while the index and vertex buffers beneath them stay the same objects.
    m_factory.Share = false;
    const boost::intrusive_ptr<collada::IMesh> first = build();
    EXPECT_EQ(m_driver->Created, 2); // one index buffer, one vertex buffer
    const boost::intrusive_ptr<scene::CMeshBuffer> a = first->getMeshBuffer(0);
    EXPECT_EQ(a->getPrimitiveStream().IndexBuffer->getUsage(), video::EBU_CLIENT_MEMORY);
    EXPECT_EQ(a->getVertexStreams()->getStreams()[0].Buffer->getUsage(), video::EBU_CLIENT_MEMORY);

    m_factory.Vertex.usage = video::EBU_STATIC;
    m_factory.Index.usage = video::EBU_DYNAMIC;
    const boost::intrusive_ptr<collada::IMesh> second = build();
    // The count runs on from the first build, so 2 means that the second build created no buffer
    // at all.
    EXPECT_EQ(m_driver->Created, 2);
    const boost::intrusive_ptr<scene::CMeshBuffer> b = second->getMeshBuffer(0);
    EXPECT_NE(a, b);
    EXPECT_EQ(b->getPrimitiveStream().IndexBuffer, a->getPrimitiveStream().IndexBuffer);
    EXPECT_EQ(b->getVertexStreams()->getStreams()[0].Buffer, a->getVertexStreams()->getStreams()[0].Buffer);
    // Both users see the new usage; the buffers still hold client data, so they await upload.
    const boost::intrusive_ptr<video::IBuffer>& index = a->getPrimitiveStream().IndexBuffer;
    EXPECT_EQ(index->getUsage(), video::EBU_DYNAMIC);
    EXPECT_NE(index->getFlags() & video::IBuffer::EBF_DIRTY, 0u);
    EXPECT_EQ(a->getVertexStreams()->getStreams()[0].Buffer->getUsage(), video::EBU_STATIC);
    // A new usage alone does not bind the buffer; it only leaves it marked dirty.
    EXPECT_EQ(recording(index)->Binds, 0);
}

TEST_F(MeshBufferTest, UploadFollowsTheConfiguration)
{
    struct SRow
    {
        const char* name;
        // The values are the usage, whether to upload, and whether to release the client data
        // afterwards. By the row names, usage 4 is client memory, 0 static and 2 stream.
        SBufferConfig config;
        int binds;
    };
    const SRow rows[] = {
        {"factory default", {4, 0, 0}, 0},
        {"client memory never uploads", {4, 1, 1}, 0},
        {"static, no upload asked", {0, 0, 0}, 0},
        {"static, upload keeping data", {0, 1, 0}, 1},
        {"stream, upload dropping data", {2, 1, 1}, 1},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Later builds reuse the buffers of a loaded geometry, so each row opens a file under its
        // own name to start with buffers that have not been bound yet.
        open(
            {triangleGeometry()}, [](testsupport::VdaeWriter&) {},
            [](testsupport::VdaeWriter&, std::vector<std::uint8_t>&) {}, std::string(row.name) + ".vdae");
        m_factory.Vertex = row.config;
        m_factory.Index = row.config;
        const boost::intrusive_ptr<collada::IMesh> mesh = build();
        const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(0);
        for (CRecordingBuffer* b : {recording(buffer->getPrimitiveStream().IndexBuffer),
                                    recording(buffer->getVertexStreams()->getStreams()[0].Buffer)})
        {
            EXPECT_EQ(b->Binds, row.binds);
            // LastDrop describes the latest bind, so it is compared only in rows that expect one.
            if (row.binds)
                EXPECT_EQ(b->LastDrop, row.config.releaseClientData != 0);
        }
        // A buffer on the device and clean is not uploaded again by a later build.
        const boost::intrusive_ptr<collada::IMesh> again = build();
        EXPECT_EQ(recording(buffer->getPrimitiveStream().IndexBuffer)->Binds, row.binds);
    }
}

TEST_F(MeshBufferTest, SeparateStreamsGetBuffersOfTheirOwn)
{
    VdaeGeometry g;
    g.id = "apart";
    // Each stream now carries its own data, and neither a common block nor a stride is given.
    g.interleaved = false;
    g.streams.resize(2);
    g.streams[0].data = positions({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}); // 12 values: 4 vertices
    g.streams[1].valueType = 3;                                          // unsigned short
    g.streams[1].components = 2;
    // 4 vertices * 2 components * 2 bytes = 16 bytes, which matches the four positions of stream
    // 0.
    g.streams[1].data.assign(16, 1);
    g.groups.resize(1);
    g.groups[0].texCoord[0] = 1;
    g.groups[0].indices = {0, 1, 3};
    open({g});
    const boost::intrusive_ptr<collada::IMesh> mesh = build("apart");
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(0);
    ASSERT_TRUE(buffer);
    const video::CVertexStreams& streams = *buffer->getVertexStreams();
    EXPECT_EQ(streams.getVertexCount(), 0u);
    const video::SVertexStream* s = streams.getStreams();
    EXPECT_EQ(s[0].Buffer->getSize(), 4u * 3 * 4);
    // The stride follows from the stream's own format: 3 floats make 12 bytes here, and 2 unsigned
    // shorts make 4 bytes for stream 1.
    EXPECT_EQ(s[0].Stride, 12u);
    EXPECT_EQ(s[1].Buffer->getSize(), 4u * 2 * 2);
    EXPECT_EQ(s[1].Stride, 4u);
    EXPECT_EQ(s[1].ValueType, video::EVAVT_USHORT);
    EXPECT_EQ(s[1].Offset, 0u);
    EXPECT_NE(s[0].Buffer, s[1].Buffer);
    // One index buffer and one vertex buffer for each of the two streams.
    EXPECT_EQ(m_driver->Created, 3);
}

TEST_F(MeshBufferTest, DequantisationRecordsReachTheStreams)
{
    VdaeGeometry g = triangleGeometry();
    // Position takes bytes 0 to 11, and the two single values lie at 12 and 16, so a vertex has 20
    // bytes and three have 60.
    g.stride = 20;
    g.vertexData.assign(60, 0);
    g.streams.resize(3);
    g.streams[0].dequantised = true;
    // The first three values are the scale, the last three the offset.
    const float position[6] = {2, 3, 4, -1, -2, -3};
    std::copy(position, position + 6, g.streams[0].dequantisation);
    // This stream has no record and lies between two that do, which shows whether records keep
    // their slot or move up.
    g.streams[1].offset = 12;
    g.streams[1].components = 1;
    g.streams[2].offset = 16;
    g.streams[2].components = 1;
    g.streams[2].dequantised = true;
    const float coordinate[6] = {0.5f, 0.25f, 1, 0.125f, 0, 0};
    std::copy(coordinate, coordinate + 6, g.streams[2].dequantisation);
    g.groups[0].texCoord[0] = 1;
    g.groups[0].texCoord[1] = 2;
    open({g});
    const boost::intrusive_ptr<collada::IMesh> mesh = build();
    const video::CVertexStreams& streams = *mesh->getMeshBuffer(0)->getVertexStreams();
    // Slot 0 (position) and slot 2 (texture coordinate 1) have records; slot 1 has none.
    EXPECT_EQ(streams.getFlags() & 0x7Cu, 0x4u | 0x10u);
    // The table is indexed by slot and not packed, so the second record is at [2]. The flags
    // checked above use bit slot + 2: slot 0 sets 0x4, slot 2 sets 0x10, and 0x8 stays clear for
    // slot 1.
    const video::CVertexStreams::SDequantisation* table = streams.getDequantisationTable();
    EXPECT_EQ(table[0].Scale, core::vector3d<float>(2, 3, 4));
    EXPECT_EQ(table[0].Offset, core::vector3d<float>(-1, -2, -3));
    EXPECT_EQ(table[2].Scale, core::vector3d<float>(0.5f, 0.25f, 1));
    EXPECT_EQ(table[2].Offset, core::vector3d<float>(0.125f, 0, 0));
}

} // namespace
