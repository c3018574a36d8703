/*
 * Checks how CMesh and SAnimatedMesh hold shared parts, keep their bounding boxes and answer
 * out-of-range indices, with no graphics driver involved. The helpers turn a list of floats into a
 * vertex stream over a fake client buffer, then wrap it in a mesh buffer with a chosen vertex
 * range. Tests keep their own pointer to each shared part, so an expected reference count is that
 * one plus one per mesh holding it. Boxes change only on an explicit set or recalculation, which
 * is why several tests read them both before and after.
 */
#include "engine/scene/CMesh.h"
#include "engine/scene/SAnimatedMesh.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "tests/engine/video/FakeBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vitrel;
using namespace vitrel::scene;
using boost::intrusive_ptr;
using box3 = core::aabbox3d<float>;

namespace
{

/// Vertex streams with positions only, over a client buffer holding `points` (x, y, z each).
intrusive_ptr<video::CVertexStreams> PositionStreams(const std::vector<float>& points)
{
    intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(1u);
    const auto size = static_cast<std::uint32_t>(points.size() * sizeof(float));
    // Ownership of the array passes to the buffer through EBF_OWNS_DATA, so it must not be deleted
    // here.
    auto* block = new std::uint8_t[size]();
    std::memcpy(block, points.data(), size);
    intrusive_ptr<video::IBuffer> buffer(
        new test::CFakeBuffer(video::EBU_STATIC, size, block, video::IBuffer::EBF_OWNS_DATA));
    streams->setupStreams(buffer, 1u);
    // Three floats make one vertex: the nine floats of the box test give 3 vertices in 36 bytes.
    streams->setVertexCount(static_cast<std::uint32_t>(points.size() / 3));
    return streams;
}

// Twelve zeroed bytes hold six 16-bit indices, all naming vertex 0. The box tests still expect
// other vertices to count, so boxes must come from the vertex range and not from the indices.
intrusive_ptr<video::IBuffer> IndexBuffer()
{
    auto* block = new std::uint8_t[12]();
    return intrusive_ptr<video::IBuffer>(
        new test::CFakeBuffer(video::EBU_STATIC, 12, block, video::IBuffer::EBF_OWNS_DATA));
}

/// A triangle-list buffer over vertices [start, end) of `points`.
intrusive_ptr<CMeshBuffer> Buffer(const std::vector<float>& points, std::uint32_t start, std::uint32_t end)
{
    video::CPrimitiveStream primitives(IndexBuffer(), 0, 6, start, end, video::EIT_16BIT,
                                       video::EPT_TRIANGLES);
    // The trailing false adopts the reference a new CMeshBuffer starts with. Adding another would
    // leave each count one too high and the buffer would outlive its last holder.
    return intrusive_ptr<CMeshBuffer>(new CMeshBuffer(PositionStreams(points), primitives, false), false);
}

/// A renderer without a driver: technique 0 with one pass, technique 1 with two.
intrusive_ptr<video::CMaterialRenderer> Renderer()
{
    video::CMaterialRenderer::SPassDesc pass{video::detail::renderpass::SRenderState(), nullptr};
    return video::CMaterialRenderer::allocate(nullptr, 0, "solid", {{"one", {pass}}, {"two", {pass, pass}}});
}

/// A mesh whose own box is `box`.
intrusive_ptr<IMesh> MeshWithBox(const box3& box)
{
    intrusive_ptr<CMesh> mesh(new CMesh());
    mesh->setBoundingBox(box);
    return mesh;
}

} // namespace

