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
    boost::intrusive_ptr<IBuffer> vertices = buffer->VertexBuffer;
    buffer->MappedVertices = static_cast<std::uint8_t*>(vertices->map(EBMA_CLIENT_WRITE));
    ASSERT_NE(buffer->MappedVertices, nullptr);
    EXPECT_TRUE(vertices->isMapped());
    buffer->drop();
    EXPECT_FALSE(vertices->isMapped());
}

} // namespace
