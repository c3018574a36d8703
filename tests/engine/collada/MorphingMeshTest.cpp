/*
 * Builds morph controllers with the resource file writer, loads them as scenes and checks the
 * blended vertices, the logging and the refusals. Most tests go through build(), which writes a
 * file, constructs the scene and gives the mesh a material; drawn() then prepares a buffer, copies
 * its streams and releases it. The scene root owned by the fixture keeps the mesh alive, so a mesh
 * pointer from one build() must not be used after the next. The last tests follow chains of
 * sources, a mesh that outlives its root, and weight lookups made directly on the database.
 */
#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/CMeshSceneNode.h"
#include "engine/collada/CMorphingMesh.h"
#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SCollada.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "tests/engine/collada/MeshFixture.h"
#include "tools/video/MaterialRendererBuilder.h"
#include "tools/vdae/VdaeControllers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace vitrel;
using collada::CColladaDatabase;
using collada::CMorphingMesh;
using collada::CRootSceneNode;
using testsupport::VdaeController;
using testsupport::VdaeNode;
using vec3 = core::vector3d<float>;

// Declares exactly the vertex attributes in the given mask, so the fixture decides what the
// material's shader asks of the blended buffer.
class CMaskShader : public test::CStageShader
{
public:
    explicit CMaskShader(std::uint32_t mask) : CStageShader(1, 0, 0) { VertexAttributeMask = mask; }
};

/// Three vertices at (0, 0, z), (1, 0, z), (0, 1, z), with normals (0, 0, z) when `normals`;
/// `vertices` 2 drops the last.
testsupport::VdaeGeometry shape(const std::string& id, float z, bool normals, std::uint32_t vertices = 3)
{
    testsupport::VdaeGeometry g = test::triangleGeometry(id);
    const float p[3][3] = {{0, 0, z}, {1, 0, z}, {0, 1, z}};
    std::vector<float> data;
    for (std::uint32_t v = 0; v < vertices; ++v)
    {
        // Position and normal are interleaved per vertex: three floats, then three more when
        // normals are wanted. This is why the stride becomes 24 bytes and the normal stream starts
        // at byte 12 below.
        data.insert(data.end(), p[v], p[v] + 3);
        if (normals)
            data.insert(data.end(), {0, 0, z});
    }
    g.vertexCount = vertices;
    g.vertexData = testsupport::floatBytes(data);
    if (normals)
    {
        g.stride = 24;
        g.streams.resize(2);
        g.streams[1].offset = 12;
        g.groups[0].normal = 1;
    }
    if (vertices < 3)
    {
        // Vertex 2 no longer exists, so the triangle names vertex 0 twice to keep its indices
        // inside the shortened data.
        g.groups[0].indices = {0, 1, 0};
    }
    return g;
}

// Holds one scene at a time. The meshes that build() returns are borrowed from that scene.
class MorphingMeshTest : public test::ResCacheFixture
{
protected:
    void TearDown() override
    {
        // The root and the renderer go before the base fixture is torn down, because both were
        // made with its device's driver. The root may be null after a failed build or when a test
        // has dropped it itself.
        if (m_root)
            m_root->drop();
        m_renderer.reset();
        ResCacheFixture::TearDown();
    }

