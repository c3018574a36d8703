// Modular skinned meshes built from resource files of the writer (null driver): grouping of
// modules into draw buffers, skinning into merged storage, switching by node attributes and
// damaged records.

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CModularSkinnedMesh.h"
#include "engine/collada/CModularSkinnedMeshSceneNode.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/io/CAttributes.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/CNullShader.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/video/MaterialRendererBuilder.h"
#include "tools/vdae/VdaeControllers.h"
#include "tools/vdae/VdaeEffects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace vitrel;
using collada::CModularSkinnedMesh;
using testsupport::VdaeCategory;
using testsupport::VdaeController;
using testsupport::VdaeModularSkin;
using vec3 = core::vector3d<float>;

const std::uint32_t DAEM = scene::makeSceneNodeTypeCode('d', 'a', 'e', 'M');

/// A shader that reads the influences and declares bone matrices: the matrix technique takes it.
class CBoneShader : public video::CNullShader
{
public:
    explicit CBoneShader(video::IVideoDriver* driver) : CNullShader(900, "bones", driver)
    {
        VertexAttributeMask = 1u | (1u << video::EVA_SKIN_WEIGHTS) | (1u << video::EVA_SKIN_INDICES);
        m_vertex.emplace_back(core::SSharedString("bonematrices"), video::ESPT_BONE_MATRICES,
                              video::ESPVT_FLOAT4X4, 255, 2, 0);
        Stages[video::ESS_VERTEX].Parameters = m_vertex.data();
        Stages[video::ESS_VERTEX].Count = 1;
    }

private:
    std::vector<video::SShaderParameterDef> m_vertex;
};

/// A geometry of `count` vertices along X at y = 0 (vertex k at (k, 0, 0)) and the triangles
/// {0, 1, 2}, {0, 2, 3}, ... over them.
testsupport::VdaeGeometry fan(const std::string& id, std::uint32_t count)
{
    testsupport::VdaeGeometry g = test::triangleGeometry(id);
    g.vertexCount = count;
    std::vector<float> p;
    for (std::uint32_t k = 0; k < count; ++k)
        p.insert(p.end(), {float(k), 0, 0});
    g.vertexData = test::positions(p);
    g.groups[0].indices.clear();
    for (std::uint32_t k = 1; k + 1 < count; ++k)
        g.groups[0].indices.insert(g.groups[0].indices.end(), {0, k, k + 1});
    g.max[0] = float(count);
    return g;
}

/// A skin of `source` whose every vertex follows joint "j1" alone.
VdaeController skinOf(const std::string& id, const std::string& source, std::uint32_t vertices)
{
    VdaeController c;
    c.skin.id = id;
    c.skin.source = "#" + source;
    c.skin.jointNames = {"j0", "j1"};
    c.skin.maxInfluences = 1;
    c.skin.influences.assign(vertices, {{1, 0, 0, 0}, {1, 0, 0, 0}});
    return c;
}

class ModularSkinTest : public test::ResCacheFixture
{
protected:
    void TearDown() override
    {
        if (m_root)
            m_root->drop();
        ResCacheFixture::TearDown();
    }

