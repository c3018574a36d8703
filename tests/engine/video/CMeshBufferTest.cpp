/*
 * Checks what a clone of a mesh buffer copies and what it shares. The clone gets its own vertex
 * streams object, but the vertex and index buffers behind it are shared. Destroying the two in
 * turn shows, through the reference counts, that each gives back just what it took.
 */
#include "FakeBuffer.h"

#include "engine/video/CDriverBinding.h"
#include "engine/video/CMeshBuffer.h"

#include <gtest/gtest.h>

using namespace vitrel;
using boost::intrusive_ptr;

namespace
{

// The trailing parentheses zero the block. Through the flag it belongs to the buffer, so the
// caller must not free it.
intrusive_ptr<video::IBuffer> ClientBuffer(std::uint32_t size)
{
    auto* block = new std::uint8_t[size]();
    return intrusive_ptr<video::IBuffer>(
        new test::CFakeBuffer(video::EBU_STATIC, size, block, video::IBuffer::EBF_OWNS_DATA));
}

} // namespace

TEST(CMeshBufferTest, CloneCopiesTheStreamsAndSharesTheIndexBuffer)
{
    intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(1u);
    streams->setupStreams(ClientBuffer(24), 1u);
    streams->setVertexCount(2);
    intrusive_ptr<video::IBuffer> indices = ClientBuffer(12);
    const video::CPrimitiveStream primitives(indices, 4, 6, 1, 2, video::EIT_16BIT,
                                             video::EPT_TRIANGLE_STRIP);
    // The false adopts the reference the new object starts with instead of adding one.
    intrusive_ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(streams, primitives, true), false);
    EXPECT_EQ(indices->getReferenceCount(), 3) << "ours, the prototype's and the buffer's";
    // The driver left a binding in the buffer's slot; the copy starts without one.
    *buffer->getDriverBindingSlot() = new video::CDriverBinding(nullptr);

    intrusive_ptr<scene::CMeshBuffer> copy = buffer->clone();
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_NE(copy->getVertexStreams(), streams) << "the streams are cloned";
    EXPECT_EQ(copy->getVertexStreams()->getStreams()[0].Buffer, streams->getStreams()[0].Buffer);
    EXPECT_EQ(copy->getVertexStreams()->getVertexCount(), 2u);
    EXPECT_EQ(copy->getPrimitiveStream().IndexBuffer, indices);
    // The clone adds one to the 3 counted above.
    EXPECT_EQ(indices->getReferenceCount(), 4);
    const video::CPrimitiveStream& p = copy->getPrimitiveStream();
    EXPECT_EQ(p.Offset, 4u);
    EXPECT_EQ(p.IndexCount, 6u);
    EXPECT_EQ(p.VertexStart, 1u);
    EXPECT_EQ(p.VertexEnd, 2u);
    EXPECT_EQ(p.IndexType, video::EIT_16BIT);
    EXPECT_EQ(p.PrimitiveType, video::EPT_TRIANGLE_STRIP);
    EXPECT_TRUE(copy->hasPerSegmentBounds());
    EXPECT_EQ(*copy->getDriverBindingSlot(), nullptr);

    // Each buffer releases its own references, the binding with the first.
    buffer.reset();
    EXPECT_EQ(indices->getReferenceCount(), 3);
    // The first buffer held this same streams object, so just the test's reference is left.
    EXPECT_EQ(streams->getReferenceCount(), 1u);
    copy.reset();
    // The test's and the prototype's references remain, since primitives is still in scope.
    EXPECT_EQ(indices->getReferenceCount(), 2);
    EXPECT_EQ(streams->getReferenceCount(), 1u) << "the copy held its own clone";
}