    /// Geometries "base" (z 0), "t1" (z 1) and "t2" (z 2), normals as given; node "M" instancing
    /// the morph of `method` over base with `targets` and `weights`.
    CMorphingMesh* build(std::uint32_t method, std::vector<float> weights, bool baseNormals = true,
                         bool t1Normals = true, std::uint32_t t1Vertices = 3, std::string source = "#base")
    {
        testsupport::VdaeWriter w;
        VdaeNode m;
        m.id = "M";
        m.instances.push_back({2, "#morph", "", 0, {}});
        testsupport::writeScene(w, {m});
        testsupport::writeGeometries(
            w, {shape("base", 0, baseNormals), shape("t1", 1, t1Normals, t1Vertices), shape("t2", 2, true)});
        VdaeController c;
        c.morph = true;
        c.morphRecord.id = "morph";
        c.morphRecord.source = source;
        c.morphRecord.method = method;
        // Targets are positions in the geometry list written above: 1 is "t1" and 2 is "t2".
        // Reordering that list would change what every test blends.
        c.morphRecord.targets = {1, 2};
        c.morphRecord.weights = weights;
        testsupport::writeControllers(w, {c});
        // The counter gives each build a file name of its own, so several builds in one test do
        // not overwrite each other. WeightLookupsStayInsideTheFile rebuilds the latest name from
        // m_files - 1.
        const std::string path = "morph" + std::to_string(m_files++) + ".vdae";
        writeBytes(path, w.build());
        if (m_root)
            m_root->drop();
        // On failure this stores null, so neither the next build nor TearDown drops the old root a
        // second time.
        m_root = CColladaDatabase::constructScene(m_device->getVideoDriver(), path.c_str(), nullptr);
        if (!m_root)
            return nullptr;
        scene::ISceneNode* node = m_root->getSceneNodeFromUID("M");
        if (!node || node->getChildren().empty())
            return nullptr;
        auto* meshNode = dynamic_cast<collada::CMeshSceneNode*>(
            &const_cast<scene::ISceneNode&>(node->getChildren().front()));
        auto* mesh = meshNode ? dynamic_cast<CMorphingMesh*>(meshNode->getColladaMesh().get()) : nullptr;
        if (mesh)
        {
            boost::intrusive_ptr<video::IShader> shader(new CMaskShader(0x20001));
            m_renderer = test::CMaterialRendererBuilder().technique("t").unboundPass(shader).build(
                m_device->getVideoDriver());
            // Also runs for morphs that ended up without buffers, as with the source "#nothing",
            // so setMaterial has to accept index 0 there too.
            mesh->setMaterial(0, video::CMaterial::allocate(m_renderer, "m", 0), nullptr);
        }
        return mesh;
    }

    // Copies three vertices of one attribute out of the mesh's buffer, or returns an empty vector
    // when the stream or its storage is absent. The count is fixed, so the buffer must hold at
    // least three vertices.
    std::vector<vec3> read(CMorphingMesh& mesh, video::E_VERTEX_ATTRIBUTE attribute)
    {
        std::vector<vec3> out;
        const video::SVertexStream* s = mesh.getMeshBuffer(0)->getVertexStreams()->getStream(attribute);
        if (!s || !s->Buffer)
            return out;
        video::SMapBufferRead map(s->Buffer, video::EBRMA_CLIENT);
        const std::uint8_t* bytes = static_cast<const std::uint8_t*>(map.Pointer) + s->Offset;
        // A stride of 0 means tightly packed, which for three floats is 12 bytes.
        const std::uint32_t stride = s->Stride ? s->Stride : 12;
        for (std::uint32_t v = 0; v < 3; ++v)
        {
            vec3 p;
            std::memcpy(&p, bytes + stride * v, sizeof p);
            out.push_back(p);
        }
        return out;
    }

    /// Positions and normals blended for one draw.
    std::pair<std::vector<vec3>, std::vector<vec3>> drawn(CMorphingMesh& mesh)
    {
        video::IVideoDriver* driver = m_device->getVideoDriver();
        // EXPECT rather than ASSERT, since a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(mesh.onPrepareBufferForRendering(collada::EPBS_DRAWING, driver, 0), video::EDAR_SUCCESS);
        // The vertices are copied before the buffer is released; after that its contents can no
        // longer be relied on.
        std::pair<std::vector<vec3>, std::vector<vec3>> result(read(mesh, video::EVA_POSITION),
                                                               read(mesh, video::EVA_NORMAL));
        mesh.releaseProcessBuffer(driver, 0);
        return result;
    }

    // Holds one reference, given up with drop(). Null when there is no scene.
    CRootSceneNode* m_root = nullptr;
    boost::intrusive_ptr<video::CMaterialRenderer> m_renderer;
    int m_files = 0;
};