    /// Geometries "a" (3 vertices), "b" (4) and "c" (3); skins "skinA", "skinB", "skinC" of them;
    /// materials 0 and 1 of one effect and 2 of another. The modular skin: "body" (skinA with
    /// material 0 by default, or skinC), "head" (skinB with material `headMaterial`) and "hat"
    /// (no module by default). Joint "j1" is moved by (0, 2, 0).
    CModularSkinnedMesh* build(std::uint32_t headMaterial = 1, void (*mutate)(VdaeModularSkin&) = nullptr,
                               std::vector<testsupport::VdaeGeometry> geometries = {},
                               std::vector<VdaeController> skins = {})
    {
        testsupport::VdaeWriter w;
        VdaeModularSkin modular;
        modular.layer = 4;
        VdaeCategory body{"body", "#skinA", {{"#skinA", {0}}, {"#skinC", {2}}}};
        VdaeCategory head{"head", "#skinB", {{"#skinB", {headMaterial}}}};
        VdaeCategory hat{"hat", "", {{"#skinC", {0}}}};
        modular.categories = {body, head, hat};
        if (geometries.empty())
        {
            geometries = {fan("a", 3), fan("b", 4), fan("c", 3)};
            skins = {skinOf("skinA", "a", 3), skinOf("skinB", "b", 4), skinOf("skinC", "c", 3)};
        }
        if (mutate)
            mutate(modular);
        const testsupport::VdaePlace record = testsupport::writeModularSkin(w, modular);
        testsupport::VdaeNode j0, j1, m;
        j0.id = j0.sid = "j0";
        j1.id = j1.sid = "j1";
        j1.position[1] = 2;
        m.id = "M";
        testsupport::VdaeInstance instance;
        instance.type = 13;
        instance.ownRecord = true;
        instance.record = record;
        m.instances.push_back(instance);
        testsupport::writeScene(w, {j0, j1, m});
        testsupport::writeGeometries(w, geometries);
        testsupport::writeControllers(w, skins);
        testsupport::VdaeEffect e0, e1;
        e0.id = "e0";
        e0.nullTechniques = {{"main", {testsupport::VdaePass()}}};
        e1 = e0;
        e1.id = "e1";
        testsupport::writeEffects(w, {e0, e1});
        testsupport::VdaeMaterial m0, m1, m2;
        m0.id = "m0";
        m0.effectUrl = "#e0";
        m1 = m0;
        m1.id = "m1";
        m2.id = "m2";
        m2.effectUrl = "#e1";
        m2.effectIndex = 1;
        testsupport::writeMaterials(w, {m0, m1, m2});
        const std::string path = "modular" + std::to_string(m_files++) + ".vdae";
        writeBytes(path, w.build());
        if (m_root)
            m_root->drop();
        m_root = collada::CColladaDatabase::constructScene(m_device->getVideoDriver(), path.c_str(), nullptr);
        if (!m_root)
            return nullptr;
        scene::ISceneNode* node = m_root->getSceneNodeFromUID("M");
        if (!node || node->getChildren().empty())
            return nullptr;
        m_node = dynamic_cast<collada::CModularSkinnedMeshSceneNode*>(
            &const_cast<scene::ISceneNode&>(node->getChildren().front()));
        return m_node ? dynamic_cast<CModularSkinnedMesh*>(m_node->getColladaMesh().get()) : nullptr;
    }

    /// The merged positions of draw buffer `index` after a drawing-step preparation.
    std::vector<vec3> skinned(CModularSkinnedMesh& mesh, unsigned index)
    {
        video::IVideoDriver* driver = m_device->getVideoDriver();
        EXPECT_EQ(mesh.onPrepareBufferForRendering(collada::EPBS_DRAWING, driver, index),
                  video::EDAR_SUCCESS);
        std::vector<vec3> out;
        const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh.getMeshBuffer(index);
        const video::SVertexStream* s = buffer->getVertexStreams()->getStream(video::EVA_POSITION);
        if (s && s->Buffer)
        {
            video::SMapBufferRead map(s->Buffer, video::EBRMA_CLIENT);
            const std::uint8_t* bytes = static_cast<const std::uint8_t*>(map.Pointer) + s->Offset;
            const std::uint32_t stride = s->Stride ? s->Stride : 12;
            for (std::uint32_t v = 0; v < buffer->getVertexStreams()->getVertexCount(); ++v)
            {
                vec3 p;
                std::memcpy(&p, bytes + stride * v, sizeof p);
                out.push_back(p);
            }
        }
        mesh.releaseProcessBuffer(driver, index);
        return out;
    }

    static std::vector<std::uint16_t> indicesOf(const scene::CMeshBuffer& buffer)
    {
        const video::CPrimitiveStream& p = buffer.getPrimitiveStream();
        video::SMapBufferRead map(p.IndexBuffer, video::EBRMA_CLIENT);
        const auto* first =
            reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(map.Pointer) + p.Offset);
        return std::vector<std::uint16_t>(first, first + p.IndexCount);
    }

    collada::CRootSceneNode* m_root = nullptr;
    collada::CModularSkinnedMeshSceneNode* m_node = nullptr;
    int m_files = 0;
};

