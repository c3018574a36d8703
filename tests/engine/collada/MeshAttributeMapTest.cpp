#include "engine/collada/CColladaFactory.h"
#include "engine/collada/CResFile.h"
#include "engine/collada/IMesh.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SMaterial.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "tests/engine/collada/MeshFixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace vitrel;
using boost::intrusive_ptr;
using testsupport::VdaePassInputs;
using testsupport::VdaeTechniqueInputs;

/// A mesh of position and texture-coordinate streams; a renderer with technique "main" of two
/// passes and "alt" of one; and a bound-material record whose OpenGL ES 2 list (family 2) is
/// given by the test.
class MeshAttributeMapTest : public test::MeshFixture
{
protected:
    void openWith(const std::vector<VdaeTechniqueInputs>& gles2)
    {
        testsupport::VdaeGeometry g = test::triangleGeometry();
        g.stride = 20;
        g.vertexData.assign(60, 0);
        g.streams.resize(2);
        g.streams[1].offset = 12;
        g.streams[1].components = 2;
        g.groups[0].texCoord[0] = 1;
        // The root's list head (word 8) leads the test to the record; it is cleared once loaded so
        // that the record joins the list only as the factory links it.
        open(
            {g},
            [&](testsupport::VdaeWriter& w) {
                w.ref(w.root() + 8, testsupport::writeBoundMaterial(w, 0, {{}, {}, gles2}));
            },
            [](testsupport::VdaeWriter&, std::vector<std::uint8_t>&) {});
        m_bound = m_database.getRoot()->InstanceMaterials.get();
        ASSERT_NE(m_bound, nullptr);
        m_database.getRoot()->InstanceMaterials.setRaw(0);
        m_mesh = collada::CColladaDatabase::DefaultFactory.createGeometry(m_database, m_driver.get(),
                                                                          m_database.getGeometry("tri"));
        auto* shaders = static_cast<video::CNullShaderManager*>(m_driver->getShaderManager());
        const intrusive_ptr<video::IShader> shader = shaders->createShader("inputs");
        video::detail::renderpass::SRenderState state;
        auto renderer = video::CMaterialRenderer::allocate(
            m_driver.get(), 1, "effect",
            {{"main", {{state, shader}, {state, shader}}}, {"alt", {{state, shader}}}});
        m_material = video::CMaterial::allocate(renderer, "material", 0);
    }
    void TearDown() override
    {
        m_material.reset();
        m_mesh.reset();
        MeshFixture::TearDown();
    }

    intrusive_ptr<video::CMaterialVertexAttributeMap> make(bool rebuild = false)
    {
        return collada::CColladaDatabase::DefaultFactory.createMaterialVertexAttributeMap(
            m_database, m_bound, m_mesh, m_material, 0, rebuild);
    }
    static std::uint8_t entry(const video::CMaterialVertexAttributeMap& map, std::uint8_t technique,
                              std::uint8_t pass, std::uint32_t shaderAttribute)
    {
        return map.getMaps(technique)[pass]->getEntry(shaderAttribute);
    }

    collada::SInstanceMaterial* m_bound = nullptr;
    intrusive_ptr<collada::IMesh> m_mesh;
    intrusive_ptr<video::CMaterial> m_material;
};

// The list of the driver's family fills the passes of the techniques the renderer knows; its
// passes stop at the technique's pass count; every pass left out shares one identity map.
TEST_F(MeshAttributeMapTest, TheFamilyListFillsThePassesItNames)
{
    // main: pass 0 feeds shader attribute 3 from TexCoord0, pass 1 lists nothing, and a third
    // pass the renderer lacks; "none" is no technique of the renderer.
    openWith({{"main", {VdaePassInputs{{3, 1}}, VdaePassInputs{}, VdaePassInputs{{4, 0}}}},
              {"none", {VdaePassInputs{{5, 0}}}}});
    m_driver->Type = 0;
    EXPECT_FALSE(make()); // the null driver is of no family

    m_driver->Type = 8;
    test::LogCapture log;
    const intrusive_ptr<video::CMaterialVertexAttributeMap> map = make();
    ASSERT_TRUE(map);
    EXPECT_TRUE(log.entries.empty()) << log.entries[0].text;
    EXPECT_EQ(entry(*map, 0, 0, 3), 1u); // stream 1 is TexCoord0
    EXPECT_EQ(entry(*map, 0, 0, 0), 0u); // the rest as the streams lie
    EXPECT_EQ(entry(*map, 0, 1, 1), 1u);
    EXPECT_EQ(entry(*map, 0, 0, 5), video::CVertexAttributeMap::Unmapped);
    // "alt" was not listed: identity, one map shared by every such pass.
    EXPECT_EQ(entry(*map, 1, 0, 1), 1u);

    // Kept in the record and linked into the root's list once.
    EXPECT_EQ(make(), map);
    const intrusive_ptr<video::CMaterialVertexAttributeMap> rebuilt = make(true);
    EXPECT_NE(rebuilt, map);
    EXPECT_EQ(make(), map);
    collada::SCollada* root = m_database.getRoot();
    EXPECT_EQ(root->InstanceMaterials.get(), m_bound);
    EXPECT_FALSE(m_bound->Next);
}

TEST_F(MeshAttributeMapTest, PairsOutsideTheFileAreSkippedWithALogLine)
{
    VdaePassInputs tooMany{{3, 1}};
    tooMany.count = 0x10000000;
    openWith({{"main", {tooMany}}});
    m_driver->Type = 8;
    test::LogCapture log;
    const intrusive_ptr<video::CMaterialVertexAttributeMap> map = make();
    ASSERT_TRUE(map);
    EXPECT_EQ(entry(*map, 0, 0, 3), video::CVertexAttributeMap::Unmapped); // identity instead
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_NE(log.entries[0].text.find("attribute pairs outside the file"), std::string::npos)
        << log.entries[0].text;
}

} // namespace
