/*
 * Checks the byte counting, capacity rules, vertex layout and mapping of CAppendMeshBuffer, which
 * collects pieces of geometry for batching. One test reaches the buffers through a null device,
 * whose driver makes them in initImplementationDependentData; the others build one directly on a
 * recording null driver. A layout is made with configureStream for each attribute and then
 * adjustStride, after which fits and advance count pieces in that vertex size. clear only empties
 * the buffer, while reset also ends the mapping and drops the layout.
 */
#include "DriverTestUtil.h"
#include "LogCapture.h"

#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/video/CAppendMeshBuffer.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using namespace vitrel::video;

TEST(CAppendMeshBuffer, DriverMakesTwoClientMemoryBatchBuffersOfTheDeviceSizes)
{
    test::LogCapture log;
    // The hooks are global, so the test copies them before installing its own and puts the copy
    // back at the end; otherwise later tests would create devices with these hooks.
    const SDeviceHooks saved = getDeviceHooks();
    installDeviceHooks();
    SCreationParameters parameters;
    parameters.DriverType = EDT_NULL;
    parameters.AppendVertexSize = 4096;
    parameters.AppendIndexSize = 512;
    IDevice* device = createDeviceEx(parameters);
    ASSERT_NE(device, nullptr);
    IVideoDriver* driver = device->getVideoDriver();
    EXPECT_TRUE(driver->getBatchBuffers().empty());
    EXPECT_EQ(driver->getCurrentBatchBuffer(), nullptr);

    driver->initImplementationDependentData();
    ASSERT_EQ(driver->getBatchBuffers().size(), 2u);
    EXPECT_EQ(driver->getCurrentBatchBuffer(), driver->getBatchBuffers()[0].get());
    for (const auto& buffer : driver->getBatchBuffers())
    {
        // The loop takes each pointer by reference; a copy would itself raise the count to 2. One
        // reference means the driver's list is the only owner.
        EXPECT_EQ(buffer->getReferenceCount(), 1);
        EXPECT_EQ(buffer->VertexCapacity, 4096u);
        EXPECT_EQ(buffer->IndexCapacity, 512u);
        EXPECT_EQ(buffer->VertexSize, 1u);
        EXPECT_EQ(buffer->IndexSize, 2u);
        EXPECT_EQ(buffer->VertexBuffer->getUsage(), EBU_CLIENT_MEMORY);
        EXPECT_EQ(buffer->VertexBuffer->getType(), EBT_VERTEX);
        EXPECT_EQ(buffer->IndexBuffer->getType(), EBT_INDEX);
        // Without driver storage the buffers got client memory of their whole size.
        EXPECT_NE(buffer->VertexBuffer->getData(), nullptr);
        EXPECT_EQ(buffer->VertexBuffer->getSize(), 4096u);
        EXPECT_EQ(buffer->IndexBuffer->getSize(), 512u);
        EXPECT_EQ(buffer->getPrimitiveStream().IndexBuffer, buffer->IndexBuffer);
        EXPECT_EQ(buffer->getPrimitiveStream().IndexType, EIT_16BIT);
        EXPECT_EQ(buffer->getPrimitiveStream().PrimitiveType, EPT_TRIANGLES);
        EXPECT_EQ(buffer->getPrimitiveStream().IndexCount, 0u);
        // Every attribute has a slot; none is configured yet.
        EXPECT_EQ(buffer->getVertexStreams()->getAttributeMask(), EVA_VALID_MASK);
        EXPECT_TRUE(buffer->ConfiguredSlots.empty());
        EXPECT_TRUE(buffer->hasPerSegmentBounds());
    }

    scene::CAppendMeshBuffer& first = *driver->getBatchBuffers()[0];
    first.VertexUsed = 96;
    first.IndexUsed = 12;
    first.clear();
    EXPECT_EQ(first.VertexUsed, 0u);
    EXPECT_EQ(first.IndexUsed, 0u);
    EXPECT_EQ(first.VertexBuffer->getSize(), 4096u);

    // This empties the list that owned the buffers, so the reference taken above must not be used
    // from here on.
    driver->clearImplementationDependentData();
    EXPECT_TRUE(driver->getBatchBuffers().empty());
    EXPECT_EQ(driver->getCurrentBatchBuffer(), nullptr);
    device->drop();
    getDeviceHooks() = saved;
}

