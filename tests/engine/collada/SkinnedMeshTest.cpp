/*
 * Builds small skinned scenes in memory, loads them through the engine and compares the skinned
 * output with hand-computed values. A test describes a skin, build() writes joints, geometry and
 * controller into a file image and loads it, and the mesh it returns is prepared and read back
 * through the vertex buffer. The scene root, the material renderer and a file counter live in the
 * fixture, so the mesh pointer stays usable only while that root, or a reference taken by the
 * test, keeps it alive. A material must be given to the mesh before its buffer is prepared,
 * because the shader's attribute mask decides which attributes are skinned. The last two tests
 * need no scene and check the technique's matrix and weight conversions directly.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CColladaHardwareQuatSkinTechnique.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/CSkinnedMesh.h"
#include "engine/collada/CSkinnedMeshSceneNode.h"
#include "engine/collada/IColladaSkinTechnique.h"
#include "engine/collada/SCollada.h"
#include "engine/collada/SSkin.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tools/video/MaterialRendererBuilder.h"
#include "tools/vdae/VdaeControllers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CRootSceneNode;
using collada::CSkinnedMesh;
using testsupport::VdaeController;
using testsupport::VdaeNode;
using vec3 = core::vector3d<float>;

const std::uint32_t DAES = scene::makeSceneNodeTypeCode('d', 'a', 'e', 's');

/// A shader whose vertex stage reads the attributes of `mask`.
class CMaskShader : public test::CStageShader
{
public:
    // The mask is assigned in the body because it belongs to the base class. The tests use 0x1 for
    // positions alone and 0x20001 for positions with normals.
    explicit CMaskShader(std::uint32_t mask) : CStageShader(1, 0, 0) { VertexAttributeMask = mask; }
};

/// Three vertices (0, 0, 0), (1, 0, 0), (0, 1, 0), with normals (0, 0, 1) when `normals`.
testsupport::VdaeGeometry strip(bool normals)
{
    testsupport::VdaeGeometry g = test::triangleGeometry("strip");
    if (normals)
    {
        // Each vertex is 24 bytes, three position floats followed by three normal floats, so the
        // eighteen floats fill 72 bytes. The second stream therefore starts at byte 12 of the same
        // data, and the group refers to it by its index, 1.
        g.stride = 24;
        g.vertexData = testsupport::floatBytes({0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1});
        g.streams.resize(2);
        g.streams[1].offset = 12;
        g.groups[0].normal = 1;
    }
    return g;
}

/// Joints "j0" at the origin and "j1" moved by (0, 2, 0), identity bind matrices. Vertex 0 has
/// weights (0.5, 0.5); vertex 1 a first weight 0 (then 1); vertex 2 (0.5, 0.5, 0, 7).
VdaeController twoJointSkin()
{
    VdaeController c;
    c.skin.id = "skin";
    // The source is "#" plus the id of the geometry from strip(); build() writes both into the
    // same file so that the reference resolves.
    c.skin.source = "#strip";
    c.skin.jointNames = {"j0", "j1"};
    c.skin.maxInfluences = 4;
    c.skin.influences.resize(3);
    // Each row holds four joint indices and then four weights. Reading stops at the first zero
    // weight, so in vertex 1 the later weight of 1 has no effect, and in vertex 2 the 7 after the
    // zero is dropped. If the 7 counted, vertex 2 would land at y = 2 + 7 * 3 = 23 instead of 2.
    c.skin.influences[0] = {{0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}};
    c.skin.influences[1] = {{0, 1, 0, 0}, {0, 1, 0, 0}};
    c.skin.influences[2] = {{0, 1, 1, 1}, {0.5f, 0.5f, 0, 7}};
    return c;
}

// Owns one loaded scene at a time. A second build() in the same test drops the first scene, and
// with it any mesh pointer that the test has not taken a reference to.
class SkinnedMeshTest : public test::ResCacheFixture
{
protected:
    void TearDown() override
    {
        // The root is null when the file was refused or when a test has already dropped it. Scene
        // and renderer are let go before the base fixture, which supplies the device, is torn
        // down.
        if (m_root)
            m_root->drop();
        m_renderer.reset();
        ResCacheFixture::TearDown();
    }

    /// Builds the scene: the joints, and node "S" instancing the skin.
    CSkinnedMesh* build(const VdaeController& skin, bool normals = false,
                        void (*patch)(const testsupport::VdaeWriter&, std::vector<std::uint8_t>&) = nullptr)
    {
        testsupport::VdaeWriter w;
        VdaeNode j0, j1, s;
        j0.id = j0.sid = "j0";
        j1.id = j1.sid = "j1";
        j1.position[1] = 2;
        s.id = "S";
        // The instance refers to the controller by the id in the given skin, so a test may change
        // that id without touching the node.
        s.instances.push_back({2, "#" + skin.skin.id, "", 3, {}});
        testsupport::writeScene(w, {j0, j1, s});
        testsupport::writeGeometries(w, {strip(normals)});
        testsupport::writeControllers(w, {skin});
        // The counter gives each build in a test its own path, skin0.vdae, then skin1.vdae, so one
        // build does not overwrite or reuse the file of another.
        const std::string path = "skin" + std::to_string(m_files++) + ".vdae";
        std::vector<std::uint8_t> image = w.build();
        // The patch works on the finished image, after the writer has fixed all offsets, so it can
        // damage single words that the writer itself would only write correctly.
        if (patch)
            patch(w, image);
        writeBytes(path, image);
        // m_root is reassigned right after the drop, even if loading gives null, so the old root
        // cannot be dropped a second time.
        if (m_root)
            m_root->drop();
        m_root = CColladaDatabase::constructScene(m_device->getVideoDriver(), path.c_str(), nullptr);
        // Null is returned both here, when the whole file is refused, and below, when the scene
        // loads but the instance is skipped. Callers tell the two apart by looking at m_root.
        if (!m_root)
            return nullptr;
        scene::ISceneNode* node = m_root->getSceneNodeFromUID("S");
        if (!node || node->getChildren().empty())
            return nullptr;
        auto* skinNode = dynamic_cast<collada::CSkinnedMeshSceneNode*>(
            &const_cast<scene::ISceneNode&>(node->getChildren().front()));
        // The returned pointer is borrowed; a test that needs the mesh beyond the scene must put
        // it into its own intrusive_ptr.
        return skinNode ? dynamic_cast<CSkinnedMesh*>(skinNode->getColladaMesh().get()) : nullptr;
    }

    /// Gives buffer 0 a material whose shader reads `mask`.
    void giveMaterial(CSkinnedMesh& mesh, std::uint32_t mask)
    {
        boost::intrusive_ptr<video::IShader> shader(new CMaskShader(mask));
        // A second call replaces both the renderer and the material of buffer 0, which lets one
        // test compare two masks on the same mesh.
        m_renderer = test::CMaterialRendererBuilder().technique("t").unboundPass(shader).build(
            m_device->getVideoDriver());
        mesh.setMaterial(0, video::CMaterial::allocate(m_renderer, "m", 0), nullptr);
    }

    /// The proxy's positions (and normals) after a drawing-step preparation.
    std::vector<vec3> skinned(CSkinnedMesh& mesh, video::E_VERTEX_ATTRIBUTE attribute = video::EVA_POSITION)
    {
        video::IVideoDriver* driver = m_device->getVideoDriver();
        // This is an EXPECT because the ASSERT macros can only be used in functions returning
        // void.
        EXPECT_EQ(mesh.onPrepareBufferForRendering(collada::EPBS_DRAWING, driver, 0), video::EDAR_SUCCESS);
        std::vector<vec3> out;
        const video::SVertexStream* s = mesh.getMeshBuffer(0)->getVertexStreams()->getStream(attribute);
        // A missing stream or buffer leaves the result empty, so callers assert a size of 3 before
        // indexing.
        if (s && s->Buffer)
        {
            // The map object goes out of scope at the end of this block, before the process buffer
            // is released below.
            video::SMapBufferRead map(s->Buffer, video::EBRMA_CLIENT);
            const std::uint8_t* bytes = static_cast<const std::uint8_t*>(map.Pointer) + s->Offset;
            // A stride of 0 is read as tightly packed, 12 bytes for three floats.
            const std::uint32_t stride = s->Stride ? s->Stride : 12;
            for (std::uint32_t v = 0; v < 3; ++v)
            {
                vec3 p;
                std::memcpy(&p, bytes + stride * v, sizeof p);
                out.push_back(p);
            }
        }
        // Balances the preparation above. The positions have been copied out by now, so the result
        // does not depend on the buffer.
        mesh.releaseProcessBuffer(driver, 0);
        return out;
    }

    // A counted reference held by hand: it must be released with drop() and then set to null or
    // replaced.
    CRootSceneNode* m_root = nullptr;
    boost::intrusive_ptr<video::CMaterialRenderer> m_renderer;
    int m_files = 0;
};

void expectNear(const vec3& a, const vec3& b)
{
    EXPECT_NEAR(a.X, b.X, 1e-5f);
    EXPECT_NEAR(a.Y, b.Y, 1e-5f);
    EXPECT_NEAR(a.Z, b.Z, 1e-5f);
}

// Vertex 0 shows the blend: joint 0 leaves it at (0, 0, 0), joint 1 takes it to (0, 2, 0), and
// half of each gives (0, 1, 0). The mask also asks for normals, which this geometry lacks, and
// positions must still be skinned.
TEST_F(SkinnedMeshTest, SoftwareSkinningBlendsByTheWeightsWorkedByHand)
{
    CSkinnedMesh* mesh = build(twoJointSkin());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getType(), 2);
    EXPECT_EQ(mesh->clone(), nullptr);
    giveMaterial(*mesh, 0x20001);
    const std::vector<vec3> p = skinned(*mesh);
    ASSERT_EQ(p.size(), 3u);
    expectNear(p[0], vec3(0, 1, 0)); // (0.5, 0.5) with joint 1 moved by (0, 2, 0)
    expectNear(p[1], vec3(0, 0, 0)); // first weight 0: the origin
    expectNear(p[2], vec3(0, 2, 0)); // (0.5, 0.5, 0, 7): the 7 is ignored
    // The node is the skinned kind, culled by box and frustum, and sits at the identity.
    scene::ISceneNode& node =
        const_cast<scene::ISceneNode&>(m_root->getSceneNodeFromUID("S")->getChildren().front());
    EXPECT_EQ(node.getType(), DAES);
    EXPECT_EQ(node.getAutomaticCulling(), scene::EAC_FRUSTUM_BOX);
    EXPECT_EQ(node.getRenderingLayer(), 3);
    EXPECT_TRUE(node.getAbsoluteTransformation().isIdentity());
}

// A translation does not change a direction, so both joints leave normal 0 at (0, 0, 1) and the
// halves add up to it again.
TEST_F(SkinnedMeshTest, NormalsAreSkinnedOnlyWhenBothSidesHaveThem)
{
    CSkinnedMesh* mesh = build(twoJointSkin(), true);
    ASSERT_NE(mesh, nullptr);
    giveMaterial(*mesh, 0x20001);
    const std::vector<vec3> n = skinned(*mesh, video::EVA_NORMAL);
    ASSERT_EQ(n.size(), 3u);
    expectNear(n[0], vec3(0, 0, 1));
    expectNear(n[1], vec3(0, 0, 0)); // no influence: zero normal
    // A shader that reads positions only gets positions only.
    giveMaterial(*mesh, 0x1);
    // Prepared directly instead of through skinned(), since the normal stream has to be inspected
    // before the buffer is released.
    EXPECT_EQ(mesh->onPrepareBufferForRendering(collada::EPBS_DRAWING, m_device->getVideoDriver(), 0),
              video::EDAR_SUCCESS);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexStreams()->getStream(video::EVA_NORMAL)->Buffer, nullptr);
    mesh->releaseProcessBuffer(m_device->getVideoDriver(), 0);
}

TEST_F(SkinnedMeshTest, AFlaggedOrUnresolvedJointGivesTheBindMatrixAfterTheBindShape)
{
    // B0 moves by (1, 0, 0), S scales by 2: K0 takes p to 2p + (1, 0, 0).
    VdaeController c = twoJointSkin();
    c.skin.jointNames = {"j0", "nowhere"};
    // Matrices are column-major, so each group of four is a column and elements 12 to 14 hold the
    // translation. The order matters: translating before scaling would put vertex 0 at (1, 3, 0),
    // not (0.5, 1.5, 0).
    c.skin.inverseBindMatrices = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1},
                                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1}};
    c.skin.bindShapeMatrix = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    CSkinnedMesh* mesh = build(c);
    ASSERT_NE(mesh, nullptr);
    giveMaterial(*mesh, 0x1);
    const std::vector<vec3> p = skinned(*mesh);
    ASSERT_EQ(p.size(), 3u);
    // Vertex 0 (origin): 0.5 (1, 0, 0) + 0.5 (0, 3, 0), joint 1 unresolved counting as identity.
    expectNear(p[0], vec3(0.5f, 1.5f, 0));
    // Vertex 2 (0, 1, 0): 0.5 (1, 2, 0) + 0.5 (0, 5, 0).
    expectNear(p[2], vec3(0.5f, 3.5f, 0));
}

TEST_F(SkinnedMeshTest, TheBoxCountsEveryJoint)
{
    VdaeController c = twoJointSkin();
    CSkinnedMesh* mesh = build(c);
    ASSERT_NE(mesh, nullptr);
    // Without joint boxes the box holds the joints' positions.
    EXPECT_EQ(mesh->getBoundingBox().MinEdge, vec3(0, 0, 0));
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, vec3(0, 2, 0));
    // 256 joints, all unresolved but the first two: the box is not empty.
    c.skin.jointNames.resize(256, "none");
    // Joint 0's box spans y from -1 to 1 and joint 1's, moved up by 2, from 1 to 3, so the union
    // reaches from -1 to 3. Unresolved joints count as the identity and add nothing beyond joint
    // 0's box. A count of 256 would wrap to 0 in eight bits.
    c.skin.jointBoxes.assign(256, {-1, -1, -1, 1, 1, 1});
    mesh = build(c);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getBoundingBox().MinEdge, vec3(-1, -1, -1));
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, vec3(1, 3, 1));
}

TEST_F(SkinnedMeshTest, AJointNameRunningOffTheFileRefusesTheImage)
{
    // Joint 1's name points at the image's end, where no text can end: the load-time check
    // refuses the file, so no scene is built.
    test::LogCapture log;
    EXPECT_EQ(build(twoJointSkin(), false,
                    [](const testsupport::VdaeWriter& w, std::vector<std::uint8_t>& image)
                    {
                        // Words in the image hold addresses that include the writer's base;
                        // subtracting it gives an offset usable for the next read. The chain runs
                        // from the root to controller 0 and on to its table of joint names, where
                        // entries are 4 bytes apart.
                        const auto at = [&](std::uint32_t offset)
                        { return testsupport::getWord(image, offset) - w.base(); };
                        const std::uint32_t controller = at(w.fileOffset(w.root() + 112));
                        const std::uint32_t names = at(at(controller + 8) + 120);
                        testsupport::setWord(image, names + 4,
                                             w.base() + static_cast<std::uint32_t>(image.size()));
                    }),
              nullptr);
    EXPECT_EQ(m_root, nullptr);
    bool logged = false;
    for (const test::LogCapture::SEntry& entry : log.entries)
        logged = logged || entry.text.find("refused: controller 0 joint 1: string outside the image") !=
                               std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SkinnedMeshTest, ASkinOutlivingItsRootLetsGoOfItsJoints)
{
    CSkinnedMesh* mesh = build(twoJointSkin());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, vec3(0, 2, 0)); // joints resolved
    // This reference must be taken before the drop, otherwise the mesh would be destroyed together
    // with the scene.
    const boost::intrusive_ptr<collada::IMesh> held(mesh);
    m_root->drop();
    m_root = nullptr;
    // The joints went with the scene: both now count as the identity, at the origin.
    held->onAnimate(0);
    EXPECT_EQ(held->getBoundingBox().MinEdge, vec3(0, 0, 0));
    EXPECT_EQ(held->getBoundingBox().MaxEdge, vec3(0, 0, 0));
}

TEST_F(SkinnedMeshTest, SkinningOffUsesTheNodeTransformAfterTheBindShape)
{
    VdaeController c = twoJointSkin();
    // Elements 3 and 15 are not affine: only an identity M takes the matrix as it is.
    c.skin.bindShapeMatrix = {2, 0, 0, 0.5f, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 5, 3};
    CSkinnedMesh* mesh = build(c);
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->getTransform(core::CMatrix4<float>().setTranslation(vec3(1, 0, 0))).isIdentity());
    mesh->setIsSkinningEnabled(false);
    core::CMatrix4<float> m;
    m.setTranslation(vec3(1, 0, 0));
    // The node's (1, 0, 0) is added to the bind shape's (0, 0, 5). Elements 3 and 15 come out as 0
    // and 1 although the bind shape has 0.5 and 3 there, whereas the identity case below returns
    // all sixteen elements unchanged.
    const core::CMatrix4<float> w = mesh->getTransform(m);
    EXPECT_EQ(w[0], 2.0f);
    EXPECT_EQ(w.getTranslation(), vec3(1, 0, 5));
    EXPECT_EQ(w[3], 0.0f);
    EXPECT_EQ(w[15], 1.0f);
    const core::CMatrix4<float> b = mesh->getTransform(core::CMatrix4<float>());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(b[i], c.skin.bindShapeMatrix[i]) << i;
    // Turning skinning on again marks every joint result stale.
    const std::uint32_t before = mesh->getCache().flags;
    mesh->setIsSkinningEnabled(true);
    // Only the low sixteen bits are set; the value saved beforehand shows that the upper half is
    // left alone.
    EXPECT_EQ(mesh->getCache().flags & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(before & 0xFFFF0000u, mesh->getCache().flags & 0xFFFF0000u);
}

TEST_F(SkinnedMeshTest, HostileSkinsAreRefusedAndTheirInstancesSkipped)
{
    struct Case
    {
        const char* what;
        void (*mutate)(VdaeController&);
        const char* message;
        bool refusedAtLoad = false; ///< the image's load-time check refuses the whole file
    };
    // Each mutation breaks one rule of an otherwise valid skin. With two joints the valid indices
    // are 0 and 1, so 2 is the smallest bad one. Messages are matched as substrings of the log
    // text.
    const Case cases[] = {
        {"joint index past the count", [](VdaeController& c) { c.skin.influences[0].joints[1] = 2; },
         "joint index past the joint count"},
        {"five influences", [](VdaeController& c) { c.skin.maxInfluences = 5; }, "more than 4 influences"},
        {"influences past the file", [](VdaeController& c) { c.skin.influences.resize(1); },
         "influences outside the file"},
        {"joint count past the names", [](VdaeController& c) { c.skin.jointCountOverride = 100000; },
         "refused: controller 0 joint names: count larger than the image holds", true},
        {"no source", [](VdaeController& c) { c.skin.source = "#missing"; }, "no source mesh"},
        {"its own source", [](VdaeController& c) { c.skin.source = "#skin"; }, "it is its own source"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Log and skin are created anew in each pass, so neither a message nor a mutation carries
        // over from an earlier case.
        test::LogCapture log;
        VdaeController skin = twoJointSkin();
        c.mutate(skin);
        EXPECT_EQ(build(skin), nullptr);
        // For a skin refused on its own, the scene must still load and node S must exist, merely
        // without a child.
        if (!c.refusedAtLoad)
        {
            ASSERT_NE(m_root, nullptr);
            EXPECT_TRUE(m_root->getSceneNodeFromUID("S")->getChildren().empty());
        }
        bool logged = false;
        for (const test::LogCapture::SEntry& entry : log.entries)
            logged = logged || entry.text.find(c.message) != std::string::npos;
        EXPECT_TRUE(logged) << c.message;
    }
}

TEST(SkinTechniqueData, DualQuaternionsOfRigidSkinningMatricesWorkedByHand)
{
    const float h = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        // Column-major: elements 0–2 the image of X, 4–6 of Y, 8–10 of Z, 12–14 the translation.
        std::array<float, 16> k;
        // Components are in the order X, Y, Z, W. A quaternion and its negative describe the same
        // rotation, but the comparison is by component, so the sign is part of what is checked.
        std::array<float, 4> real, dual;
    };
    const Case cases[] = {
        // A pure translation t: q = (0, 0, 0, 1), d = (t/2, 0).
        {"translation (3, 4, 5)",
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1},
         {0, 0, 0, 1},
         {1.5f, 2, 2.5f, 0}},
        // Trace 1 > 0: w = √2/2, z = (K4 − K1)·½/√2 = −√2/2; d = ½ (2, 0, 0, 0) ⊗ q.
        {"quarter turn about Z, then (2, 0, 0)",
         {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1},
         {0, 0, -h, h},
         {h, h, 0, 0}},
        // Trace −1, K10 largest: z = √4 / 2 = 1, w = 0.
        {"half turn about Z", {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        core::CMatrix4<float> k(core::CMatrix4<float>::EM4CONST_NOTHING);
        for (int i = 0; i < 16; ++i)
            k[i] = c.k[i];
        // The elements are written one by one, so the flag is cleared explicitly to have the
        // matrix treated as a general one.
        k.setIdentityFlag(false);
        const core::dual_quaternion dq =
            collada::detail::CColladaHardwareQuatSkinTechnique::toDualQuaternion(k);
        const float got[8] = {dq.Real.X, dq.Real.Y, dq.Real.Z, dq.Real.W,
                              dq.Dual.X, dq.Dual.Y, dq.Dual.Z, dq.Dual.W};
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(got[i], c.real[i], 1e-6f) << "real " << i;
            EXPECT_NEAR(got[4 + i], c.dual[i], 1e-6f) << "dual " << i;
        }
    }
}

TEST(SkinTechniqueData, WeightMaskCountsTheInfluencesInUse)
{
    // A count of n gives n leading ones and zeros after them, so 2 gives (1, 1, 0, 0). The values
    // are exact in floating point, hence the plain equality.
    const std::pair<std::uint32_t, core::vector4d<float>> cases[] = {
        {0, {0, 0, 0, 0}}, {1, {1, 0, 0, 0}}, {2, {1, 1, 0, 0}}, {4, {1, 1, 1, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(collada::detail::computeWeightMask(c.first), c.second) << c.first << " influences";
}

} // namespace