// Method 0 gives the base what the targets leave of 1, while method 1 keeps the base at 1 and adds
// the targets on top. Vertex 1 has x = 1 in every shape, so its blended x reveals the sum of the
// weights.
TEST_F(MorphingMeshTest, WeightsBlendTheTargetsByMethod)
{
    struct Case
    {
        const char* what;
        std::uint32_t method;
        std::vector<float> weights;
        float z; // every blended vertex lies at this height, normal (0, 0, z)
        float x; // vertex 1's x: the sum of all weights, the base's included
    };
    // Worked through: 0.25 and 0.75 normalised leave the base 0, so z = 0.25 + 1.5 = 1.75 and x =
    // 1. Relative 0.5 and 1 keep the base at 1, so z = 0 + 0.5 + 2 = 2.5 and x = 1 + 0.5 + 1 =
    // 2.5.
    const Case cases[] = {
        {"normalised, one target at 1", 0, {1, 0}, 1, 1},
        {"relative, all weights 0", 1, {0, 0}, 0, 1},
        {"normalised, 0.25 and 0.75", 0, {0.25f, 0.75f}, 0.25f * 1 + 0.75f * 2, 1},
        {"relative, 0.5 and 1", 1, {0.5f, 1}, 0.5f + 2, 2.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CMorphingMesh* mesh = build(c.method, c.weights);
        ASSERT_NE(mesh, nullptr);
        const auto out = drawn(*mesh);
        ASSERT_EQ(out.first.size(), 3u);
        ASSERT_EQ(out.second.size(), 3u);
        EXPECT_FLOAT_EQ(out.first[1].X, c.x);
        for (int v = 0; v < 3; ++v)
        {
            EXPECT_FLOAT_EQ(out.first[v].Z, c.z);
            // Normals are expected at the same height as positions, 2.5 in the last case, so
            // blending must not scale them to unit length.
            EXPECT_FLOAT_EQ(out.second[v].Z, c.z);
        }
    }
}

// The first entry with a non-zero weight decides whether normals are blended at all; a later entry
// lacking them merely adds nothing to the normals.
TEST_F(MorphingMeshTest, NormalsFollowTheFirstContributingEntry)
{
    // Base without normals: positions only, even though both targets have normals.
    CMorphingMesh* mesh = build(1, {1, 1}, false);
    ASSERT_NE(mesh, nullptr);
    auto out = drawn(*mesh);
    // Relative weights of 1 and 1 over a base at height 0 give 0 + 1 + 2 = 3.
    EXPECT_FLOAT_EQ(out.first[0].Z, 3);
    EXPECT_TRUE(out.second.empty());
    // A later target without normals adds positions only.
    mesh = build(1, {1, 1}, true, false);
    ASSERT_NE(mesh, nullptr);
    out = drawn(*mesh);
    EXPECT_FLOAT_EQ(out.first[0].Z, 3);
    EXPECT_FLOAT_EQ(out.second[0].Z, 2); // base 0 + t2's 2
    // Normalised with the base at weight 0: t1 comes first and, having no normals, leaves the
    // normals unblended (what the driver's storage held is not defined, so only positions are
    // checked).
    mesh = build(0, {0.5f, 0.5f}, true, false);
    ASSERT_NE(mesh, nullptr);
    out = drawn(*mesh);
    // The weights add up to 1, so the base gets 0 and z = 0.5 * 1 + 0.5 * 2.
    EXPECT_FLOAT_EQ(out.first[0].Z, 1.5f);
}

TEST_F(MorphingMeshTest, TheMeshIsRegisteredAndKeepsTheBaseBox)
{
    CMorphingMesh* mesh = build(0, {1, 0});
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getType(), 1);
    EXPECT_EQ(mesh->clone(), nullptr);
    EXPECT_EQ(m_root->getMorphingMesh("morph"), mesh);
    EXPECT_EQ(m_root->getMorphingMesh("MORPH"), nullptr);
    // The blend lifts every vertex to z = 1, yet the box still ends at z = 0: it comes from the
    // base's record and is not recomputed from the blended vertices.
    EXPECT_EQ(mesh->getBoundingBox().MaxEdge, vec3(1, 2, 0)); // triangleGeometry's box
    // Kept bound storage: ready and pending at once; the first registration blends once.
    mesh->init(m_device->getVideoDriver(), false);
    EXPECT_TRUE(mesh->isBufferReady(0));
    EXPECT_TRUE(mesh->isPending(0));
    mesh->onPrepareBufferForRendering(collada::EPBS_REGISTRATION, m_device->getVideoDriver(), 0);
    EXPECT_FALSE(mesh->isPending(0));
    // Read without drawn(), so the height of t1 can only come from the registration step above.
    EXPECT_FLOAT_EQ(read(*mesh, video::EVA_POSITION)[2].Z, 1);
}