TEST_F(ModularSkinTest, CpuModulesWithEqualMaterialsShareOneBufferWithOffsetIndices)
{
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getType(), 3);
    EXPECT_EQ(mesh->clone(), nullptr);
    EXPECT_EQ(m_node->getType(), DAEM);
    EXPECT_EQ(m_node->getAutomaticCulling(), scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(m_node->getRenderingLayer(), 4);
    EXPECT_EQ(mesh->getCategoryCount(), 3);
    EXPECT_STREQ(mesh->getCategoryName(1), "head");
    EXPECT_EQ(mesh->getCategoryName(3), nullptr);
    EXPECT_STREQ(mesh->getModuleName(0, 1), "#skinC");
    EXPECT_EQ(mesh->getModuleName(0, 2), nullptr);
    EXPECT_EQ(mesh->getModuleId("#skinC"), 1);
    EXPECT_EQ(mesh->getModuleId("#nowhere"), -1);
    EXPECT_EQ(mesh->getCurrentModuleId(0), 0);
    EXPECT_EQ(mesh->getCurrentModuleId(1), 0);
    EXPECT_EQ(mesh->getCurrentModuleId(2), -1); // no module named ""

    // Materials 0 and 1 are two materials of one effect with equal values: one merged buffer.
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    const CModularSkinnedMesh::SModularBuffer& merged = mesh->getBuffers()[0];
    EXPECT_TRUE(merged.hasOutput);
    EXPECT_EQ(merged.moduleIndices, (std::vector<std::uint32_t>{0, 1}));
    EXPECT_NE(mesh->getModules()[0].mesh->getMaterial(0), mesh->getModules()[1].mesh->getMaterial(0));
    EXPECT_TRUE(mesh->needOutputBuffer());
    const boost::intrusive_ptr<scene::CMeshBuffer> buffer = mesh->getMeshBuffer(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->getVertexStreams()->getVertexCount(), 7u);
    // The head's triangles {0, 1, 2}, {0, 2, 3} follow the body's three vertices.
    EXPECT_EQ(indicesOf(*buffer), (std::vector<std::uint16_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));

    // Both modules skin into the merged storage: every vertex follows j1, moved by (0, 2, 0).
    const std::vector<vec3> p = skinned(*mesh, 0);
    ASSERT_EQ(p.size(), 7u);
    const float x[7] = {0, 1, 2, 0, 1, 2, 3};
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(p[v], vec3(x[v], 2, 0)) << v;

    // The box is the union of the modules' boxes.
    const core::aabbox3d<float> a = mesh->getModules()[0].mesh->getBoundingBox();
    const core::aabbox3d<float> b = mesh->getModules()[1].mesh->getBoundingBox();
    core::aabbox3d<float> both = a;
    both.addInternalBox(b);
    EXPECT_EQ(mesh->getBoundingBox().MinEdge, both.MinEdge);
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, both.MaxEdge);
}

