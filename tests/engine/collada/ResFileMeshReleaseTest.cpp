#include "engine/collada/CColladaFactory.h"
#include "engine/collada/IMesh.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CVertexStreams.h"
#include "tests/engine/collada/MeshFixture.h"

#include "tests/engine/video/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;

using ResFileMeshReleaseTest = test::MeshFixture;

TEST_F(ResFileMeshReleaseTest, BuffersStillUsedForgetTheImageWhenTheFileGoes)
{
    open({test::triangleGeometry()});
    collada::CResFile* file = m_database.getResFile();
    ASSERT_NE(file, nullptr);
    boost::intrusive_ptr<collada::IMesh> mesh = collada::CColladaDatabase::DefaultFactory.createGeometry(
        m_database, m_driver.get(), m_database.getGeometry("tri"));
    ASSERT_NE(mesh, nullptr);
    const boost::intrusive_ptr<scene::CMeshBuffer> shared = mesh->getMeshBuffer(0);
    const boost::intrusive_ptr<video::IBuffer> indices = shared->getPrimitiveStream().IndexBuffer;
    const boost::intrusive_ptr<video::IBuffer> vertices = shared->getVertexStreams()->getStreams()[0].Buffer;
    ASSERT_NE(indices->getData(), nullptr); // over the image's memory
    EXPECT_EQ(indices->getSize(), 6u);
    EXPECT_EQ(vertices->getSize(), 36u);
    EXPECT_EQ(shared->getReferenceCount(), 3); // the file's group slot, the mesh, this test
    // The vertex buffer reached graphics storage; the index buffer lives in client memory only.
    static_cast<test::CRecordingBuffer*>(vertices.get())->bindImpl(false);

    m_database = collada::CColladaDatabase();
    EXPECT_EQ(m_manager->getResFileCount(), 1u); // the mesh's handle keeps the file
    mesh.reset();                                // the last handle: the file is unloaded
    EXPECT_EQ(m_manager->getResFileCount(), 0u);
    EXPECT_EQ(indices->getData(), nullptr);
    EXPECT_EQ(indices->getSize(), 0u);
    EXPECT_EQ(vertices->getData(), nullptr);
    EXPECT_EQ(vertices->getSize(), 36u);       // its storage keeps the size
    EXPECT_EQ(shared->getReferenceCount(), 1); // the slot let go of it as it stands
    EXPECT_EQ(shared->getPrimitiveStream().IndexBuffer, indices);
}

// Releasing removable data: the skin bit leaves the geometry alone; the geometry bit makes its
// buffers independent of the image (storage keeps its size and forgets the memory, a client copy
// becomes the buffer's own, logged), clears the record's data cells and frees the block whose
// flag word shares the bit.
TEST_F(ResFileMeshReleaseTest, RemovableGeometryDataLeavesTheImage)
{
    open(
        {test::triangleGeometry()}, [](testsupport::VdaeWriter& w) { w.block(1, 8); },
        [](testsupport::VdaeWriter&, std::vector<std::uint8_t>&) {});
    collada::CResFile* file = m_database.getResFile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getFile().getBlockCount(), 1u);
    boost::intrusive_ptr<collada::IMesh> mesh = collada::CColladaDatabase::DefaultFactory.createGeometry(
        m_database, m_driver.get(), m_database.getGeometry("tri"));
    ASSERT_NE(mesh, nullptr);
    const boost::intrusive_ptr<scene::CMeshBuffer> shared = mesh->getMeshBuffer(0);
    const boost::intrusive_ptr<video::IBuffer> indices = shared->getPrimitiveStream().IndexBuffer;
    const boost::intrusive_ptr<video::IBuffer> vertices = shared->getVertexStreams()->getStreams()[0].Buffer;
    static_cast<test::CRecordingBuffer*>(vertices.get())->bindImpl(false);
    const void* imageIndices = indices->getData();
    ASSERT_NE(imageIndices, nullptr);

    collada::SMesh* record = m_database.getGeometry("tri")->Mesh.get();
    const auto vertexCell = [record]() -> std::uint32_t
    {
        return record->getInterleaved() ? record->getInterleaved()->Data.raw()
                                        : record->getStreams()[0].Data.raw();
    };
    ASSERT_NE(vertexCell(), 0u);

    file->releaseRemovableBuffer(2);
    EXPECT_NE(vertexCell(), 0u);
    EXPECT_EQ(indices->getData(), imageIndices);
    EXPECT_EQ(file->getFile().getBlockCount(), 1u);

    test::LogCapture log;
    file->releaseRemovableBuffer(1);
    EXPECT_EQ(vertexCell(), 0u);
    EXPECT_EQ(record->Groups.get()[0].Indices.raw(), 0u);
    EXPECT_EQ(vertices->getData(), nullptr);
    EXPECT_EQ(vertices->getSize(), 36u);
    ASSERT_NE(indices->getData(), nullptr);
    EXPECT_NE(indices->getData(), imageIndices);
    EXPECT_TRUE(indices->getFlags() & video::IBuffer::EBF_OWNS_DATA);
    const std::uint16_t expected[3] = {0, 1, 2};
    EXPECT_EQ(std::memcmp(indices->getData(), expected, sizeof expected), 0);
    EXPECT_EQ(log.only(), "Buffer released is not in VRAM");
    EXPECT_EQ(file->getFile().getBlockCount(), 0u);
}

} // namespace
