#include "DriverTestUtil.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/video/CDriverBinding.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using namespace vitrel::video;
using test::CRecordingNullDriver;

constexpr std::uint32_t PositionAndColour = (1u << EVA_POSITION) | (1u << EVA_COLOR0);

/// Position (3 floats) and colour (4 bytes): a 16-byte interleaved vertex.
boost::intrusive_ptr<CVertexStreams> makeStreams()
{
    boost::intrusive_ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << EVA_COLOR0);
    SVertexStream* position = streams->getStream(EVA_POSITION);
    position->ValueType = EVAVT_FLOAT;
    position->ComponentCount = 3;
    SVertexStream* colour = streams->getStream(EVA_COLOR0);
    colour->ValueType = EVAVT_UBYTE;
    colour->ComponentCount = 4;
    return streams;
}

class ProcessBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scratch area exists only once the engine's initialisation step made it; without it
        // every request takes the excess path and no block is handed out twice.
        core::initProcessBufferHeap(true);
        driver.reset(new CRecordingNullDriver());
        driver->initImplementationDependentData();
    }
    void TearDown() override { driver->clearImplementationDependentData(); }

    boost::intrusive_ptr<CRecordingNullDriver> driver;
};

TEST_F(ProcessBufferTest, ScratchEmptyRangesAreRefusedWithoutTouchingThePool)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    struct Case
    {
        std::uint32_t start, end, mask;
    };
    // An end below the start is an empty range too.
    for (const Case& c : {Case{5, 5, PositionAndColour}, Case{9, 3, PositionAndColour}, Case{0, 4, 0}})
    {
        EXPECT_EQ(driver->getProcessBuffer(EPBT_SCRATCH, c.start, c.end, c.mask, streams, nullptr, false),
                  EDAR_EMPTY);
        EXPECT_EQ(driver->getProcessBufferPoolSize(), 1u);
        EXPECT_EQ(streams->getStream(EVA_POSITION)->Buffer, nullptr);
    }
}

TEST_F(ProcessBufferTest, ScratchBufferIsAttachedFilledAndGivenBack)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    ASSERT_EQ(driver->getProcessBuffer(EPBT_SCRATCH, 10, 14, PositionAndColour, streams, nullptr, false),
              EDAR_SUCCESS);
    EXPECT_EQ(driver->getProcessBufferPoolSize(), 0u);
    const SVertexStream* position = streams->getStream(EVA_POSITION);
    const SVertexStream* colour = streams->getStream(EVA_COLOR0);
    ASSERT_NE(position->Buffer, nullptr);
    EXPECT_EQ(position->Buffer, colour->Buffer);
    EXPECT_EQ(position->Buffer->getSize(), 4u * 16u);
    EXPECT_EQ(position->Stride, 16);
    // Vertex 10 lies at the block's first byte; its colour 12 bytes on.
    EXPECT_EQ(position->Offset + 10u * 16u, 0u);
    EXPECT_EQ(colour->Offset + 10u * 16u, 12u);
    ASSERT_NE(position->Buffer->getData(), nullptr);
    void* const firstBlock = position->Buffer->getData();
    EXPECT_FALSE(position->Buffer->getFlags() & IBuffer::EBF_OWNS_DATA);

    // A second request while the pool is empty makes a new pooled buffer first.
    boost::intrusive_ptr<CVertexStreams> other = makeStreams();
    ASSERT_EQ(driver->getProcessBuffer(EPBT_SCRATCH, 0, 2, 1u << EVA_POSITION, other, nullptr, false),
              EDAR_SUCCESS);
    EXPECT_NE(other->getStream(EVA_POSITION)->Buffer, position->Buffer);

    boost::intrusive_ptr<IBuffer> used = position->Buffer;
    driver->releaseProcessBuffer(EPBT_SCRATCH, streams, 10, 0, nullptr);
    EXPECT_EQ(driver->getProcessBufferPoolSize(), 0u);
    driver->releaseProcessBuffer(EPBT_SCRATCH, other, 0, 1u << EVA_POSITION, nullptr);
    driver->releaseProcessBuffer(EPBT_SCRATCH, streams, 10, PositionAndColour, nullptr);
    EXPECT_EQ(driver->getProcessBufferPoolSize(), 2u);
    EXPECT_EQ(streams->getStream(EVA_POSITION)->Buffer, nullptr);
    // The offsets are back at their places inside one vertex.
    EXPECT_EQ(position->Offset, 0u);
    EXPECT_EQ(colour->Offset, 12u);
    EXPECT_EQ(used->getSize(), 0u);
    EXPECT_EQ(used->getData(), nullptr);
    // Both scratch blocks went back: the stack-like heap hands out the first one's place again.
    char* again = core::allocProcessBuffer(64);
    EXPECT_EQ(again, firstBlock);
    core::releaseProcessBuffer(again);
}