TEST_F(ModularSkinTest, ModulesThatCannotMergeDrawThroughTheirOwnBuffers)
{
    // Another effect: a buffer of its own, still merged (it skins on the CPU).
    CModularSkinnedMesh* mesh = build(2);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    EXPECT_TRUE(mesh->getBuffers()[1].hasOutput);
    EXPECT_EQ(mesh->getBuffers()[1].moduleIndices, (std::vector<std::uint32_t>{1}));

    // A module skinned by the shader draws alone, through its own mesh buffer.
    mesh = build();
    ASSERT_NE(mesh, nullptr);
    boost::intrusive_ptr<video::IShader> shader(new CBoneShader(m_device->getVideoDriver()));
    const boost::intrusive_ptr<video::CMaterialRenderer> renderer =
        test::CMaterialRendererBuilder()
            .parameter("bonematrices", video::ESPT_BONE_MATRICES, video::ESPVT_FLOAT4X4, 2)
            .technique("gpu")
            .unboundPass(shader)
            .build(m_device->getVideoDriver());
    const boost::intrusive_ptr<collada::ISkinnedMesh> head = mesh->getModules()[1].mesh;
    head->setMaterial(0, video::CMaterial::allocate(renderer, "gpu", 0), nullptr);
    EXPECT_FALSE(head->needOutputBuffer());
    mesh->updateBuffer(true);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    const CModularSkinnedMesh::SModularBuffer& alone = mesh->getBuffers()[1];
    EXPECT_FALSE(alone.hasOutput);
    EXPECT_EQ(mesh->getMeshBuffer(1), head->getMeshBuffer(0));
    EXPECT_EQ(mesh->getMaterial(1), head->getMaterial(0));
    // The shader gets the joint data at the drawing step; the data is current.
    EXPECT_EQ(mesh->onPrepareBufferForRendering(collada::EPBS_REGISTRATION, m_device->getVideoDriver(), 1),
              collada::IMesh::EPR_READY);
    EXPECT_EQ(mesh->onPrepareBufferForRendering(collada::EPBS_DRAWING, m_device->getVideoDriver(), 1),
              collada::IMesh::EPR_READY);
    core::CMatrix4<float> k;
    const video::CMaterial& material = *head->getMaterial(0);
    ASSERT_TRUE(material.getParameter(renderer->getParameterID(video::ESPT_BONE_MATRICES), 1u, k));
    EXPECT_EQ(k.getTranslation(), vec3(0, 2, 0));
}

TEST_F(ModularSkinTest, MergingStopsWhereSixteenBitIndicesEnd)
{
    // 40,000 and 30,000 vertices together pass 65,535: the second module starts a merged buffer
    // of its own; a module of 65,537 vertices has 32-bit indices and is drawn through its own
    // mesh buffer.
    struct Case
    {
        const char* what;
        std::uint32_t body, head;
        bool headMerged;
        bool headMergedAlone;
    };
    const Case cases[] = {
        {"both fit", 30000, 30000, true, false},
        {"past 65,535 together", 40000, 30000, false, true},
        {"32-bit indices", 3, 65537, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CModularSkinnedMesh* mesh =
            build(1, nullptr, {fan("a", c.body), fan("b", c.head), fan("c", 3)},
                  {skinOf("skinA", "a", c.body), skinOf("skinB", "b", c.head), skinOf("skinC", "c", 3)});
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->getMeshBufferCount(), c.headMerged ? 1u : 2u);
        if (c.headMerged)
            continue;
        const CModularSkinnedMesh::SModularBuffer& alone = mesh->getBuffers()[1];
        EXPECT_EQ(alone.moduleIndices, (std::vector<std::uint32_t>{1}));
        EXPECT_EQ(alone.hasOutput, c.headMergedAlone);
        if (!c.headMergedAlone)
        {
            EXPECT_EQ(mesh->getMeshBuffer(1), mesh->getModules()[1].mesh->getMeshBuffer(0));
        }
        // Skinned into the buffer's storage (the module's own when it is not merged).
        const std::vector<vec3> p = skinned(*mesh, 1);
        ASSERT_EQ(p.size(), c.head);
        EXPECT_EQ(p[0], vec3(0, 2, 0));
        EXPECT_EQ(p[c.head - 1], vec3(float(c.head - 1), 2, 0));
    }
}