TEST(MeshTest, NewMeshAndItsOutOfRangeAnswers)
{
    // The raw pointer lets the count be read before a smart pointer raises it. A CMesh starts at
    // 0, unlike a CMeshBuffer, so it is wrapped without the false argument.
    auto* raw = new CMesh();
    EXPECT_EQ(raw->getReferenceCount(), 0);
    intrusive_ptr<CMesh> mesh(raw);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    EXPECT_EQ(mesh->getBoundingBox(), box3(-1, -1, -1, 1, 1, 1));
    EXPECT_EQ(mesh->getUserProperty(), nullptr);

    // A null buffer is dropped without creating an entry, so later indices do not shift.
    mesh->addMeshBuffer(nullptr, nullptr, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    intrusive_ptr<CMeshBuffer> buffer = Buffer({0, 0, 0}, 0, 1);
    mesh->addMeshBuffer(buffer, nullptr, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getMeshBuffer(0), buffer);
    EXPECT_EQ(mesh->getMaterial(0), nullptr);
    EXPECT_EQ(mesh->getMaterialVertexAttributeMap(0), nullptr);
    EXPECT_EQ(mesh->getMeshBuffer(1), nullptr);
    EXPECT_EQ(mesh->getMaterial(1), nullptr);
    EXPECT_EQ(mesh->getMaterialVertexAttributeMap(1), nullptr);
    // Setting a material past the end must neither fail nor grow the list.
    mesh->setMaterial(1, nullptr, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getBoundingBox(), box3(-1, -1, -1, 1, 1, 1)) << "adding leaves the box alone";

    mesh->clear();
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    EXPECT_EQ(buffer->getReferenceCount(), 1);
    // With no buffers left the result is the zero box, not the -1 to 1 box of a new mesh.
    mesh->recalculateBoundingBox();
    EXPECT_EQ(mesh->getBoundingBox(), box3(0, 0, 0, 0, 0, 0));
}

TEST(MeshTest, MaterialsAndMapsAreHeldPerEntry)
{
    intrusive_ptr<video::CMaterialRenderer> renderer = Renderer();
    intrusive_ptr<video::CMaterial> first = video::CMaterial::allocate(renderer, "first", 0);
    intrusive_ptr<video::CMaterial> second = video::CMaterial::allocate(renderer, "second", 1);
    intrusive_ptr<video::CMaterialVertexAttributeMap> map =
        video::CMaterialVertexAttributeMap::allocate(renderer);
    intrusive_ptr<CMeshBuffer> buffer = Buffer({0, 0, 0}, 0, 1);

    intrusive_ptr<CMesh> mesh(new CMesh());
    mesh->addMeshBuffer(buffer, first, map);
    EXPECT_EQ(mesh->getMaterial(0), first);
    EXPECT_EQ(mesh->getMaterialVertexAttributeMap(0), map);
    EXPECT_EQ(first->getReferenceCount(), 2);
    EXPECT_EQ(map->getReferenceCount(), 2);

    // Material and map are replaced together: passing a null map releases the old one instead of
    // keeping it.
    mesh->setMaterial(0, second, nullptr);
    EXPECT_EQ(mesh->getMaterial(0), second);
    EXPECT_EQ(mesh->getMaterialVertexAttributeMap(0), nullptr);
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(map->getReferenceCount(), 1);
    mesh->setMaterial(0, second, map); // the material it holds already stays alive
    EXPECT_EQ(second->getReferenceCount(), 2);

    // Three holders are expected for the material and the map: the local pointer, the mesh and its
    // clone.
    intrusive_ptr<IMesh> copy = mesh->clone();
    EXPECT_EQ(copy->getMaterial(0), second);
    EXPECT_EQ(second->getReferenceCount(), 3);
    EXPECT_EQ(map->getReferenceCount(), 3);
    copy.reset();
    mesh.reset();
    EXPECT_EQ(second->getReferenceCount(), 1);
    EXPECT_EQ(map->getReferenceCount(), 1);
    EXPECT_EQ(buffer->getReferenceCount(), 1);
}

TEST(MeshTest, BoxMergesTheVertexRangesOfEveryBuffer)
{
    intrusive_ptr<CMesh> mesh(new CMesh());
    // Vertex 0 lies outside the first buffer's range and must not count.
    mesh->addMeshBuffer(Buffer({-100, 0, 0, 1, 2, 3, -1, 0, 5}, 1, 3), nullptr, nullptr);
    mesh->addMeshBuffer(Buffer({4, -6, 0}, 0, 1), nullptr, nullptr);
    // Its one vertex would push the maximum to 7 on each axis if the empty range were ignored.
    mesh->addMeshBuffer(Buffer({7, 7, 7}, 0, 0), nullptr, nullptr); // empty range: the zero box
    mesh->recalculateBoundingBox();
    // The first buffer spans (-1, 0, 3) to (1, 2, 5) and the second adds the point (4, -6, 0). The
    // zero box of the third already lies inside the merged result, so it changes nothing.
    EXPECT_EQ(mesh->getBoundingBox(), box3(-1, -6, 0, 4, 2, 5));

    mesh->clear();
    EXPECT_EQ(mesh->getBoundingBox(), box3(-1, -6, 0, 4, 2, 5)) << "clearing keeps the box";
}

TEST(MeshTest, CloneSharesTheSameBufferObjects)
{
    intrusive_ptr<CMesh> mesh(new CMesh());
    intrusive_ptr<CMeshBuffer> first = Buffer({0, 0, 0}, 0, 1);
    intrusive_ptr<CMeshBuffer> second = Buffer({1, 1, 1}, 0, 1);
    mesh->addMeshBuffer(first, nullptr, nullptr);
    mesh->addMeshBuffer(second, nullptr, nullptr);
    // This box does not match the vertices, which span 0 to 1, so finding it on the clone shows
    // that it was copied and not recomputed.
    mesh->setBoundingBox(box3(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(first->getReferenceCount(), 2);

    intrusive_ptr<IMesh> copy = mesh->clone();
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getMeshBufferCount(), 2u);
    EXPECT_EQ(copy->getMeshBuffer(0).get(), first.get());
    EXPECT_EQ(copy->getMeshBuffer(1).get(), second.get());
    EXPECT_EQ(first->getReferenceCount(), 3);
    EXPECT_EQ(second->getReferenceCount(), 3);
    EXPECT_EQ(copy->getBoundingBox(), box3(1, 2, 3, 4, 5, 6));
    copy.reset();
    mesh.reset();
    EXPECT_EQ(first->getReferenceCount(), 1);
}

TEST(AnimatedMeshTest, WithoutFramesEverythingIsEmpty)
{
    // A null first mesh adds no frame, leaving the per-buffer calls below without a frame 0 to
    // answer from.
    auto* raw = new SAnimatedMesh(nullptr);
    EXPECT_EQ(raw->getReferenceCount(), 0);
    intrusive_ptr<SAnimatedMesh> animated(raw);
    EXPECT_EQ(animated->getFrameCount(), 0u);
    EXPECT_EQ(animated->getMesh(0), nullptr);
    EXPECT_EQ(animated->getMeshBufferCount(), 0u);
    EXPECT_EQ(animated->getMeshBuffer(0), nullptr);
    EXPECT_EQ(animated->getMaterial(0), nullptr);
    EXPECT_EQ(animated->getMaterialVertexAttributeMap(0), nullptr);
    animated->setMaterial(0, nullptr, nullptr);
    EXPECT_EQ(animated->getBoundingBox(), box3(0, 0, 0, 0, 0, 0));
    EXPECT_EQ(animated->getMeshType(), EAMT_UNKNOWN);
}

TEST(AnimatedMeshTest, FramesMergeTheirBoxesAndFrameZeroHoldsTheBuffers)
{
    intrusive_ptr<CMesh> frame0(new CMesh());
    frame0->addMeshBuffer(Buffer({0, 0, 0}, 0, 1), nullptr, nullptr);
    frame0->setBoundingBox(box3(0, 0, 0, 1, 1, 1));
    intrusive_ptr<IMesh> frame1 = MeshWithBox(box3(-2, 0, 0, 0, 3, 0));

    intrusive_ptr<SAnimatedMesh> animated(new SAnimatedMesh(frame0));
    EXPECT_EQ(animated->getBoundingBox(), box3(0, 0, 0, 1, 1, 1));
    // The null frame is skipped, so frame1 gets index 1 and the count ends at 2.
    animated->addMesh(nullptr);
    animated->addMesh(frame1);
    EXPECT_EQ(animated->getFrameCount(), 2u);
    EXPECT_EQ(animated->getBoundingBox(), box3(0, 0, 0, 1, 1, 1)) << "adding leaves the box alone";
    // Merging uses the box stored in each frame: frame1 has no buffers, yet its box widens the
    // result to x = -2 and y = 3.
    animated->recalculateBoundingBox();
    EXPECT_EQ(animated->getBoundingBox(), box3(-2, 0, 0, 1, 3, 1));

    EXPECT_EQ(animated->getMesh(0), frame0);
    // The extra arguments do not affect which frame is returned; the first one alone selects it.
    EXPECT_EQ(animated->getMesh(1, 0, 5, 9), frame1);
    EXPECT_EQ(animated->getMesh(2), nullptr);
    EXPECT_EQ(animated->getMesh(-1), nullptr);
    EXPECT_EQ(animated->getMeshBufferCount(), 1u);
    EXPECT_EQ(animated->getMeshBuffer(0), frame0->getMeshBuffer(0));

    intrusive_ptr<IMesh> copy = animated->clone();
    // The cast holds no reference of its own, so the pointer is valid only until copy is reset.
    auto* copied = static_cast<SAnimatedMesh*>(copy.get());
    EXPECT_EQ(copied->getFrameCount(), 2u);
    EXPECT_EQ(copied->getMesh(1), frame1);
    // Frames are shared, not duplicated: the local pointer, the original and the clone each hold
    // frame1.
    EXPECT_EQ(frame1->getReferenceCount(), 3);
    EXPECT_EQ(copied->getBoundingBox(), box3(-2, 0, 0, 1, 3, 1));
    copy.reset();
    animated.reset();
    EXPECT_EQ(frame0->getReferenceCount(), 1);
    EXPECT_EQ(frame1->getReferenceCount(), 1);
}