TEST_F(MorphingMeshTest, ShortTargetsAndMissingBasesAreLogged)
{
    // Capturing starts before build(), so messages from loading and from drawing are both kept.
    test::LogCapture log;
    // t1 has two vertices where the base draws three: skipped, t2 still blends.
    CMorphingMesh* mesh = build(1, {1, 1}, true, true, 2);
    ASSERT_NE(mesh, nullptr);
    auto out = drawn(*mesh);
    // Vertex 2 is the one t1 lacks. The base's 0 plus t2's 2 gives 2; the same shape with all
    // three vertices would have raised it to 3.
    EXPECT_FLOAT_EQ(out.first[2].Z, 2);
    bool logged = false;
    for (const test::LogCapture::SEntry& entry : log.entries)
        logged = logged || entry.text.find("target 0 skipped") != std::string::npos;
    EXPECT_TRUE(logged);
    // An unresolved base gives no buffers; the scene still builds.
    mesh = build(1, {1, 1}, true, true, 3, "#nothing");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
}

TEST_F(MorphingMeshTest, AMorphThatIsItsOwnBaseHasNoBuffers)
{
    // The base chain leads back to the morph itself: refused and logged instead of recursing.
    test::LogCapture log;
    CMorphingMesh* mesh = build(1, {1, 1}, true, true, 3, "#morph");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getMeshBufferCount(), 0u);
    bool logged = false;
    // Both fragments must occur in one entry, which ties the reason to the morph that was refused.
    for (const test::LogCapture::SEntry& entry : log.entries)
        logged = logged || (entry.text.find("[morph] in file") != std::string::npos &&
                            entry.text.find("it is its own source") != std::string::npos);
    EXPECT_TRUE(logged);
}

// Checks both sides of the nesting limit by the buffer count and by whether the refusal is logged.
TEST_F(MorphingMeshTest, SourcesNestedTooDeeplyAreRefused)
{
    // Morph "c0" blends "c1", which blends "c2" ... the last blends geometry "base": a short chain
    // still blends the base, a hostile one deeper than any asset nests is refused, not recursed.
    struct Case
    {
        std::uint32_t depth;
        std::uint32_t buffers;
    };
    for (const Case& c : {Case{3, 1}, Case{12000, 0}})
    {
        SCOPED_TRACE(c.depth);
        test::LogCapture log;
        testsupport::VdaeWriter w;
        VdaeNode m;
        m.id = "M";
        m.instances.push_back({2, "#c0", "", 0, {}});
        testsupport::writeScene(w, {m});
        testsupport::writeGeometries(w, {shape("base", 0, true)});
        std::vector<VdaeController> chain(c.depth);
        for (std::uint32_t k = 0; k < c.depth; ++k)
        {
            chain[k].morph = true;
            chain[k].morphRecord.id = "c" + std::to_string(k);
            // Each controller names the next and the last names the geometry: with depth 3, c0
            // leads to c1, c1 to c2 and c2 to "base".
            chain[k].morphRecord.source = k + 1 < c.depth ? "#c" + std::to_string(k + 1) : "#base";
            chain[k].morphRecord.method = 1;
        }
        testsupport::writeControllers(w, chain);
        const std::string path = "chain" + std::to_string(m_files++) + ".vdae";
        writeBytes(path, w.build());
        if (m_root)
            m_root->drop();
        m_root = CColladaDatabase::constructScene(m_device->getVideoDriver(), path.c_str(), nullptr);
        ASSERT_NE(m_root, nullptr);
        scene::ISceneNode* node = m_root->getSceneNodeFromUID("M");
        ASSERT_TRUE(node && !node->getChildren().empty());
        auto* meshNode = dynamic_cast<collada::CMeshSceneNode*>(
            &const_cast<scene::ISceneNode&>(node->getChildren().front()));
        ASSERT_NE(meshNode, nullptr);
        EXPECT_EQ(meshNode->getColladaMesh()->getMeshBufferCount(), c.buffers);
        bool logged = false;
        for (const test::LogCapture::SEntry& entry : log.entries)
            logged = logged || entry.text.find("sources nested too deeply") != std::string::npos;
        // The message must appear for the refused chain and must stay absent for the short one.
        EXPECT_EQ(logged, c.buffers == 0);
    }
}