TEST_F(ProcessBufferTest, BindingKeepsItsBufferForTheSameRange)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    CDriverBinding* binding = nullptr;
    ASSERT_EQ(driver->getProcessBuffer(EPBT_BINDING, 0, 8, PositionAndColour, streams, &binding, true),
              EDAR_SUCCESS);
    ASSERT_NE(binding, nullptr);
    const void* block = binding->ProcessBuffer->getData();
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(binding->ProcessBuffer->getFlags() & IBuffer::EBF_OWNS_DATA);
    EXPECT_EQ(binding->ProcessBuffer->getSize(), 8u * 16u);

    // The same request is answered from the binding, without a new block.
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 0, 8, PositionAndColour, streams, &binding, false),
              EDAR_SUCCESS);
    EXPECT_EQ(binding->ProcessBuffer->getData(), block);
    EXPECT_EQ(streams->getStream(EVA_COLOR0)->Buffer, binding->ProcessBuffer);

    // Another range without allocation is a mismatch; with allocation it gets a new block.
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 0, 4, PositionAndColour, streams, &binding, false),
              EDAR_MISMATCH);
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 0, 4, PositionAndColour, streams, &binding, true),
              EDAR_SUCCESS);
    EXPECT_EQ(binding->ProcessBuffer->getSize(), 4u * 16u);

    // A scratch request through a binding that holds data is refused.
    EXPECT_EQ(driver->getProcessBuffer(EPBT_SCRATCH, 0, 4, PositionAndColour, streams, &binding, false),
              EDAR_FAILED);

    // An empty range leaves the binding without data.
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 3, 3, PositionAndColour, streams, &binding, true),
              EDAR_FAILED);
    EXPECT_EQ(binding->ProcessBuffer, nullptr);
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 0, 2, PositionAndColour, streams, &binding, false),
              EDAR_FAILED);

    // The binding's destructor gives its buffer back.
    ASSERT_EQ(driver->getProcessBuffer(EPBT_BINDING, 0, 2, PositionAndColour, streams, &binding, true),
              EDAR_SUCCESS);
    boost::intrusive_ptr<IBuffer> kept = binding->ProcessBuffer;
    delete binding;
    EXPECT_EQ(kept->getData(), nullptr);
    EXPECT_EQ(kept->getSize(), 0u);
}

TEST_F(ProcessBufferTest, BindingReleaseWithStreamsFreesTheBlock)
{
    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    CDriverBinding* binding = nullptr;
    ASSERT_EQ(driver->getProcessBuffer(EPBT_BINDING, 2, 6, 1u << EVA_POSITION, streams, &binding, true),
              EDAR_SUCCESS);
    driver->releaseProcessBuffer(EPBT_BINDING, streams, 2, 1u << EVA_POSITION, binding);
    EXPECT_EQ(streams->getStream(EVA_POSITION)->Buffer, nullptr);
    EXPECT_EQ(streams->getStream(EVA_POSITION)->Offset, 0u);
    EXPECT_FALSE(binding->hasData());
    delete binding;
}

/// Compile data that places every mesh in one batch from vertex 10 on.
class CCompiled : public IVideoDriver::ICompileData
{
public:
    bool getBatchVertices(std::uint32_t index, boost::intrusive_ptr<CVertexStreams>& streams,
                          std::uint32_t& firstVertex) const override
    {
        if (index != 3)
            return false;
        streams = Batch;
        firstVertex = 10;
        return true;
    }
    boost::intrusive_ptr<CVertexStreams> Batch;
};

TEST_F(ProcessBufferTest, CompiledBindingPointsTheStreamsIntoTheBatch)
{
    CCompiled compiled;
    compiled.Batch = makeStreams();
    boost::intrusive_ptr<IBuffer> batchBuffer =
        driver->createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, true);
    compiled.Batch->setupStreams(batchBuffer, PositionAndColour);
    const SVertexStream* batchColour = compiled.Batch->getStream(EVA_COLOR0);

    boost::intrusive_ptr<CVertexStreams> streams = makeStreams();
    CDriverBinding* binding = driver->createBinding();
    binding->CompileData = &compiled;
    binding->Index = 3;
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 4, 8, PositionAndColour, streams, &binding, true),
              EDAR_COMPILED);
    const SVertexStream* colour = streams->getStream(EVA_COLOR0);
    EXPECT_EQ(colour->Buffer, batchBuffer);
    // Vertex 4 of the mesh is vertex 10 of the batch: offsets move by 6 vertices.
    const std::uint32_t stride = compiled.Batch->getStreams()->Stride;
    EXPECT_EQ(colour->Offset, batchColour->Offset + 6u * stride);
    EXPECT_EQ(colour->Stride, batchColour->Stride);
    EXPECT_EQ(streams->getFlags() & CVertexStreams::EVSF_HOMOGENEOUS, 0);
    EXPECT_EQ(binding->ProcessBuffer, nullptr);
    // A scratch request is refused while compile data is attached.
    EXPECT_EQ(driver->getProcessBuffer(EPBT_SCRATCH, 0, 4, PositionAndColour, streams, &binding, false),
              EDAR_FAILED);

    binding->Index = 4;
    EXPECT_EQ(driver->getProcessBuffer(EPBT_BINDING, 4, 8, PositionAndColour, streams, &binding, true),
              EDAR_FAILED);
    delete binding;
}

} // namespace