TEST_F(ModularSkinTest, ModulesSwitchThroughTheNodeAttributes)
{
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    io::CAttributes out;
    m_node->serializeAttributes(&out);
    EXPECT_STREQ(out.getEnum("body"), "#skinA");
    EXPECT_STREQ(out.getEnum("hat"), "");
    core::stringc_vector literals;
    out.getAttributeEnumerationLiteralsOfEnumeration("body", literals);
    ASSERT_EQ(literals.size(), 3u);
    EXPECT_STREQ(literals[0].c_str(), "#skinA");
    EXPECT_STREQ(literals[1].c_str(), "#skinC");
    EXPECT_STREQ(literals[2].c_str(), "not used (-1)");

    // Selecting the module already selected rebuilds nothing.
    const scene::CMeshBuffer* before = mesh->getMeshBuffer(0).get();
    mesh->setCategoryModule(0, 0, true);
    EXPECT_EQ(mesh->getMeshBuffer(0).get(), before);

    struct Case
    {
        const char* body;
        int module;
        std::uint32_t buffers;
    };
    const Case cases[] = {
        {"#skinC", 1, 2},         // material 2: a buffer apart from the head's
        {"not used (-1)", -1, 1}, // only the head
        {"", -1, 1},
        {"#skinA", 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        io::CAttributes in;
        const char* const names[] = {"#skinA", "#skinC", "not used (-1)", nullptr};
        in.addEnum("body", c.body, names);
        const char* const headNames[] = {"#skinB", "not used (-1)", nullptr};
        in.addEnum("head", "#skinB", headNames);
        m_node->deserializeAttributes(&in);
        EXPECT_EQ(mesh->getCurrentModuleId(0), c.module);
        EXPECT_EQ(mesh->getModules()[0].mesh != nullptr, c.module >= 0);
        EXPECT_EQ(mesh->getCurrentModuleId(1), 0);
        EXPECT_EQ(mesh->getMeshBufferCount(), c.buffers);
    }
    // A category the attributes do not name is cleared: its text is null, which names no module.
    io::CAttributes bodyOnly;
    const char* const names[] = {"#skinA", "#skinC", "not used (-1)", nullptr};
    bodyOnly.addEnum("body", "#skinA", names);
    m_node->deserializeAttributes(&bodyOnly);
    EXPECT_EQ(mesh->getCurrentModuleId(0), 0);
    EXPECT_EQ(mesh->getCurrentModuleId(1), -1);
    EXPECT_EQ(mesh->getModules()[1].mesh, nullptr);
}

TEST_F(ModularSkinTest, AModuleSwitchedAwayIsFreed)
{
    CModularSkinnedMesh* mesh = build();
    ASSERT_NE(mesh, nullptr);
    // Switching back and forth, as a player trying outfits does: each module switched away
    // is held by nothing but this test.
    for (int round = 0; round < 3; ++round)
        for (const int module : {1, 0})
        {
            SCOPED_TRACE(module);
            const boost::intrusive_ptr<collada::ISkinnedMesh> away = mesh->getModules()[0].mesh;
            ASSERT_NE(away, nullptr);
            mesh->setCategoryModule(0, module, true);
            ASSERT_EQ(mesh->getCurrentModuleId(0), module);
            EXPECT_EQ(away->getReferenceCount(), 1);
        }
}

TEST_F(ModularSkinTest, AMeshWithNoModuleHasNoBuffersAndTheInitialBox)
{
    CModularSkinnedMesh* mesh = build(1,
                                      [](VdaeModularSkin& m)
                                      {
                                          m.categories[0].defaultModule = "";
                                          m.categories[1].defaultModule = "#missing";
                                      });
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    EXPECT_EQ(mesh->getBoundingBox().MinEdge, vec3(-1, -1, -1));
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, vec3(1, 1, 1));
}

// Category counts past the file refuse the whole image when it is loaded.
TEST_F(ModularSkinTest, CategoryRecordsOutsideTheFileRefuseTheImage)
{
    const std::vector<void (*)(VdaeModularSkin&)> damage = {
        [](VdaeModularSkin& m) { m.categoryCountOverride = 100000; },
        [](VdaeModularSkin& m) { m.extraSlots = 100000; },
    };
    for (std::size_t i = 0; i < damage.size(); ++i)
    {
        SCOPED_TRACE(i);
        test::LogCapture log;
        EXPECT_EQ(build(1, damage[i]), nullptr);
        bool logged = false;
        for (const test::LogCapture::SEntry& entry : log.entries)
            logged = logged || entry.text.find("instance 0 categories: count larger than the image holds") !=
                                   std::string::npos;
        EXPECT_TRUE(logged);
    }
}

} // namespace