TEST_F(MorphingMeshTest, AMorphOutlivingItsRootLeavesItAlone)
{
    CMorphingMesh* mesh = build(0, {1, 0});
    ASSERT_NE(mesh, nullptr);
    // This second reference keeps the mesh alive when the root goes. As a local it is released
    // when the test body ends, before TearDown takes the device away.
    const boost::intrusive_ptr<collada::IMesh> held(mesh);
    m_root->drop();
    // Without this, TearDown would drop the same root again.
    m_root = nullptr;
    EXPECT_EQ(held->getType(), 1); // destroyed after the root, under ASan
}

TEST_F(MorphingMeshTest, WeightLookupsStayInsideTheFile)
{
    // Called for the file it writes; the lookups below run on a separate database opened on that
    // file.
    ASSERT_NE(build(0, {0.25f, 0.75f}), nullptr);
    const std::string path = "morph" + std::to_string(m_files - 1) + ".vdae";
    CColladaDatabase db(path.c_str(), nullptr);
    collada::SController* controller = db.getController("morph");
    ASSERT_NE(controller, nullptr);
    collada::SMorph* morph = controller->getMorph();
    ASSERT_NE(morph, nullptr);

    // The default weights of targets 0 and 1 are handed out; there is no target 2.
    void* out = nullptr;
    for (std::uint8_t element : {0, 1})
    {
        ASSERT_EQ(db.getDefaultValue("morph", collada::SChannel::MORPH_WEIGHT, &out, &element), 1);
        EXPECT_EQ(*static_cast<float*>(out), element == 0 ? 0.25f : 0.75f);
    }
    std::uint8_t past = 2;
    EXPECT_EQ(db.getDefaultValue("morph", collada::SChannel::MORPH_WEIGHT, &out, &past), 0);

    // Damaged references: weights or the morph record outside every loaded range are not handed
    // out, since animation writes through them.
    const std::uint32_t outside = 0xFFFFFFF0u;
    const std::uint32_t weights = morph->Weights.raw();
    morph->Weights.setRaw(outside);
    std::uint8_t first = 0;
    EXPECT_EQ(db.getDefaultValue("morph", collada::SChannel::MORPH_WEIGHT, &out, &first), 0);
    // A refused lookup must leave null here, not the address of a weight from an earlier call.
    EXPECT_EQ(out, nullptr);
    // Restored so that the next lookup fails because of the damaged record alone.
    morph->Weights.setRaw(weights);

    const std::uint32_t record = controller->Record.raw();
    controller->Record.setRaw(outside);
    EXPECT_EQ(db.getDefaultValue("morph", collada::SChannel::MORPH_WEIGHT, &out, &first), 0);
    controller->Record.setRaw(record);
}

} // namespace