TEST(CAppendMeshBuffer, DestructionUnmapsMappedBuffers)
{
    boost::intrusive_ptr<test::CRecordingNullDriver> driver(new test::CRecordingNullDriver());
    scene::CAppendMeshBuffer* buffer =
        new scene::CAppendMeshBuffer(64, 16, driver.get(), EBU_CLIENT_MEMORY, 1u);
    // This second reference keeps the vertex buffer alive after the append buffer is destroyed, so
    // its mapped state can still be asked for.
    boost::intrusive_ptr<IBuffer> vertices = buffer->VertexBuffer;
    buffer->MappedVertices = static_cast<std::uint8_t*>(vertices->map(EBMA_CLIENT_WRITE));
    ASSERT_NE(buffer->MappedVertices, nullptr);
    EXPECT_TRUE(vertices->isMapped());
    buffer->drop();
    EXPECT_FALSE(vertices->isMapped());
}

} // namespace

namespace
{

using namespace vitrel;
using namespace vitrel::video;

struct SAppendFixture
{
    // Declared before the buffer because members are built in this order and the buffer's
    // initialiser uses the driver.
    boost::intrusive_ptr<test::CRecordingNullDriver> driver{new test::CRecordingNullDriver()};
    boost::intrusive_ptr<scene::CAppendMeshBuffer> buffer;
    // Passing false adopts the reference that new already gave instead of adding a second, which
    // would keep the buffer from being freed. The default mask gives every attribute a slot; tests
    // that only count bytes pass bit 0 alone.
    SAppendFixture(std::uint32_t vertexBytes, std::uint32_t indexBytes, std::uint32_t mask = EVA_VALID_MASK)
        : buffer(new scene::CAppendMeshBuffer(vertexBytes, indexBytes, driver.get(), EBU_CLIENT_MEMORY, mask),
                 false)
    {
    }
};

struct SFitsCase
{
    const char* Name;
    // Capacities, the vertex size and the used amounts are in bytes; Vertices and Triangles are
    // the counts of the piece to add.
    std::uint32_t VertexCapacity, IndexCapacity, VertexSize, VertexUsed, IndexUsed, Vertices, Triangles;
    bool Fits;
};

TEST(CAppendMeshBuffer, FitsRuleTable)
{
    const SFitsCase cases[] = {
        // 16-bit vertex numbers: exactly 65535 minus the current vertices fits, one more does not,
        // though the bytes would allow it.
        {"vertex numbers at the limit", 1u << 24, 1024, 4, 4 * 100, 0, 65435, 1, true},
        {"vertex numbers one past", 1u << 24, 1024, 4, 4 * 100, 0, 65436, 1, false},
        // Byte room for vertices: 40 bytes left of stride 12 hold 3 vertices.
        {"vertex bytes exact", 120, 1024, 12, 80, 0, 3, 1, true},
        {"vertex bytes one short", 115, 1024, 12, 80, 0, 3, 1, false},
        // Index room: 60 bytes of 2-byte indices hold 30 indices, i.e. 10 triangles.
        {"index bytes exact", 1024, 72, 4, 0, 12, 3, 10, true},
        {"index bytes one short", 1024, 72, 4, 0, 14, 3, 10, false},
        {"empty piece", 8, 6, 4, 8, 6, 0, 0, true},
    };
    for (const SFitsCase& c : cases)
    {
        SCOPED_TRACE(c.Name);
        SAppendFixture f(c.VertexCapacity, c.IndexCapacity, 1u);
        // Writing the fields directly skips the layout calls, since the rule needs only these
        // numbers: 400 used bytes at a size of 4 make 100 current vertices, and 100 + 65435 is
        // 65535.
        f.buffer->VertexSize = c.VertexSize;
        f.buffer->VertexUsed = c.VertexUsed;
        f.buffer->IndexUsed = c.IndexUsed;
        EXPECT_EQ(f.buffer->fits(c.Vertices, c.Triangles), c.Fits);
    }
}

TEST(CAppendMeshBuffer, PieceLargerThanAnEmptyBufferNeverFits)
{
    SAppendFixture f(240, 60, 1u);
    f.buffer->VertexSize = 12; // 20 vertices, 10 triangles
    EXPECT_TRUE(f.buffer->fitsEmpty(20, 10));
    EXPECT_FALSE(f.buffer->fitsEmpty(21, 1));
    EXPECT_FALSE(f.buffer->fitsEmpty(3, 11));
    SAppendFixture big(1u << 24, 1u << 20, 1u);
    big.buffer->VertexSize = 4;
    EXPECT_TRUE(big.buffer->fitsEmpty(65535, 1));
    // 65536 vertices of 4 bytes are 256 KiB and would go into the 16 MiB buffer, so only the
    // 16-bit vertex numbers refuse them.
    EXPECT_FALSE(big.buffer->fitsEmpty(65536, 1));
}

TEST(CAppendMeshBuffer, AdvanceCountsWholeVerticesAndTriangles)
{
    SAppendFixture f(4096, 1024, 1u);
    f.buffer->VertexSize = 12;
    f.buffer->advance(4, 2);
    EXPECT_EQ(f.buffer->VertexUsed, 48u);
    EXPECT_EQ(f.buffer->IndexUsed, 12u);
    f.buffer->advance(3, 1);
    EXPECT_EQ(f.buffer->VertexUsed, 84u);
    EXPECT_EQ(f.buffer->IndexUsed, 18u);
    // Vertex numbers wrap at 16 bits; the used bytes never shrink.
    f.buffer->VertexSize = 1;
    f.buffer->VertexUsed = 65530;
    // 65530 + 10 is 65540, which is 4 in 16 bits; the count stays at 65530 instead of falling back
    // to 4, where the next piece would overwrite earlier vertices.
    f.buffer->advance(10, 0);
    EXPECT_EQ(f.buffer->VertexUsed, 65530u);
}

TEST(CAppendMeshBuffer, LayoutIsInterleavedInTheVertexBufferAndResetForgetsIt)
{
    SAppendFixture f(4096, 1024);
    SVertexStream* slots = f.buffer->getVertexStreams()->getStreams();
    const std::uint8_t position = 0;
    const std::uint8_t normal = 17; // slots follow attribute order with every bit set
    ASSERT_EQ(slots[normal].Attribute, EVA_NORMAL);
    f.buffer->configureStream(position, 0, EVAVT_FLOAT, 3);
    f.buffer->configureStream(normal, 12, EVAVT_FLOAT, 3);
    f.buffer->configureStream(normal, 12, EVAVT_FLOAT, 3); // listed twice, harmless
    // The stride is known only once the attributes are placed, here two of three floats, 12 + 12
    // bytes. This call writes it into the configured slots, so it has to follow the last
    // configureStream.
    f.buffer->adjustStride(24);
    EXPECT_EQ(f.buffer->ConfiguredSlots, (std::vector<std::uint8_t>{0, 17, 17}));
    EXPECT_EQ(f.buffer->VertexSize, 24u);
    EXPECT_EQ(slots[normal].Buffer, f.buffer->VertexBuffer);
    EXPECT_EQ(slots[normal].Offset, 12u);
    EXPECT_EQ(slots[normal].Stride, 24u);
    EXPECT_EQ(slots[position].Stride, 24u);
    EXPECT_TRUE(f.buffer->getVertexStreams()->getFlags() & CVertexStreams::EVSF_HOMOGENEOUS);

    f.buffer->advance(5, 1);
    boost::intrusive_ptr<IBuffer> other =
        f.driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 480, nullptr, true);
    // The copy keeps only the configured attributes, with their offsets and stride, and points
    // them at the given buffer. Its vertex count comes from the used bytes, 120 / 24 = 5, and not
    // from the 480 bytes of the new buffer, which would give 20.
    boost::intrusive_ptr<CVertexStreams> copy = f.buffer->allocateConfiguredVertexStreams(other);
    EXPECT_EQ(copy->getVertexCount(), 5u);
    EXPECT_EQ(copy->getAttributeMask(), (1u << EVA_POSITION) | (1u << EVA_NORMAL));
    const SVertexStream* n = copy->getStream(EVA_NORMAL);
    // getStream answers a missing attribute with the end pointer, so this must hold before n is
    // read.
    ASSERT_NE(n, copy->getStreamsEnd());
    EXPECT_EQ(n->Buffer, other);
    EXPECT_EQ(n->Offset, 12u);
    EXPECT_EQ(n->Stride, 24u);
    EXPECT_EQ(n->ComponentCount, 3u);

    f.buffer->MappedVertices = static_cast<std::uint8_t*>(f.buffer->VertexBuffer->map(EBMA_CLIENT_WRITE));
    f.buffer->clear(); // keeps the mapping
    EXPECT_NE(f.buffer->MappedVertices, nullptr);
    f.buffer->advance(2, 1);
    f.buffer->reset();
    EXPECT_EQ(f.buffer->MappedVertices, nullptr);
    EXPECT_FALSE(f.buffer->VertexBuffer->isMapped());
    EXPECT_EQ(f.buffer->VertexUsed, 0u);
    EXPECT_EQ(f.buffer->IndexUsed, 0u);
    EXPECT_TRUE(f.buffer->ConfiguredSlots.empty());
    EXPECT_EQ(slots[normal].Buffer, nullptr);
    EXPECT_EQ(slots[position].Buffer, nullptr);
    // A layout storing nothing keeps a vertex size users can divide by.
    f.buffer->adjustStride(0);
    EXPECT_EQ(f.buffer->VertexSize, 1u);
}

} // namespace
