#include "engine/collada/CColladaFactory.h"
#include "engine/collada/IMesh.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CVertexStreams.h"
#include "tests/engine/collada/MeshFixture.h"

#include <gtest/gtest.h>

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

} // namespace
